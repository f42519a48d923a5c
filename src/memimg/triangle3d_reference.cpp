// The oracle of the triangle's span loops: one generic walk that tests every
// setting at every pixel and forms each stored channel from the rules channel
// by channel (the saturating add and subtract from their per-channel tables,
// the products of 255 by division), without the packed steps, the product
// tables or the blit rules that the loops share. Tests only: the renderer runs
// it when Kernels.Reference is set.
#include "memimg/blend_tables.h"
#include "memimg/triangle3d_decision.h"
#include "memimg/triangle3d_loops.h"
#include <string.h>

namespace {

struct Rgb {
    int64_t c[3];  // red, green, blue at the kind's widths
};

int Width(bool c16, int channel)
{
    return c16 ? (channel == 1 ? 6 : 5) : 8;
}

Rgb Channels(bool c16, uint32_t v)
{
    if (c16) return {{(v >> 11) & 31, (v >> 5) & 63, v & 31}};
    return {{(v >> 16) & 255, (v >> 8) & 255, v & 255}};
}

uint32_t Pack(bool c16, const Rgb &ch, uint32_t byte3)
{
    if (c16) return (uint32_t)(ch.c[0] << 11 | ch.c[1] << 5 | ch.c[2]);
    return byte3 << 24 | (uint32_t)(ch.c[0] << 16 | ch.c[1] << 8 | ch.c[2]);
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// d moved toward s by weight / 2^shift, rounded toward minus infinity.
int64_t Toward(int64_t d, int64_t s, int64_t weight, int shift)
{
    return d + FloorDiv((s - d) * weight, (int64_t)1 << shift);
}

// The saturating add of amount e to d, per channel (blue exact, green and red
// on their upper bits with the low bit an OR of the operands' and the carry
// below); *byte3 gets the red carry.
Rgb AddChannels(bool c16, const Rgb &e, const Rgb &d, uint32_t *byte3)
{
    const int64_t maxB = c16 ? 31 : 255, halfG = c16 ? 31 : 127, halfR = c16 ? 15 : 127;
    Rgb o;
    o.c[2] = e.c[2] + d.c[2] > maxB ? maxB : e.c[2] + d.c[2];
    const int64_t hg = (e.c[1] >> 1) + (d.c[1] >> 1);
    const int64_t lowG = ((e.c[1] | d.c[1]) & 1) | (e.c[2] + d.c[2] > maxB ? 1 : 0);
    if (c16) o.c[1] = (hg > halfG ? 31 : hg) << 1 | lowG;
    else o.c[1] = hg > halfG ? 255 : (hg << 1 | lowG);
    const int64_t hr = (e.c[0] >> 1) + (d.c[0] >> 1);
    const int64_t maxR = c16 ? 31 : 255;
    o.c[0] = hr > halfR ? maxR : (hr << 1 | ((e.c[0] | d.c[0]) & 1) | (hg > halfG ? 1 : 0));
    *byte3 = hr > halfR ? 1 : 0;
    return o;
}

// The saturating subtract of amount e from d, per channel; byte 3 becomes 0.
Rgb SubtractChannels(bool c16, const Rgb &e, const Rgb &d)
{
    Rgb o;
    o.c[2] = d.c[2] - e.c[2] < 0 ? 0 : d.c[2] - e.c[2];
    const int64_t hg = (d.c[1] >> 1) - (e.c[1] >> 1), hr = (d.c[0] >> 1) - (e.c[0] >> 1);
    if (c16) o.c[1] = hg < 0 ? 0 : 2 * hg;
    else o.c[1] = hg < 0 ? 0 : 2 * hg + (d.c[2] >= e.c[2] ? 1 : 0);
    o.c[0] = hr < 0 ? 0 : 2 * hr + (hg >= 0 ? 1 : 0);
    return o;
}

int64_t Weight(int32_t v)
{
    int64_t w = v / 16384;
    return w < 0 ? 0 : w > 255 ? 255 : w;
}

struct PixelInputs {
    uint32_t Texel;   // the direct texel or palette entry, as stored
    int64_t A;        // texture alpha; -1 when it is no weight for this pixel
    int64_t G;        // blend-graph weight; -1 without a blend graph
    int64_t W[3], WA; // vertex weights
};

// The value stored at a pixel whose texel passed its tests.
uint32_t Blend(const Triangle3DKey &key, const TriangleSetup &ts, const PixelInputs &in, uint32_t d)
{
    const bool c16 = key.Kind == 0, vertex = key.Source == Tri3DVertexColour, white = key.Source == Tri3DWhiteBright;
    const int64_t p = ts.Param;
    const Rgb t = Channels(c16, in.Texel), dc = Channels(c16, d);
    const uint32_t keep3 = d >> 24;
    auto bright = [&](int i, int64_t x) -> int64_t {
        return white ? x : (int64_t)(ts.Bright >> (16 - 8 * i) & 0xFF) * x / 255;
    };
    auto param = [&](int64_t x) { return p * x / 255; };
    Rgb s;
    for (int i = 0; i < 3; i++) s.c[i] = vertex ? (t.c[i] * in.W[i]) >> 8 : bright(i, t.c[i]);
    const bool hasA = in.A >= 0, hasG = in.G >= 0;
    const int64_t a = hasA ? in.A : 1, g = hasG ? in.G : 1;
    const int weights = (hasA ? 1 : 0) + (hasG ? 1 : 0);
    Rgb o;

    switch (key.Mode) {
    case 0:
        if (weights == 0) {
            if (!c16 && white) return in.Texel;
            return Pack(c16, s, keep3);
        }
        for (int i = 0; i < 3; i++) o.c[i] = Toward(dc.c[i], s.c[i], a * g, 8 * weights);
        return Pack(c16, o, keep3);
    case 1:
        for (int i = 0; i < 3; i++) {
            if (vertex) o.c[i] = Toward(dc.c[i], s.c[i], in.WA * a * g, 8 * (weights + 1));
            else if (weights == 0 && c16) o.c[i] = dc.c[i] + p * (s.c[i] - dc.c[i]) / 255;  // toward d
            else o.c[i] = Toward(dc.c[i], s.c[i], p * a * g, 8 * (weights + 1));
        }
        return Pack(c16, o, keep3);
    case 2:
    case 3: {
        Rgb e;
        for (int i = 0; i < 3; i++) {
            const int64_t tc = t.c[i];
            if (vertex) {
                if (weights == 2) e.c[i] = (((tc * in.W[i]) >> 8) * g * a * in.WA) >> 24;
                else e.c[i] = (tc * in.W[i] * in.WA * a * g) >> (16 + 8 * weights);
            } else if (weights == 0) {
                e.c[i] = param(s.c[i]);
            } else if (!c16) {
                e.c[i] = (s.c[i] * a * g * p) >> (8 * (weights + 1));
            } else if (hasA && !hasG) {
                e.c[i] = param(bright(i, (tc * a) >> 8));  // the alpha before the bright
            } else {
                e.c[i] = param((s.c[i] * a * g) >> (8 * weights));
            }
        }
        if (key.Mode == 3) return Pack(c16, SubtractChannels(c16, e, dc), 0);
        uint32_t byte3;
        const Rgb sum = AddChannels(c16, e, dc, &byte3);
        return Pack(c16, sum, byte3);
    }
    default:
        for (int i = 0; i < 3; i++) {
            const int n = Width(c16, i);
            if (!vertex) o.c[i] = (s.c[i] * a * g * dc.c[i]) >> (n + 8 * weights);
            else if (weights == 2) o.c[i] = (((t.c[i] * in.W[i]) >> 8) * a * g * dc.c[i]) >> (n + 16);
            else o.c[i] = (t.c[i] * in.W[i] * a * g * dc.c[i]) >> (n + 8 + 8 * weights);
        }
        return Pack(c16, o, keep3);
    }
}

uint32_t Load(const uint8_t *p, int bytes)
{
    uint32_t v = 0;
    memcpy(&v, p, (size_t)bytes);
    return v;
}

int32_t Wrap(int64_t v)
{
    return (int32_t)(uint32_t)(uint64_t)v;
}

}  // namespace

void ReferenceTriangle3DLoop(int keyIndex, const TriangleSetup &ts, int zGiven, int zWrite)
{
    const Triangle3DKey key = DecodeTriangle3DKey(keyIndex);
    const bool c16 = key.Kind == 0;
    const int dstBytes = c16 ? 2 : 4;
    const int texelBytes = key.Texture == Tri3DPalette ? 1 : c16 && key.Texture == Tri3DDirect ? 2 : 4;

    for (int row = 0; row < ts.RowCount; row++) {
        const int n = SpanTable[row].Count, x0 = SpanTable[row].FirstX;
        uint8_t *dstRow = ts.DstRow + (intptr_t)row * ts.DstPitch;
        uint8_t *zRow = zGiven ? ts.ZRow + (intptr_t)row * ts.ZPitch : nullptr;
        int32_t start[TriInterpolants];
        for (int j = 0; j < TriInterpolants; j++) {
            const Triangle3DPlane &pl = ts.P[j];
            start[j] = Wrap((int64_t)pl.Row + (int64_t)pl.StepY * row + (int64_t)pl.StepX * x0 + pl.StepX / 2);
        }
        if (n <= 0 || start[TriQ] == 0) continue;

        for (int i = 0; i < n; i++) {
            const int x = x0 + i;
            int32_t at[TriInterpolants];
            for (int j = 0; j < TriInterpolants; j++) at[j] = Wrap(start[j] + (int64_t)ts.P[j].StepX * i);

            if (zGiven) {
                const uint32_t z16 = at[TriZ] < 0 ? 0 : at[TriZ] >= (1 << 24) ? 0xFFFF : (uint32_t)at[TriZ] / 256;
                uint8_t *zp = zRow + (intptr_t)x * 2;
                if (z16 > Load(zp, 2)) continue;
                if (zWrite) {
                    const uint16_t v16 = (uint16_t)z16;
                    memcpy(zp, &v16, 2);
                }
            }
            if (at[TriQ] == 0) continue;
            const int64_t w = 0x20000000 / at[TriQ];
            const uint32_t u = (uint32_t)((uint64_t)(int64_t)(at[TriUQ] >> 10) * (uint64_t)ts.TexWidth * (uint64_t)w) >> 19;
            const uint32_t v = (uint32_t)((uint64_t)(int64_t)(at[TriVQ] >> 10) * (uint64_t)ts.TexHeight * (uint64_t)w) >> 19;
            if ((int64_t)u >= ts.TexWidth || (int64_t)v >= ts.TexHeight) continue;

            const uint32_t raw = Load(ts.TexPixels + (intptr_t)v * ts.TexPitch + (intptr_t)u * texelBytes, texelBytes);
            PixelInputs in = {};
            in.A = -1;
            in.G = key.Blend ? BlendGraphAlphaTable[ts.BlendPixels[(intptr_t)v * ts.BlendPitch + u]] : -1;
            if (key.Texture == Tri3DPalette) {
                if (key.Trans && raw == ts.TexKey) continue;
                in.Texel = c16 ? ((const uint16_t *)ts.TexPalette)[raw] : ((const uint32_t *)ts.TexPalette)[raw];
            } else if (key.Texture == Tri3DDirect) {
                if (key.Trans && raw == ts.TexKey) continue;
                in.Texel = raw;
            } else {
                const uint32_t a = c16 ? raw >> 16 & 0xFF : raw >> 24;
                in.Texel = c16 ? raw & 0xFFFF : raw;
                if (key.Trans && a == 0 && key.Mode != 4) continue;
                in.A = key.Trans && a == 255 ? -1 : (int64_t)a;
            }
            for (int c = 0; c < 3; c++) in.W[c] = Weight(at[TriR + c]);
            in.WA = Weight(at[TriA]);

            uint8_t *dp = dstRow + (intptr_t)x * dstBytes;
            const uint32_t out = Blend(key, ts, in, Load(dp, dstBytes));
            memcpy(dp, &out, (size_t)dstBytes);
        }
    }
}
