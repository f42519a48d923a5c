// The span loop of the perspective triangle, one template for all 360
// combinations: the row walk, the depth test and write, the perspective divide,
// the texel fetch and its tests, the source colour and the blend step, with
// every setting but the two depth flags fixed at compile time.
//
// The bright family's blend step is the stretched blit's pixel rule for the
// same combination (BlitOp::Compute): the triangle weighs, scales and packs
// exactly as that blit does once the texel and its alpha are known. The
// vertex-colour family's rules have no counterpart in the blits and are
// written here.
#pragma once
#include "memimg/blend_tables.h"
#include "memimg/blit_ops.h"
#include "memimg/triangle3d_decision.h"
#include "memimg/triangle3d_setup.h"
#include <string.h>

// z16 of a span value of z: bits 8 to 23, saturated at 0 below the near plane
// and at 0xFFFF from the far plane on.
inline uint32_t SaturatedDepth16(int32_t z)
{
    return z < 0 ? 0 : z >= (1 << 24) ? 0xFFFF : (uint32_t)z >> 8;
}

// A vertex weight from its 18.14 span value, clamped to 0..255: the walk also
// draws pixel centres just outside the triangle, where the plane extrapolates.
inline uint32_t VertexWeight(int32_t c)
{
    return c < 0 ? 0 : c >= (256 << 14) ? 255 : (uint32_t)c >> 14;
}

// A texel coordinate: (uq >> 10) × size × w' in wrapping 32 bits, shifted as
// an unsigned number; 0 to 8191.
inline uint32_t TexelCoordinate(int32_t uq, uint32_t sizeTimesW)
{
    return ((uint32_t)(uq >> 10) * sizeTimesW) >> 19;
}

constexpr int Triangle3DBlitSource(int texture)
{
    return texture == Tri3DPalette ? BlitSourcePalette : texture == Tri3DAlpha ? BlitSourceAlpha : BlitSourcePlain;
}

template <int KeyIndex>
struct Triangle3DSpanLoop {
    static constexpr Triangle3DKey K = DecodeTriangle3DKey(KeyIndex);
    static constexpr bool C16 = K.Kind == MemImgColor16;
    static constexpr bool VertexColour = K.Source == Tri3DVertexColour;
    static constexpr bool Palette = K.Texture == Tri3DPalette;
    static constexpr bool Alpha = K.Texture == Tri3DAlpha;
    static constexpr int Mode = K.Mode;
    static constexpr bool Blend = K.Blend != 0;
    static constexpr bool Trans = K.Trans != 0;
    static constexpr int TexelBytes = Palette ? 1 : C16 && !Alpha ? 2 : 4;
    static constexpr int DstBytes = C16 ? 2 : 4;
    static constexpr bool ReadsVertexAlpha = VertexColour && Mode >= 1 && Mode <= 3;

    using BrightOp = BlitOp<EncodeBlitKey({BlitStretched, K.Kind, Triangle3DBlitSource(K.Texture), Mode, K.Blend,
                                           K.Source == Tri3DBright ? 1 : 0, 0, BlitFormGeneral, 0})>;
    using Ch = typename BrightOp::Ch;

    // The vertex weights of one pixel: red, green, blue and the alpha.
    struct Weights {
        uint32_t c[3];
        uint32_t a;
    };

    // The vertex-colour family's blend step on texel t (the kind's layout),
    // with the texture alpha a as a factor when AF and the blend-graph weight
    // g when the loop has a blend graph.
    template <bool AF>
    static inline uint32_t VertexStep(uint32_t t, uint32_t a, uint32_t g, const Weights &w, uint32_t d)
    {
        constexpr int n = (Blend ? 1 : 0) + (AF ? 1 : 0);
        uint32_t f = 1;
        if (Blend) f = g;
        if (AF) f *= a;
        const Ch tc = BrightOp::Split(t);
        Ch out;
        if (Mode == 0 || Mode == 1) {
            // 255/256 of the texel per weight, then a copy weighed by W.
            Ch s;
            for (int i = 0; i < 3; i++) s.c[i] = (tc.c[i] * w.c[i]) >> 8;
            if (Mode == 0 && n == 0) return BrightOp::Join(s, d);
            const int k = Mode == 0 ? 8 * n : 8 * (n + 1);
            const uint32_t weight = Mode == 0 ? f : f * w.a;
            const Ch dc = BrightOp::Split(d);
            for (int i = 0; i < 3; i++) out.c[i] = (dc.c[i] * ((1u << k) - weight) + s.c[i] * weight) >> k;
            return BrightOp::Join(out, d);
        }
        if (Mode == 2 || Mode == 3) {
            // The amount added or taken away; t × w is shifted on its own only with both weights.
            for (int i = 0; i < 3; i++) {
                if (n == 0) out.c[i] = (tc.c[i] * w.a * w.c[i]) >> 16;
                else if (n == 1) out.c[i] = (tc.c[i] * w.c[i] * w.a * f) >> 24;
                else out.c[i] = (((tc.c[i] * w.c[i]) >> 8) * f * w.a) >> 24;
            }
            const uint32_t e = BrightOp::Join(out, 0);
            if (C16) return Mode == 2 ? PackedAdd16(e, d, 1) : PackedSubtract16(e, d);
            return Mode == 2 ? PackedAdd32(e, d, 1) : PackedSubtract32(e, d);
        }
        // Mode 4: the weights scale the product toward black.
        const Ch dc = BrightOp::Split(d);
        for (int i = 0; i < 3; i++) {
            const int width = C16 ? (i == 1 ? 6 : 5) : 8;
            if (n == 0) out.c[i] = (tc.c[i] * w.c[i] * dc.c[i]) >> (width + 8);
            else if (n == 1) out.c[i] = (tc.c[i] * w.c[i] * f * dc.c[i]) >> (width + 16);
            else out.c[i] = (((tc.c[i] * w.c[i]) >> 8) * f * dc.c[i]) >> (width + 16);
        }
        return BrightOp::Join(out, d);
    }

    template <bool AF>
    static inline uint32_t Step(const BlitConstants &k, uint32_t t, uint32_t a, uint32_t bv, const Weights &w,
                                uint32_t d)
    {
        if constexpr (VertexColour) return VertexStep<AF>(t, a, Blend ? (uint32_t)BlendGraphAlphaTable[bv] : 0, w, d);
        else return BrightOp::template Compute<AF>(k, t, a, bv, d);
    }

    // What one texel does to the destination value d; d itself when the
    // texel is left out by the transparency or alpha test.
    static inline uint32_t Texel(const BlitConstants &k, const TriangleSetup &ts, uint32_t raw, uint32_t bv,
                                 const Weights &w, uint32_t d)
    {
        if (Palette) {
            if (Trans && raw == ts.TexKey) return d;
            const uint32_t t = C16 ? ((const uint16_t *)ts.TexPalette)[raw] : ((const uint32_t *)ts.TexPalette)[raw];
            return Step<false>(k, t, 0, bv, w, d);
        }
        if (!Alpha) {
            if (Trans && raw == ts.TexKey) return d;
            return Step<false>(k, raw, 0, bv, w, d);
        }
        const uint32_t t = C16 ? raw & 0xFFFF : raw;
        const uint32_t a = C16 ? (raw >> 16) & 0xFF : raw >> 24;
        if (Trans) {
            // Alpha 0 is left out except in mode 4; 255 draws without the alpha factor.
            if (a == 0 && Mode != 4) return d;
            if (a == 255) return Step<false>(k, t, a, bv, w, d);
        }
        return Step<true>(k, t, a, bv, w, d);
    }

    // The pixels of one span from the start values s of the interpolants.
    // ConstantW: q does not change along the span (rhw equal at the three
    // vertices), so w' is divided out once.
    template <bool ConstantW>
    static inline void Span(const BlitConstants &k, const TriangleSetup &ts, int n, const int32_t s[TriInterpolants],
                            uint8_t *dp, uint8_t *zp, int zGiven, int zWrite)
    {
        const Triangle3DPlane *p = ts.P;
        int32_t q = s[TriQ], uq = s[TriUQ], vq = s[TriVQ], z = s[TriZ];
        int32_t c[4] = {};
        if (VertexColour)
            for (int i = 0; i < 4; i++) c[i] = s[TriR + i];
        const uint32_t tw = (uint32_t)ts.TexWidth, th = (uint32_t)ts.TexHeight;
        uint32_t uw = 0, vw = 0;
        if (ConstantW) {
            const uint32_t wq = (uint32_t)(0x20000000 / q);
            uw = tw * wq, vw = th * wq;
        }
        for (; n > 0; n--) {
            do {
                if (zGiven) {
                    const uint32_t z16 = SaturatedDepth16(z);
                    uint16_t stored;
                    memcpy(&stored, zp, 2);
                    if (z16 > stored) break;
                    if (zWrite) {
                        const uint16_t v16 = (uint16_t)z16;
                        memcpy(zp, &v16, 2);
                    }
                }
                if (!ConstantW) {
                    if (q == 0) break;
                    const uint32_t wq = (uint32_t)(0x20000000 / q);
                    uw = tw * wq, vw = th * wq;
                }
                const uint32_t u = TexelCoordinate(uq, uw), v = TexelCoordinate(vq, vw);
                if (u >= tw || v >= th) break;
                const uint32_t raw = LoadPixel<TexelBytes>(ts.TexPixels + (intptr_t)v * ts.TexPitch + u * TexelBytes);
                const uint32_t bv = Blend ? ts.BlendPixels[(intptr_t)v * ts.BlendPitch + u] : 0;
                Weights w = {};
                if (VertexColour) {
                    for (int i = 0; i < 3; i++) w.c[i] = VertexWeight(c[i]);
                    if (ReadsVertexAlpha) w.a = VertexWeight(c[3]);
                }
                const uint32_t out = Texel(k, ts, raw, bv, w, LoadPixel<DstBytes>(dp));
                if (C16) {
                    const uint16_t v16 = (uint16_t)out;
                    memcpy(dp, &v16, 2);
                } else {
                    memcpy(dp, &out, 4);
                }
            } while (false);
            if (!ConstantW) q = WrapAdd(q, p[TriQ].StepX);
            uq = WrapAdd(uq, p[TriUQ].StepX);
            vq = WrapAdd(vq, p[TriVQ].StepX);
            if (VertexColour) {
                for (int i = 0; i < 3; i++) c[i] = WrapAdd(c[i], p[TriR + i].StepX);
                if (ReadsVertexAlpha) c[3] = WrapAdd(c[3], p[TriA].StepX);
            }
            dp += DstBytes;
            if (zGiven) {
                z = WrapAdd(z, p[TriZ].StepX);
                zp += 2;
            }
        }
    }

    static void Run(const TriangleSetup &setup, int zGiven, int zWrite)
    {
        const TriangleSetup ts = setup;  // a local copy: the stores cannot change it
        BlitConstants k = {};
        k.Param = ts.Param;
        k.MulP = ts.MulP;
        k.SignedP = ts.SignedP;
        for (int i = 0; i < 3; i++) k.BrightRow[i] = ts.BrightRow[i];
        k.Bright = ts.Bright;
        k.GraphAlpha = BlendGraphAlphaTable;

        int32_t row[TriInterpolants];
        for (int j = 0; j < TriInterpolants; j++) row[j] = ts.P[j].Row;
        uint8_t *dstRow = ts.DstRow, *zRow = ts.ZRow;
        for (int i = 0; i < ts.RowCount; i++) {
            const int n = SpanTable[i].Count, x0 = SpanTable[i].FirstX;
            if (n > 0) {
                int32_t s[TriInterpolants];
                for (int j = 0; j < TriInterpolants; j++) s[j] = SpanStart(row[j], ts.P[j].StepX, x0);
                if (s[TriQ] != 0) {
                    uint8_t *dp = dstRow + (intptr_t)x0 * DstBytes;
                    uint8_t *zp = zGiven ? zRow + (intptr_t)x0 * 2 : nullptr;
                    if (ts.P[TriQ].StepX == 0) Span<true>(k, ts, n, s, dp, zp, zGiven, zWrite);
                    else Span<false>(k, ts, n, s, dp, zp, zGiven, zWrite);
                }
            }
            for (int j = 0; j < TriInterpolants; j++) row[j] = WrapAdd(row[j], ts.P[j].StepY);
            dstRow += ts.DstPitch;
            if (zGiven) zRow += ts.ZPitch;
        }
    }
};
