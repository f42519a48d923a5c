// The general path of the conversion blit: any format to any other, pixel by
// pixel, by channel masks and positions. The plain form follows the rules
// step by step; two specialised forms give the same values faster where the
// rules reduce to lookups (no keys, no dither that changes anything) or to one
// mask and one OR per pixel.
#include "core/kernel_settings.h"
#include "image/convert_internal.h"
#include "image/pixel_access.h"
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#define MORVA_CONVERT_SIMD 1
#endif

namespace {

// One channel's move from the source (or the alpha image) to the destination.
struct ChannelMove {
    uint32_t SrcMask;
    int SrcPos;
    int Shift;        // source width − destination width; 0 when no conversion is needed
    uint32_t SrcMax;  // SrcMask >> SrcPos
    uint32_t DstMask;
    int DstPos;
};

ChannelMove MakeMove(uint32_t srcMask, int srcPos, int srcWidth, uint32_t dstMask, int dstPos, int dstWidth,
                     int conversion)
{
    ChannelMove m;
    m.SrcMask = srcMask;
    m.SrcPos = srcPos;
    m.Shift = conversion ? srcWidth - dstWidth : 0;
    m.SrcMax = srcMask >> srcPos;
    m.DstMask = dstMask;
    m.DstPos = dstPos;
    return m;
}

// The channel's value at the destination's width: narrowed by dropping low
// bits, widened so that the source maximum becomes the destination maximum.
// A channel the source lacks (maximum 0) stays 0 rather than divide by zero.
uint32_t MoveChannel(const ChannelMove &m, uint32_t value)
{
    uint64_t x = (value & m.SrcMask) >> m.SrcPos;
    if (m.Shift > 0) return m.Shift >= 32 ? 0 : (uint32_t)(x >> m.Shift);
    if (m.Shift == 0) return (uint32_t)x;
    if (m.SrcMax == 0) return 0;
    int up = -m.Shift;
    if (up >= 32) return 0;
    return (uint32_t)((x << up) + x * ((1ull << up) - 1) / m.SrcMax);
}

uint32_t Place(uint32_t v, int pos) { return pos >= 32 ? 0 : v << pos; }

// The source pixel's value: an 8-bit pixel becomes its palette entry.
uint32_t ReadValue(const uint8_t *p, const PixelFormat &f)
{
    if (f.PixelByte == 1) {
        const PaletteColor &c = f.Palette[*p];
        return (uint32_t)c.Alpha << 24 | (uint32_t)c.Red << 16 | (uint32_t)c.Green << 8 | c.Blue;
    }
    return LoadPixel(p, f.PixelByte);
}

void WriteValue(uint8_t *p, const PixelFormat &f, uint32_t v)
{
    switch (f.PixelByte) {
    case 1: *p = (uint8_t)v; break;
    case 2: StorePixel16(p, v | f.NM); break;
    case 3: StorePixel24(p, v); break;
    default: StorePixel32(p, v | f.NM); break;
    }
}

const uint8_t Bayer4x4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Everything the general path settles once per call.
struct GeneralPlan {
    int Conversion;
    ChannelMove Move[4];   // red, green, blue, alpha
    int AlphaSource;       // which of the rules gives alpha
    uint32_t Key;          // skip-key: the key cut to the source pixel width
    uint32_t KeyPart[3];   // key-to-alpha: the key's placed red, green and blue
    int Dithered[4];       // channels whose dropped bits dither
    uint32_t Dropped[4];   // each channel's dropped-bits mask at its source position
    uint32_t Threshold[4][16];
};

enum { AlphaFromImage, AlphaFull, AlphaZero, AlphaFromSource };

void MakePlan(const ConvertJob &j, GeneralPlan &p)
{
    const PixelFormat &s = j.SrcF, &d = j.DstF, &a = j.AlphaF;
    p.Conversion = s.RW != d.RW || s.GW != d.GW || s.BW != d.BW || (j.AlphaFromImage && a.RW != d.AW);
    p.Move[0] = MakeMove(s.RM, s.RL, s.RW, d.RM, d.RL, d.RW, p.Conversion);
    p.Move[1] = MakeMove(s.GM, s.GL, s.GW, d.GM, d.GL, d.GW, p.Conversion);
    p.Move[2] = MakeMove(s.BM, s.BL, s.BW, d.BM, d.BL, d.BW, p.Conversion);
    if (j.AlphaFromImage) {
        p.AlphaSource = AlphaFromImage;
        p.Move[3] = MakeMove(a.RM, a.RL, a.RW, d.AM, d.AL, d.AW, p.Conversion);
    } else {
        p.AlphaSource = !HasAlpha(s) ? AlphaFull : d.AM == 0 ? AlphaZero : AlphaFromSource;
        p.Move[3] = MakeMove(s.AM, s.AL, s.AW, d.AM, d.AL, d.AW, p.Conversion);
    }

    p.Key = j.Key;
    if (s.PixelByte < 4) p.Key &= (1u << (s.PixelByte * 8)) - 1;
    if (j.KeyToAlpha) {
        uint32_t k = EncodePixel(&d, (int)(j.Key >> 16 & 0xFF), (int)(j.Key >> 8 & 0xFF), (int)(j.Key & 0xFF), 255);
        p.KeyPart[0] = k & d.RM;
        p.KeyPart[1] = k & d.GM;
        p.KeyPart[2] = k & d.BM;
    }

    // Only narrowed channels dither (a widened one has no dropped bits); the
    // zeroed colours and an alpha taken from red or from no channel do not.
    for (int c = 0; c < 4; c++) {
        const ChannelMove &m = p.Move[c];
        int dithered = j.Dither != ConvertDitherNone && p.Conversion && m.Shift > 0 && m.Shift < 32;
        if (c < 3 && j.ZeroColor) dithered = 0;
        if (c == 3 && (j.AlphaFromRed || p.AlphaSource == AlphaFull || p.AlphaSource == AlphaZero)) dithered = 0;
        p.Dithered[c] = dithered;
        p.Dropped[c] = dithered ? (uint32_t)((((1ull << m.Shift) - 1) << m.SrcPos) & 0xFFFFFFFFu) : 0;
        for (int i = 0; i < 16; i++)
            p.Threshold[c][i] =
                dithered ? (uint32_t)(((((uint64_t)Bayer4x4[i] << m.Shift) >> 4) << m.SrcPos) & 0xFFFFFFFFu) : 0;
    }
}

// ---- the plain rules --------------------------------------------------------

int RunReference(const ConvertJob &j)
{
    GeneralPlan p;
    MakePlan(j, p);
    const PixelFormat &s = j.SrcF, &d = j.DstF;
    uint32_t colourAndAlpha = d.RM | d.GM | d.BM | d.AM;
    uint64_t accumulator[4] = {0, 0, 0, 0};
    int srcBytes = s.PixelByte, dstBytes = d.PixelByte, alphaBytes = j.AlphaF.PixelByte;

    for (int y = 0; y < j.Height; y++) {
        const uint8_t *srcRow = j.Src + (intptr_t)y * j.SrcPitch;
        const uint8_t *alphaRow = j.Alpha ? j.Alpha + (intptr_t)y * j.AlphaPitch : nullptr;
        uint8_t *dstRow = j.Dst + (intptr_t)y * j.DstPitch;
        for (int x = 0; x < j.Width; x++) {
            uint8_t *dp = dstRow + (intptr_t)(j.Mirror ? j.Width - 1 - x : x) * dstBytes;
            uint32_t v = ReadValue(srcRow + (intptr_t)x * srcBytes, s);
            if (j.SkipKey && v == p.Key) continue;

            uint32_t c[4], from[4] = {v, v, v, v};
            for (int i = 0; i < 3; i++) c[i] = MoveChannel(p.Move[i], v);
            switch (p.AlphaSource) {
            case AlphaFromImage:
                from[3] = ReadValue(alphaRow + (intptr_t)x * alphaBytes, j.AlphaF);
                c[3] = MoveChannel(p.Move[3], from[3]);
                break;
            case AlphaFull: c[3] = d.AM >> d.AL; break;
            case AlphaZero: c[3] = 0; break;
            default: c[3] = MoveChannel(p.Move[3], v); break;
            }
            if (j.AlphaFromRed) c[3] = c[0];
            if (j.ZeroColor) c[0] = c[1] = c[2] = 0;

            uint32_t out = Place(c[0], d.RL) | Place(c[2], d.BL) | Place(c[1], d.GL) | Place(c[3], d.AL);
            uint64_t part[4] = {out & d.RM, out & d.GM, out & d.BM, out & d.AM};
            if (p.Conversion) {
                int cell = (y & 3) * 4 + (x & 3);
                for (int i = 0; i < 4; i++) {
                    if (!p.Dithered[i]) continue;
                    uint32_t dropped = from[i] & p.Dropped[i];
                    uint64_t unit = 1ull << p.Move[i].DstPos;
                    if (j.Dither == ConvertDitherOrdered) {
                        if (p.Threshold[i][cell] < dropped) part[i] += unit;
                    } else {
                        accumulator[i] += dropped;
                        if (accumulator[i] > p.Dropped[i]) part[i] += unit;
                        accumulator[i] &= p.Dropped[i];
                    }
                }
                uint32_t masks[4] = {d.RM, d.GM, d.BM, d.AM};
                for (int i = 0; i < 4; i++)
                    if (part[i] > masks[i]) part[i] = masks[i];
                out = (out & ~colourAndAlpha) | (uint32_t)(part[0] | part[1] | part[2] | part[3]);
            }
            if (j.KeyToAlpha) {
                int isKey = part[0] == p.KeyPart[0] && part[1] == p.KeyPart[1] && part[2] == p.KeyPart[2];
                out = isKey ? out & ~d.AM : out | d.AM;
            }
            WriteValue(dp, d, out);
        }
    }
    return 0;
}

// ---- specialised forms ------------------------------------------------------

// Without keys and without dither that changes a value, the rules reduce to
// combined = OR of each channel's placed value, a function of that channel's
// source bits alone: one table per channel, indexed by the channel value.
struct ChannelTables {
    uint32_t Mask[4];
    int Pos[4];
    uint32_t Table[4][256];
};

int CanUseTables(const ConvertJob &j, const GeneralPlan &p)
{
    if (j.SkipKey || j.KeyToAlpha || j.AlphaFromImage) return 0;
    if (j.SrcF.PixelByte < 2) return 0;
    for (int c = 0; c < 4; c++)
        if (p.Dithered[c]) return 0;
    for (int c = 0; c < 3; c++)
        if (p.Move[c].SrcMax > 255) return 0;
    if (p.AlphaSource == AlphaFromSource && p.Move[3].SrcMax > 255) return 0;
    return 1;
}

void MakeTables(const ConvertJob &j, const GeneralPlan &p, ChannelTables &t)
{
    const PixelFormat &d = j.DstF;
    int dstPos[4] = {d.RL, d.GL, d.BL, d.AL};
    for (int c = 0; c < 3; c++) {
        t.Mask[c] = j.ZeroColor ? 0 : p.Move[c].SrcMask;
        t.Pos[c] = p.Move[c].SrcPos;
        uint32_t n = j.ZeroColor ? 0 : p.Move[c].SrcMax;
        for (uint32_t x = 0; x <= n; x++)
            t.Table[c][x] = j.ZeroColor ? 0 : Place(MoveChannel(p.Move[c], x << p.Move[c].SrcPos), dstPos[c]);
    }
    // Alpha: a constant (index 0 alone), the source alpha, or the red value.
    const ChannelMove *alpha = j.AlphaFromRed ? &p.Move[0] : p.AlphaSource == AlphaFromSource ? &p.Move[3] : nullptr;
    if (alpha) {
        t.Mask[3] = alpha->SrcMask;
        t.Pos[3] = alpha->SrcPos;
        for (uint32_t x = 0; x <= alpha->SrcMax; x++)
            t.Table[3][x] = Place(MoveChannel(*alpha, x << alpha->SrcPos), d.AL);
    } else {
        t.Mask[3] = 0;
        t.Pos[3] = 0;
        t.Table[3][0] = Place(p.AlphaSource == AlphaFull ? d.AM >> d.AL : 0, d.AL);
    }
}

template <int SrcBytes, int DstBytes>
void RunTablesRows(const ConvertJob &j, const ChannelTables &t)
{
    uint32_t none = DstBytes == 2 || DstBytes == 4 ? j.DstF.NM : 0;
    for (int y = 0; y < j.Height; y++) {
        const uint8_t *sp = j.Src + (intptr_t)y * j.SrcPitch;
        uint8_t *dstRow = j.Dst + (intptr_t)y * j.DstPitch;
        for (int x = 0; x < j.Width; x++, sp += SrcBytes) {
            uint8_t *dp = dstRow + (intptr_t)(j.Mirror ? j.Width - 1 - x : x) * DstBytes;
            uint32_t v = LoadPixel(sp, SrcBytes);
            uint32_t out = t.Table[0][(v & t.Mask[0]) >> t.Pos[0]] | t.Table[1][(v & t.Mask[1]) >> t.Pos[1]] |
                           t.Table[2][(v & t.Mask[2]) >> t.Pos[2]] | t.Table[3][(v & t.Mask[3]) >> t.Pos[3]];
            StorePixel(dp, DstBytes, out | none);
        }
    }
}

typedef void (*TablesRowsProc)(const ConvertJob &j, const ChannelTables &t);

// Indexed by source bytes − 2 and destination bytes − 1.
const TablesRowsProc TablesRows[3][4] = {
    {RunTablesRows<2, 1>, RunTablesRows<2, 2>, RunTablesRows<2, 3>, RunTablesRows<2, 4>},
    {RunTablesRows<3, 1>, RunTablesRows<3, 2>, RunTablesRows<3, 3>, RunTablesRows<3, 4>},
    {RunTablesRows<4, 1>, RunTablesRows<4, 2>, RunTablesRows<4, 3>, RunTablesRows<4, 4>},
};

// When every table is the identity at the same place (colours that keep their
// width and position, alpha a constant or kept in place), a pixel is its
// source value under one mask with one constant ORed in.
int MaskOrForm(const ConvertJob &j, const GeneralPlan &p, uint32_t *keep, uint32_t *add)
{
    const PixelFormat &s = j.SrcF, &d = j.DstF;
    if (j.Mirror || j.ZeroColor || j.AlphaFromRed || s.PixelByte != d.PixelByte) return 0;
    int dstPos[4] = {d.RL, d.GL, d.BL, d.AL};
    uint32_t k = 0;
    for (int c = 0; c < 4; c++) {
        if (c == 3 && p.AlphaSource != AlphaFromSource) break;
        const ChannelMove &m = p.Move[c];
        if (m.Shift != 0 || m.SrcPos != dstPos[c]) return 0;
        k |= m.SrcMask;
    }
    uint32_t a = 0;
    if (p.AlphaSource == AlphaFull) a = Place(d.AM >> d.AL, d.AL);
    *keep = k;
    *add = a | (d.PixelByte == 3 ? 0 : d.NM);
    return 1;
}

template <int Bytes>
void RunMaskOrRows(const ConvertJob &j, uint32_t keep, uint32_t add)
{
    for (int y = 0; y < j.Height; y++) {
        const uint8_t *sp = j.Src + (intptr_t)y * j.SrcPitch;
        uint8_t *dp = j.Dst + (intptr_t)y * j.DstPitch;
        int x = 0;
#ifdef MORVA_CONVERT_SIMD
        if (Kernels.SimdLevel && (Bytes == 2 || Bytes == 4)) {
            __m128i k = Bytes == 4 ? _mm_set1_epi32((int)keep) : _mm_set1_epi16((short)keep);
            __m128i a = Bytes == 4 ? _mm_set1_epi32((int)add) : _mm_set1_epi16((short)add);
            const int perBlock = 16 / Bytes;
            // Whole pixels up to a boundary of the destination, so that the
            // block stores are aligned (and with AVX2 never split a cache line).
            uintptr_t align = Kernels.SimdLevel >= 2 ? 31 : 15;
            for (; x < j.Width && ((uintptr_t)(dp + x * Bytes) & align) != 0; x++)
                StorePixel(dp + x * Bytes, Bytes, (LoadPixel(sp + x * Bytes, Bytes) & keep) | add);
            if (Kernels.SimdLevel >= 2) x += MaskOrRowAvx2(sp + x * Bytes, dp + x * Bytes, Bytes, j.Width - x, keep, add);
            for (; x + 4 * perBlock <= j.Width; x += 4 * perBlock) {
                const __m128i *s = (const __m128i *)(sp + x * Bytes);
                __m128i *d = (__m128i *)(dp + x * Bytes);
                // Asking early for the lines about to be written overlaps
                // their fetch with the work (the images outgrow the caches).
                _mm_prefetch((const char *)((uintptr_t)s + 1024), _MM_HINT_T0);
                _mm_prefetch((const char *)((uintptr_t)d + 1024), _MM_HINT_T0);
                __m128i v0 = _mm_loadu_si128(s), v1 = _mm_loadu_si128(s + 1);
                __m128i v2 = _mm_loadu_si128(s + 2), v3 = _mm_loadu_si128(s + 3);
                _mm_store_si128(d, _mm_or_si128(_mm_and_si128(v0, k), a));
                _mm_store_si128(d + 1, _mm_or_si128(_mm_and_si128(v1, k), a));
                _mm_store_si128(d + 2, _mm_or_si128(_mm_and_si128(v2, k), a));
                _mm_store_si128(d + 3, _mm_or_si128(_mm_and_si128(v3, k), a));
            }
            for (; x + perBlock <= j.Width; x += perBlock) {
                __m128i v = _mm_loadu_si128((const __m128i *)(sp + x * Bytes));
                _mm_storeu_si128((__m128i *)(dp + x * Bytes), _mm_or_si128(_mm_and_si128(v, k), a));
            }
        }
#endif
        for (; x < j.Width; x++) StorePixel(dp + x * Bytes, Bytes, (LoadPixel(sp + x * Bytes, Bytes) & keep) | add);
    }
}

}  // namespace

int ConvertGeneralReference(const ConvertJob &j)
{
    return RunReference(j);
}

int ConvertGeneral(const ConvertJob &j)
{
    if (Kernels.Reference) return RunReference(j);
    GeneralPlan p;
    MakePlan(j, p);
    if (!CanUseTables(j, p)) return RunReference(j);
    uint32_t keep, add;
    if (MaskOrForm(j, p, &keep, &add)) {
        switch (j.DstF.PixelByte) {
        case 2: RunMaskOrRows<2>(j, keep, add); return 0;
        case 3: RunMaskOrRows<3>(j, keep, add); return 0;
        case 4: RunMaskOrRows<4>(j, keep, add); return 0;
        default: break;
        }
    }
    ChannelTables t;
    MakeTables(j, p, t);
    TablesRows[j.SrcF.PixelByte - 2][j.DstF.PixelByte - 1](j, t);
    return 0;
}
