// The span loop of the perspective triangle, one template for all 360
// combinations: the row walk, the depth test and write, the perspective divide,
// the texel fetch and its tests, the source colour and the blend step, with
// every setting but the two depth flags fixed at compile time.
//
// The bright family's blend step is the stretched blit's pixel rule for the
// same combination (blit_ops.h): once the texel and its alpha are known the
// triangle weighs, scales and packs exactly as that blit does, so the texels
// of each run of pixels that reach their texel are gathered into a row (or,
// where they are consecutive texels of one row, read in place) and drawn by
// the blits' span loop, with its 4- and 8-pixel blocks. Where the
// triangle differs (in mode 4 under transparency an alpha of 0 is a weight of
// 0, not a skipped pixel) the texel is changed into opaque black as it is
// gathered. The vertex-colour family's rules have no counterpart in the blits
// and are written here, one pixel at a time.
//
// The untextured triangle's loops (Untextured, direct keys alone) know that
// every texel is all ones: they read no texel and draw each run of pixels that
// reach their texel from a row of white texels, gathering nothing but the
// blend-graph bytes.
#pragma once
#include "memimg/blend_tables.h"
#include "memimg/blit_ops.h"
#include "memimg/triangle3d_decision.h"
#include "memimg/triangle3d_loops.h"
#include "memimg/triangle3d_setup.h"
#include "memimg/triangle3d_walk.h"
#include <string.h>
#include <utility>

// A vertex weight from its 18.14 span value, clamped to 0..255: the walk also
// draws pixel centres just outside the triangle, where the plane extrapolates.
inline uint32_t VertexWeight(int32_t c)
{
    return c < 0 ? 0 : c >= (256 << 14) ? 255 : (uint32_t)c >> 14;
}

constexpr int Triangle3DBlitSource(int texture)
{
    return texture == Tri3DPalette ? BlitSourcePalette : texture == Tri3DAlpha ? BlitSourceAlpha : BlitSourcePlain;
}

// A chunk's row of white texels, all bits set, of the widest texel.
struct Triangle3DWhiteRow {
    alignas(16) uint8_t Bytes[Triangle3DChunk * 4];
    constexpr Triangle3DWhiteRow() : Bytes()
    {
        for (uint8_t &b : Bytes) b = 0xFF;
    }
};
inline constexpr Triangle3DWhiteRow Triangle3DWhiteTexels{};

template <int KeyIndex, bool Untextured = false>
struct Triangle3DSpanLoop {
    static constexpr Triangle3DKey K = DecodeTriangle3DKey(KeyIndex);
    static_assert(!Untextured || K.Texture == Tri3DDirect, "the untextured triangle's texture is direct");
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

    // The blit rule of the bright family: with the transparency test, and
    // without it for a key that no texel can equal (above the texel's width).
    template <int Keyed>
    using BrightOp = BlitOp<EncodeBlitKey({BlitStretched, K.Kind, Triangle3DBlitSource(K.Texture), Mode, K.Blend,
                                           K.Source == Tri3DBright ? 1 : 0, Keyed, BlitFormGeneral, 0})>;
    using Ch = typename BrightOp<0>::Ch;
    static constexpr bool ClearToBlack = Alpha && Trans && Mode == 4;
    static constexpr uint32_t AlphaMask = C16 ? 0x00FF0000u : 0xFF000000u;
    enum { Chunk = Triangle3DChunk, ShortSpanPixels = 8 };

    // The vertex weights of one pixel: red, green, blue and the alpha.
    struct Weights {
        uint32_t c[3];
        uint32_t a;
    };

    // The weights of the vertex weights' interpolants c (red, green, blue, alpha).
    static inline Weights WeightsAt(const int32_t c[4])
    {
        Weights w;
        for (int i = 0; i < 3; i++) w.c[i] = VertexWeight(c[i]);
        w.a = ReadsVertexAlpha ? VertexWeight(c[3]) : 0;
        return w;
    }

    // The texel at (u, v), an alpha-0 texel turned black where mode 4 clears it.
    static inline uint32_t Texel(const uint8_t *pixels, uint32_t pitch, uint32_t u, uint32_t v)
    {
        if (Untextured) return TexelBytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        uint32_t raw = LoadPixel<TexelBytes>(pixels + v * pitch + u * TexelBytes);
        if (ClearToBlack && (raw & AlphaMask) == 0) raw = AlphaMask;
        return raw;
    }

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
        const Ch tc = BrightOp<0>::Split(t);
        Ch out;
        if (Mode == 0 || Mode == 1) {
            // 255/256 of the texel per weight, then a copy weighed by W.
            Ch s;
            for (int i = 0; i < 3; i++) s.c[i] = (tc.c[i] * w.c[i]) >> 8;
            if (Mode == 0 && n == 0) return BrightOp<0>::Join(s, d);
            const int k = Mode == 0 ? 8 * n : 8 * (n + 1);
            const uint32_t weight = Mode == 0 ? f : f * w.a;
            const Ch dc = BrightOp<0>::Split(d);
            for (int i = 0; i < 3; i++) out.c[i] = (dc.c[i] * ((1u << k) - weight) + s.c[i] * weight) >> k;
            return BrightOp<0>::Join(out, d);
        }
        if (Mode == 2 || Mode == 3) {
            // The amount added or taken away; t × w is shifted on its own only with both weights.
            for (int i = 0; i < 3; i++) {
                if (n == 0) out.c[i] = (tc.c[i] * w.a * w.c[i]) >> 16;
                else if (n == 1) out.c[i] = (tc.c[i] * w.c[i] * w.a * f) >> 24;
                else out.c[i] = (((tc.c[i] * w.c[i]) >> 8) * f * w.a) >> 24;
            }
            const uint32_t e = BrightOp<0>::Join(out, 0);
            if (C16) return Mode == 2 ? PackedAdd16(e, d, 1) : PackedSubtract16(e, d);
            return Mode == 2 ? PackedAdd32(e, d, 1) : PackedSubtract32(e, d);
        }
        // Mode 4: the weights scale the product toward black.
        const Ch dc = BrightOp<0>::Split(d);
        for (int i = 0; i < 3; i++) {
            const int width = C16 ? (i == 1 ? 6 : 5) : 8;
            if (n == 0) out.c[i] = (tc.c[i] * w.c[i] * dc.c[i]) >> (width + 8);
            else if (n == 1) out.c[i] = (tc.c[i] * w.c[i] * f * dc.c[i]) >> (width + 16);
            else out.c[i] = (((tc.c[i] * w.c[i]) >> 8) * f * dc.c[i]) >> (width + 16);
        }
        return BrightOp<0>::Join(out, d);
    }

    // What one texel does to the destination value d under the vertex
    // colours; d itself when the texel is left out by the transparency or
    // alpha test.
    static inline uint32_t VertexTexel(const TriangleSetup &ts, uint32_t raw, uint32_t g, const Weights &w, uint32_t d)
    {
        if (Palette) {
            if (Trans && raw == ts.TexKey) return d;
            const uint32_t t = C16 ? ((const uint16_t *)ts.TexPalette)[raw] : ((const uint32_t *)ts.TexPalette)[raw];
            return VertexStep<false>(t, 0, g, w, d);
        }
        if (!Alpha) {
            if (Trans && raw == ts.TexKey) return d;
            return VertexStep<false>(raw, 0, g, w, d);
        }
        const uint32_t t = C16 ? raw & 0xFFFF : raw;
        const uint32_t a = C16 ? (raw >> 16) & 0xFF : raw >> 24;
        if (Trans) {
            // Alpha 0 is left out except in mode 4; 255 draws without the alpha factor.
            if (a == 0 && Mode != 4) return d;
            if (a == 255) return VertexStep<false>(t, a, g, w, d);
        }
        return VertexStep<true>(t, a, g, w, d);
    }

#ifdef MORVA_BLIT_SIMD
    // The vertex colours on blocks of 8 (16-bit) or 4 (32-bit) pixels, every
    // product a 16-bit lane product; all but mode 1 with both a blend graph
    // and a texture alpha, whose weight needs 24 bits.
    static constexpr bool VertexBlocks = VertexColour && !(Mode == 1 && Blend && Alpha);
    static constexpr int PerBlock = C16 ? 8 : 4;

    // One colour channel in 16-bit lanes: texel t, weight w, vertex alpha wa,
    // blend weight g, texture alpha a (256 for an alpha of 255 under
    // transparency, which is no weight), opaque: the lanes of those pixels,
    // d the destination, width the channel's bits.
    static inline __m128i VertexChannel(__m128i t, __m128i w, __m128i wa, __m128i g, __m128i a, __m128i opaque,
                                        __m128i d, int width)
    {
        using namespace blitsimd;
        constexpr int n = (Blend ? 1 : 0) + (Alpha ? 1 : 0);
        const __m128i tw = _mm_mullo_epi16(t, w);
        const __m128i f = Blend ? g : a;  // the one weight when n is 1
        if (Mode == 0 || Mode == 1) {
            const __m128i s = _mm_srli_epi16(tw, 8);
            if (Mode == 0) {
                if (n == 0) return s;
                if (n == 1) return Lerp8(d, s, f);
                return LerpHigh(d, s, _mm_mullo_epi16(g, a));
            }
            if (n == 0) return Lerp8(d, s, wa);
            return LerpHigh(d, s, _mm_mullo_epi16(f, wa));
        }
        if (Mode == 2 || Mode == 3) {
            if (n == 0) return _mm_mulhi_epu16(tw, wa);
            const __m128i one = _mm_srli_epi16(_mm_mulhi_epu16(tw, _mm_mullo_epi16(wa, f)), 8);
            if (n == 1) return one;
            const __m128i both = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_srli_epi16(tw, 8), wa), _mm_mullo_epi16(g, a)), 8);
            return Trans ? Select(opaque, one, both) : both;
        }
        // Mode 4.
        if (n == 0) return _mm_mulhi_epu16(tw, _mm_slli_epi16(d, 8 - width));
        const __m128i one = _mm_srli_epi16(_mm_mulhi_epu16(tw, _mm_mullo_epi16(f, d)), width);
        if (n == 1) return one;
        const __m128i both = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_srli_epi16(tw, 8), d), _mm_mullo_epi16(g, a)), width);
        return Trans ? Select(opaque, one, both) : both;
    }

    // Four weights from their 18.14 values, clamped to 0..255, in the low four 16-bit lanes.
    static inline __m128i Weights4(__m128i c)
    {
        const __m128i w = _mm_packs_epi32(_mm_srai_epi32(c, 14), _mm_setzero_si128());
        return _mm_min_epi16(_mm_max_epi16(w, _mm_setzero_si128()), blitsimd::Splat16(255));
    }

    // PerBlock pixels from x on: texels gathered in texels and blend, weights
    // c (18.14, the first four pixels; step4 the change over four).
    template <class Op>
    static inline __m128i VertexBlock(const BlitConstants &k, const uint8_t *texels, const uint8_t *blend, int x,
                                      __m128i c[4], const __m128i step4[4], __m128i d)
    {
        using namespace blitsimd;
        const auto f = Op::Fetch(k, RowAccess<TexelBytes>{texels, blend}, x);
        __m128i skip = f.keep, opaque = _mm_setzero_si128(), a = f.a;
        if (Alpha && Trans) {
            const __m128i zero = _mm_setzero_si128();
            opaque = C16 ? _mm_cmpeq_epi16(a, Splat16(255)) : _mm_cmpeq_epi32(a, Splat32(255));
            if (Mode != 4) skip = C16 ? _mm_cmpeq_epi16(a, zero) : _mm_cmpeq_epi32(a, zero);
            a = C16 ? _mm_sub_epi16(a, opaque) : _mm_sub_epi32(a, opaque);  // 255 → 256
        }
        alignas(16) uint16_t gv[8] = {};
        if (Blend)
            for (int i = 0; i < PerBlock; i++) gv[i] = BlendGraphAlphaTable[blend[x + i]];
        const __m128i g16 = _mm_load_si128((const __m128i *)gv);

        __m128i w[4];  // red, green, blue, alpha weights of pixels 0..3 (and 4..7)
        __m128i r;
        if (C16) {
            for (int i = 0; i < 4; i++) {
                const __m128i next = _mm_add_epi32(c[i], step4[i]);
                w[i] = _mm_unpacklo_epi64(Weights4(c[i]), Weights4(next));
                c[i] = _mm_add_epi32(next, step4[i]);
            }
            const Rgb16 t = Split16(f.s), dc = Split16(d);
            const Rgb16 out = {VertexChannel(t.r, w[0], w[3], g16, a, opaque, dc.r, 5),
                               VertexChannel(t.g, w[1], w[3], g16, a, opaque, dc.g, 6),
                               VertexChannel(t.b, w[2], w[3], g16, a, opaque, dc.b, 5)};
            r = Join16(out);
            if (Mode == 2) r = PackedAdd16(r, d, true);
            if (Mode == 3) r = PackedSubtract16(r, d);
        } else {
            for (int i = 0; i < 4; i++) {
                w[i] = Weights4(c[i]);
                c[i] = _mm_add_epi32(c[i], step4[i]);
            }
            // Weights in the channel lanes (blue, green, red, alpha) of each pixel.
            const __m128i bg = _mm_unpacklo_epi16(w[2], w[1]), ra = _mm_unpacklo_epi16(w[0], w[3]);
            const Wide32 wc = {_mm_unpacklo_epi32(bg, ra), _mm_unpackhi_epi32(bg, ra)};
            const __m128i a4 = _mm_unpacklo_epi16(w[3], w[3]);
            const Wide32 wa = {_mm_unpacklo_epi32(a4, a4), _mm_unpackhi_epi32(a4, a4)};
            const __m128i g4 = _mm_unpacklo_epi16(g16, g16);
            const Wide32 gw = {_mm_unpacklo_epi32(g4, g4), _mm_unpackhi_epi32(g4, g4)};
            const Wide32 aw = SpreadPerPixel32(a), ow = SpreadPerPixel32(opaque);
            const Wide32 t = Widen32(f.s), dw = Widen32(d);
            const Wide32 out = {VertexChannel(t.lo, wc.lo, wa.lo, gw.lo, aw.lo, ow.lo, dw.lo, 8),
                                VertexChannel(t.hi, wc.hi, wa.hi, gw.hi, aw.hi, ow.hi, dw.hi, 8)};
            const __m128i low = Splat32(0x00FFFFFF);
            r = _mm_and_si128(Narrow32(out), low);
            if (Mode == 2) r = PackedAdd32(r, d, true);
            else if (Mode == 3) r = PackedSubtract32(r, d);
            else r = _mm_or_si128(r, _mm_andnot_si128(low, d));  // byte 3 kept
        }
        return Select(skip, d, r);
    }
#endif

    // A run of n pixels from dp whose texels were gathered into texels and
    // blend, c the vertex weights' 18.14 values at its first pixel.
    template <class Op>
    static inline void VertexRun(const BlitConstants &k, const TriangleSetup &ts, const uint8_t *texels,
                                 const uint8_t *blend, const int32_t c[4], uint8_t *dp, int n)
    {
        int32_t at[4] = {c[0], c[1], c[2], c[3]};
        auto stepOf = [&](int i) { return ts.P[TriR + i].StepX; };
        int x = 0;
#ifdef MORVA_BLIT_SIMD
        if constexpr (VertexBlocks) {
            __m128i lanes[4], step4[4];
            for (int i = 0; i < 4; i++) {
                const int32_t s1 = stepOf(i);
                lanes[i] = _mm_setr_epi32(at[i], WrapAdd(at[i], s1), WrapAdd(at[i], WrapMul(s1, 2)), WrapAdd(at[i], WrapMul(s1, 3)));
                step4[i] = _mm_set1_epi32(WrapMul(s1, 4));
            }
            for (; x + PerBlock <= n; x += PerBlock) {
                __m128i *p = (__m128i *)(dp + (intptr_t)x * DstBytes);
                _mm_storeu_si128(p, VertexBlock<Op>(k, texels, blend, x, lanes, step4, _mm_loadu_si128(p)));
            }
            for (int i = 0; i < 4; i++) at[i] = WrapAdd(at[i], WrapMul(stepOf(i), x));
        }
#endif
        for (; x < n; x++) {
            const uint32_t raw = LoadPixel<TexelBytes>(texels + x * TexelBytes);
            const uint32_t g = Blend ? BlendGraphAlphaTable[blend[x]] : 0;
            uint8_t *p = dp + (intptr_t)x * DstBytes;
            const uint32_t out = VertexTexel(ts, raw, g, WeightsAt(at), LoadPixel<DstBytes>(p));
            memcpy(p, &out, DstBytes);
            for (int i = 0; i < 4; i++) at[i] = WrapAdd(at[i], stepOf(i));
        }
    }

    // n pixels from dp on, the first the span's pixel `index`, whose texels
    // are in texels (and their blend-graph bytes in blend): by the blits' span
    // loop (bright) or by the vertex-colour rules.
    template <class Op>
    static inline void DrawRun(const BlitConstants &k, const TriangleSetup &ts, const int32_t s[TriInterpolants],
                               const uint8_t *texels, const uint8_t *blend, int index, uint8_t *dp, int n)
    {
        if constexpr (VertexColour) {
            int32_t c[4];
            for (int i = 0; i < 4; i++) c[i] = WrapAdd(s[TriR + i], WrapMul(ts.P[TriR + i].StepX, index));
            VertexRun<Op>(k, ts, texels, blend, c, dp, n);
        } else {
            DrawSpan<Op>(k, RowAccess<TexelBytes>{texels, blend}, dp, n);
        }
    }

    // What the short spans read of the set-up, copied into locals once per
    // triangle: the stores to the destination cannot change them, so they
    // stay in registers from span to span.
    struct ShortSpanReads {
        const uint8_t *TexPixels, *BlendPixels;
        uint32_t TexPitch, BlendPitch;
        int32_t StepC[4];  // the vertex weights' steps
    };

    // A short span, pixel by pixel: each pixel that reaches its texel is drawn
    // by the same rule as a run of one (the blit's pixel or the vertex-colour
    // rules), without the chunk's walk, row test and gathering, which cost
    // more than a few pixels themselves. walk: the triangle's, started here.
    template <bool ConstantW, class Op>
    static inline void ShortSpan(const BlitConstants &k, const TriangleSetup &ts, const ShortSpanReads &r,
                                 Triangle3DWalk<ConstantW> walk, int n, const int32_t s[TriInterpolants], uint8_t *dp,
                                 uint8_t *zp, int zGiven, int zWrite, uint32_t w)
    {
        walk.Start(s, zp, w);
        int32_t c[4] = {};
        if constexpr (VertexColour)
            for (int i = 0; i < 4; i++) c[i] = s[TriR + i];
        for (int x = 0; x < n; x++, dp += DstBytes) {
            uint32_t u, v;
            if (walk.Reach(zGiven, zWrite, &u, &v)) {
                const uint32_t raw = Texel(r.TexPixels, r.TexPitch, u, v);
                const uint32_t b = Blend ? r.BlendPixels[v * r.BlendPitch + u] : 0;
                const uint32_t d = LoadPixel<DstBytes>(dp);
                uint32_t out;
                if constexpr (VertexColour) {
                    out = VertexTexel(ts, raw, Blend ? BlendGraphAlphaTable[b] : 0, WeightsAt(c), d);
                } else {
                    out = Op::Pixel(k, raw, b, d);
                }
                memcpy(dp, &out, DstBytes);
            }
            walk.Next(zGiven);
            if constexpr (VertexColour)
                for (int i = 0; i < 4; i++) c[i] = WrapAdd(c[i], r.StepC[i]);
        }
    }

    // The pixels of one span, a chunk at a time: the walk of the chunk, then
    // its texels. A chunk whose pixels all read consecutive texels of one
    // row is drawn straight from the texture; the others gather the texels
    // of each run of pixels that reach them into a row of their own.
    template <bool ConstantW, class Op>
    static inline void Span(const BlitConstants &k, const TriangleSetup &ts, int n, const int32_t s[TriInterpolants],
                            uint8_t *dp, uint8_t *zp, int zGiven, int zWrite, uint32_t w)
    {
        if constexpr (Untextured) {
            UntexturedSpan<ConstantW, Op>(k, ts, n, s, dp, zp, zGiven, zWrite, w);
            return;
        }
        Triangle3DWalk<ConstantW> walk(ts, s, zp, w);
        Triangle3DChunkTexels chunk;
        alignas(16) uint8_t texels[Chunk * TexelBytes];
        uint8_t blend[Chunk];
        const bool level = ConstantW && walk.StepV == 0;
        auto drawInPlace = [&](uint32_t u, uint32_t v, int index, int m) {
            DrawRun<Op>(k, ts, s, ts.TexPixels + v * (uint32_t)ts.TexPitch + u * TexelBytes,
                        Blend ? ts.BlendPixels + v * (uint32_t)ts.BlendPitch + u : nullptr, index, dp, m);
            dp += (intptr_t)m * DstBytes;
        };
        // A span that reads one row of texels in order, told from its ends:
        // only the depth test is left per pixel. (Short spans are walked.)
        uint32_t rowU = 0, rowV = 0;
        const bool row = level && !ClearToBlack && n >= 8 && Triangle3DSpanIsRow(walk, n, &rowU, &rowV);
        if (row && !zGiven) {
            drawInPlace(rowU, rowV, 0, n);
            return;
        }
        for (int index = 0; index < n;) {
            const int m = n - index < Chunk ? n - index : Chunk;
            if (row) {
                chunk.Reach = DepthTestTriangle3DChunk(walk, m, zWrite);
                chunk.Row = chunk.Reach == (m == 64 ? ~(uint64_t)0 : ((uint64_t)1 << m) - 1);
                for (int i = 0; i < m && !chunk.Row; i++) chunk.U[i] = rowU + (uint32_t)(index + i), chunk.V[i] = rowV;
                chunk.U[0] = rowU + (uint32_t)index, chunk.V[0] = rowV;
            } else if constexpr (ConstantW) {
                if (level) WalkTriangle3DChunk<true, true>(walk, m, zGiven, zWrite, &chunk);
                else WalkTriangle3DChunk<true, false>(walk, m, zGiven, zWrite, &chunk);
            } else {
                WalkTriangle3DChunk<false, false>(walk, m, zGiven, zWrite, &chunk);
            }
            if (chunk.Row && !ClearToBlack) {
                drawInPlace(chunk.U[0], chunk.V[0], index, m);
                index += m;
                continue;
            }
            int run = 0;  // texels gathered for the pixels before dp
            auto flush = [&]() {
                if (run) DrawRun<Op>(k, ts, s, texels, Blend ? blend : nullptr, index - run, dp - (intptr_t)run * DstBytes, run);
                run = 0;
            };
            for (int i = 0; i < m; i++) {
                if (chunk.Reach >> i & 1) {
                    const uint32_t u = chunk.U[i], v = chunk.V[i];
                    const uint32_t raw = Texel(ts.TexPixels, (uint32_t)ts.TexPitch, u, v);
                    memcpy(texels + run * TexelBytes, &raw, TexelBytes);
                    if (Blend) blend[run] = ts.BlendPixels[v * (uint32_t)ts.BlendPitch + u];
                    run++;
                } else {
                    flush();
                }
                dp += DstBytes;
                index++;
            }
            flush();
        }
    }

    // The pixels of one span of the untextured triangle, a chunk at a time:
    // the walk of the chunk, then each run of pixels that reach their texel,
    // drawn from the white row.
    template <bool ConstantW, class Op>
    static inline void UntexturedSpan(const BlitConstants &k, const TriangleSetup &ts, int n,
                                      const int32_t s[TriInterpolants], uint8_t *dp, uint8_t *zp, int zGiven,
                                      int zWrite, uint32_t w)
    {
        Triangle3DWalk<ConstantW> walk(ts, s, zp, w);
        Triangle3DChunkTexels chunk;
        const bool level = ConstantW && walk.StepV == 0;
        for (int index = 0; index < n; index += Chunk, dp += (intptr_t)Chunk * DstBytes) {
            const int m = n - index < Chunk ? n - index : Chunk;
            if constexpr (ConstantW) {
                if (level) WalkTriangle3DChunk<true, true>(walk, m, zGiven, zWrite, &chunk);
                else WalkTriangle3DChunk<true, false>(walk, m, zGiven, zWrite, &chunk);
            } else {
                WalkTriangle3DChunk<false, false>(walk, m, zGiven, zWrite, &chunk);
            }
            WhiteRuns<Op>(k, ts, s, chunk.Reach, index, dp, &chunk);
        }
    }

    // Each run of the pixels of a chunk (from the span's pixel `index` on, at
    // dp) whose bit is set in reach, drawn from the white row; the blend-graph
    // bytes gathered at the chunk's texel coordinates.
    template <class Op>
    static inline void WhiteRuns(const BlitConstants &k, const TriangleSetup &ts, const int32_t s[TriInterpolants],
                                 uint64_t reach, int index, uint8_t *dp, const Triangle3DChunkTexels *chunk)
    {
        uint8_t blend[Chunk];
        while (reach) {
            const int first = __builtin_ctzll(reach);
            const uint64_t after = ~(reach >> first);
            const int run = after ? __builtin_ctzll(after) : Chunk - first;
            if (Blend)
                for (int i = 0; i < run; i++)
                    blend[i] = ts.BlendPixels[chunk->V[first + i] * (uint32_t)ts.BlendPitch + chunk->U[first + i]];
            DrawRun<Op>(k, ts, s, Triangle3DWhiteTexels.Bytes, Blend ? blend : nullptr, index + first,
                        dp + (intptr_t)first * DstBytes, run);
            reach = first + run < Chunk ? reach & (~(uint64_t)0 << (first + run)) : 0;
        }
    }

    // A span of the untextured triangle at constant q without a Z buffer or a
    // blend graph: the texel coordinates alone, as the walk computes them,
    // tell which pixels draw. Level: v is the same along the span.
    template <bool Level, class Op>
    static inline void PlainUntexturedSpan(const BlitConstants &k, const TriangleSetup &ts, int n,
                                           const int32_t s[TriInterpolants], uint8_t *dp, uint32_t w)
    {
        const uint32_t width = (uint32_t)ts.TexWidth, height = (uint32_t)ts.TexHeight;
        const uint32_t uw = width * w, vw = height * w;
        const int32_t stepU = ts.P[TriUQ].StepX, stepV = ts.P[TriVQ].StepX;
        int32_t uq = s[TriUQ], vq = s[TriVQ];
        if (Level && TexelCoordinate(vq, vw) >= height) return;
        // Whether the pixel at (uq, vq) reaches its texel; then one step on.
        auto reaches = [&]() {
            bool in = TexelCoordinate(uq, uw) < width;
            if (!Level) in = in && TexelCoordinate(vq, vw) < height;
            uq = WrapAdd(uq, stepU);
            if (!Level) vq = WrapAdd(vq, stepV);
            return in;
        };
        if constexpr (!VertexColour && Op::RowCopy) {
            // A plain copy of white texels: every bit of each pixel that reaches its texel set.
            const uint32_t ones = 0xFFFFFFFFu;
            int i = 0;
#ifdef MORVA_BLIT_SIMD
            // A register of pixels at a time, each OR-ed with its lane's test
            // (all ones where it reaches): the others keep their bytes.
            using namespace tri3dlanes;
            constexpr int PerStore = C16 ? 8 : 4;
            const __m128i ramp = _mm_setr_epi32(0, 1, 2, 3);
            const __m128i uwv = _mm_set1_epi32((int)uw), vwv = _mm_set1_epi32((int)vw);
            const __m128i widthv = _mm_set1_epi32((int)width), heightv = _mm_set1_epi32((int)height);
            const __m128i u4 = _mm_set1_epi32(WrapMul(stepU, 4)), v4 = _mm_set1_epi32(WrapMul(stepV, 4));
            __m128i uqv = _mm_add_epi32(_mm_set1_epi32(uq), MulLow32BySplat(ramp, _mm_set1_epi32(stepU)));
            __m128i vqv = _mm_add_epi32(_mm_set1_epi32(vq), MulLow32BySplat(ramp, _mm_set1_epi32(stepV)));
            auto reach4 = [&]() {
                __m128i in = _mm_cmplt_epi32(Coordinates<true>(uqv, uwv), widthv);
                if (!Level) in = _mm_and_si128(in, _mm_cmplt_epi32(Coordinates<true>(vqv, vwv), heightv));
                uqv = _mm_add_epi32(uqv, u4);
                if (!Level) vqv = _mm_add_epi32(vqv, v4);
                return in;
            };
            for (; i + PerStore <= n; i += PerStore, dp += 16) {
                __m128i in = reach4();
                if (C16) in = _mm_packs_epi32(in, reach4());
                __m128i *p = (__m128i *)dp;
                _mm_storeu_si128(p, _mm_or_si128(_mm_loadu_si128(p), in));
            }
            uq = WrapAdd(uq, WrapMul(stepU, i));
            if (!Level) vq = WrapAdd(vq, WrapMul(stepV, i));
#endif
            for (; i < n; i++, dp += DstBytes)
                if (reaches()) memcpy(dp, &ones, DstBytes);
            return;
        }
        for (int index = 0; index < n; index += Chunk, dp += (intptr_t)Chunk * DstBytes) {
            const int m = n - index < Chunk ? n - index : Chunk;
            uint64_t reach = 0;
            for (int i = 0; i < m; i++) reach |= (uint64_t)reaches() << i;
            WhiteRuns<Op>(k, ts, s, reach, index, dp, nullptr);
        }
    }

    // The interpolants a span reads: the vertex weights only under the
    // vertex colours, the depth only with a Z buffer (the others stay 0).
    static constexpr int Used = VertexColour ? TriInterpolants : TriZ + 1;

    template <class Op>
    static void Rows(const TriangleSetup &ts, const BlitConstants &k, int zGiven, int zWrite)
    {
        // The steps, and each row's values at x = 0 with the half step to a
        // pixel's centre already added: the sums wrap, so their order does
        // not matter. Without a Z buffer the depth is stepped but never read.
        int32_t row[Used], stepX[Used], stepY[Used];
        for (int j = 0; j < Used; j++) {
            stepX[j] = ts.P[j].StepX, stepY[j] = ts.P[j].StepY;
            row[j] = WrapAdd(ts.P[j].Row, stepX[j] / 2);
        }
        const bool constantW = stepX[TriQ] == 0;
        const intptr_t dstPitch = ts.DstPitch, zPitch = ts.ZPitch;
        uint8_t *dstRow = ts.DstRow, *zRow = ts.ZRow;
        // w' of a span at constant q, kept while q repeats (for every span
        // where rhw is the same at the three vertices).
        int32_t lastQ = 0;
        uint32_t lastW = 0;
        const int rows = ts.RowCount;
        ShortSpanReads reads = {ts.TexPixels, ts.BlendPixels, (uint32_t)ts.TexPitch, (uint32_t)ts.BlendPitch, {}};
        for (int j = 0; j < 4; j++) reads.StepC[j] = VertexColour ? ts.P[TriR + j].StepX : 0;
        const Triangle3DWalk<true> levelWalk(ts, row, nullptr);
        const Triangle3DWalk<false> walk(ts, row, nullptr);
        for (int i = 0; i < rows; i++, dstRow += dstPitch, zRow = zGiven ? zRow + zPitch : zRow) {
            const int n = SpanTable[i].Count, x0 = SpanTable[i].FirstX;
            int32_t s[TriInterpolants];
            for (int j = 0; j < Used; j++) {
                s[j] = WrapAdd(row[j], WrapMul(stepX[j], x0));
                row[j] = WrapAdd(row[j], stepY[j]);
            }
            if (n <= 0 || s[TriQ] == 0) continue;
            uint8_t *dp = dstRow + (intptr_t)x0 * DstBytes;
            uint8_t *zp = zGiven ? zRow + (intptr_t)x0 * 2 : nullptr;
            if (constantW) {
                if (s[TriQ] != lastQ) lastQ = s[TriQ], lastW = Triangle3DW(lastQ);
                if constexpr (Untextured && !Blend) {
                    if (!zGiven) {
                        if (stepX[TriVQ] == 0) PlainUntexturedSpan<true, Op>(k, ts, n, s, dp, lastW);
                        else PlainUntexturedSpan<false, Op>(k, ts, n, s, dp, lastW);
                        continue;
                    }
                }
                if (n < ShortSpanPixels) ShortSpan<true, Op>(k, ts, reads, levelWalk, n, s, dp, zp, zGiven, zWrite, lastW);
                else Span<true, Op>(k, ts, n, s, dp, zp, zGiven, zWrite, lastW);
            } else if (n < ShortSpanPixels) {
                ShortSpan<false, Op>(k, ts, reads, walk, n, s, dp, zp, zGiven, zWrite, 0);
            } else {
                Span<false, Op>(k, ts, n, s, dp, zp, zGiven, zWrite, 0);
            }
        }
    }

    static void Run(const TriangleSetup &ts, int zGiven, int zWrite)
    {
        BlitConstants k = {};
        k.Param = ts.Param;
        k.Key = ts.TexKey;
        k.MulP = ts.MulP;
        k.SignedP = ts.SignedP;
        for (int i = 0; i < 3; i++) k.BrightRow[i] = ts.BrightRow[i];
        k.Bright = ts.Bright;
        k.Palette = ts.TexPalette;
        k.GraphAlpha = BlendGraphAlphaTable;
        if constexpr (!Trans) {
            Rows<BrightOp<0>>(ts, k, zGiven, zWrite);
        } else {
            // A key above the texel's width never matches: the rule without the key test.
            // Nor does the untextured triangle's key 0 match its white texels.
            const bool keyed = !Untextured && (Alpha || (Palette ? ts.TexKey <= 0xFF : !C16 || ts.TexKey <= 0xFFFF));
            if (keyed) Rows<BrightOp<1>>(ts, k, zGiven, zWrite);
            else Rows<BrightOp<0>>(ts, k, zGiven, zWrite);
        }
    }
};

// Count loops from key First, built by the compiler.
template <int First, int... I>
struct Triangle3DLoopSlice {
    static constexpr Triangle3DLoopProc Procs[sizeof...(I)] = {&Triangle3DSpanLoop<First + I>::Run...};
};

// The untextured triangle's loop of a key: of the direct keys alone.
template <int Key>
constexpr Triangle3DLoopProc Triangle3DUntexturedLoopOf()
{
    if constexpr (DecodeTriangle3DKey(Key).Texture == Tri3DDirect) return &Triangle3DSpanLoop<Key, true>::Run;
    else return nullptr;
}

template <int... I>
struct Triangle3DUntexturedLoopSlice {
    static constexpr Triangle3DLoopProc Procs[sizeof...(I)] = {Triangle3DUntexturedLoopOf<I>()...};
};

template <int... I>
constexpr Triangle3DUntexturedLoopSlice<I...> MakeTriangle3DUntexturedLoopSlice(std::integer_sequence<int, I...>)
{
    return {};
}

template <int First, int... I>
constexpr Triangle3DLoopSlice<First, I...> MakeTriangle3DLoopSlice(std::integer_sequence<int, I...>)
{
    return {};
}
