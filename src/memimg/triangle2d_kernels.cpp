// The flat triangles' kernels: one template over the kernel key, each
// instance running the row walk with its own span. The pixel rule of a
// textured kernel is the stretched blit's of the same combination
// (blit_ops.h): no shortcut forms, and under transparency an alpha source
// leaves alpha 0 alone and draws alpha 255 opaque. Where the triangle differs
// (a multiply weighs by an alpha of 0, turning the pixel black), the texel is
// changed into opaque black as it is read. Spans whose texels all lie inside
// the source are gathered into a row and drawn by the blits' span loop, with
// its 4- and 8-pixel blocks; the rest are drawn pixel by pixel.
#include "memimg/blend_tables.h"
#include "memimg/blit_ops.h"
#include "memimg/triangle2d_decision.h"
#include "memimg/triangle2d_setup.h"
#include <utility>

namespace {

// The one colour of a fill as the source of every pixel.
struct ColourAccess {
    static constexpr bool Contiguous = false;
    uint32_t Colour;
    template <int Bytes>
    uint32_t Raw(int) const { return Colour; }
    uint32_t BlendValue(int) const { return 0; }
    const uint8_t *Ptr(int) const { return nullptr; }
#ifdef MORVA_BLIT_SIMD
    __m128i Load4x32(int) const { return _mm_set1_epi32((int)Colour); }
    __m128i Load8x16(int) const { return _mm_set1_epi16((short)Colour); }
#endif
};

// Whether the texel positions u + i·du and v + i·dv of the pixels i < n are
// exact, without wrapping; then the pixels whose texels lie inside the source
// follow one another, from *first up to *last (exclusive). (With sizes up to
// 8192 texels, << 18, a negative position reads as unsigned past either size.)
inline bool InsideRun(uint32_t u, uint32_t v, int32_t du, int32_t dv, int n, uint32_t widthFix, uint32_t heightFix,
                      int *first, int *last)
{
    if (widthFix > 0x80000000u || heightFix > 0x80000000u) return false;
    int32_t span, end;
    if (__builtin_mul_overflow(n - 1, du, &span) || __builtin_add_overflow((int32_t)u, span, &end)) return false;
    if (__builtin_mul_overflow(n - 1, dv, &span) || __builtin_add_overflow((int32_t)v, span, &end)) return false;
    auto inside = [&](int i) {
        return u + (uint32_t)i * (uint32_t)du < widthFix && v + (uint32_t)i * (uint32_t)dv < heightFix;
    };
    int a = 0, b = n;
    while (a < b && !inside(a)) a++;
    while (b > a && !inside(b - 1)) b--;
    *first = a;
    *last = b;
    return true;
}

template <int KeyIndex>
struct FlatTriangleKernel {
    static constexpr Triangle2DKernelKey Key = DecodeTriangle2DKey(KeyIndex);
    static constexpr bool Fill = Key.Source == TriangleSourceColour;
    using Op = BlitOp<EncodeBlitKey({BlitStretched, Key.Kind, Fill ? (int)BlitSourcePlain : Key.Source, Key.Mode, Key.Blend,
                                     Key.Bright, Key.Trans, BlitFormGeneral, 0})>;
    static constexpr int SB = Op::SrcBytes, DB = Op::DstBytes;
    static constexpr bool ClearToBlack = Key.Source == BlitSourceAlpha && Key.Trans && Key.Mode == 4;
    static constexpr uint32_t AlphaMask = Key.Kind == MemImgColor16 ? 0x00FF0000u : 0xFF000000u;
    enum { Chunk = 64 };

    // What the kernel reads of the set-up, in locals that the pixel stores cannot change.
    struct Source {
        const uint8_t *Pixels;
        intptr_t Pitch;
        const uint8_t *Blend;
        intptr_t BlendPitch;
        uint32_t WidthFix, HeightFix;
        int32_t DUdx, DVdx;
    };

    static inline uint32_t Texel(const Source &t, uint32_t u, uint32_t v)
    {
        uint32_t raw = LoadPixel<SB>(t.Pixels + (intptr_t)(v >> 18) * t.Pitch + (intptr_t)(u >> 18) * SB);
        if (ClearToBlack && (raw & AlphaMask) == 0) raw = AlphaMask;  // opaque black
        return raw;
    }
    static inline uint32_t BlendValue(const Source &t, uint32_t u, uint32_t v)
    {
        return Op::Blend ? t.Blend[(intptr_t)(v >> 18) * t.BlendPitch + (u >> 18)] : 0;
    }

    // n pixels whose texels all lie inside the source.
    static void InsideSpan(const BlitConstants &k, const Source &t, uint8_t *dst, int n, uint32_t u, uint32_t v)
    {
        if (!ClearToBlack && t.DUdx == 1 << 18 && t.DVdx == 0) {
            // One texel per pixel along a source row: the row itself.
            const uint32_t tx = u >> 18, ty = v >> 18;
            const RowAccess<SB> row{t.Pixels + (intptr_t)ty * t.Pitch + (intptr_t)tx * SB,
                                    Op::Blend ? t.Blend + (intptr_t)ty * t.BlendPitch + tx : nullptr};
            DrawSpan<Op>(k, row, dst, n);
            return;
        }
        alignas(16) uint8_t texels[Chunk * SB];
        uint8_t blendValues[Chunk];
        while (n > 0) {
            const int c = n < Chunk ? n : Chunk;
            if (Op::RowCopy) {
                // Copies go straight to the destination.
                for (int i = 0; i < c; i++, u += (uint32_t)t.DUdx, v += (uint32_t)t.DVdx) {
                    const uint32_t raw = Texel(t, u, v);
                    memcpy(dst + (intptr_t)i * DB, &raw, DB);
                }
            } else {
                for (int i = 0; i < c; i++, u += (uint32_t)t.DUdx, v += (uint32_t)t.DVdx) {
                    const uint32_t raw = Texel(t, u, v);
                    memcpy(texels + i * SB, &raw, SB);
                    if (Op::Blend) blendValues[i] = (uint8_t)BlendValue(t, u, v);
                }
                DrawSpan<Op>(k, RowAccess<SB>{texels, blendValues}, dst, c);
            }
            dst += (intptr_t)c * DB;
            n -= c;
        }
    }

    // Pixel by pixel, each texel tested.
    static void TestedSpan(const BlitConstants &k, const Source &t, uint8_t *dst, int n, uint32_t u, uint32_t v)
    {
        for (int i = 0; i < n; i++, u += (uint32_t)t.DUdx, v += (uint32_t)t.DVdx) {
            if (u >= t.WidthFix || v >= t.HeightFix) continue;
            uint8_t *p = dst + (intptr_t)i * DB;
            const uint32_t d = Op::Pixel(k, Texel(t, u, v), BlendValue(t, u, v), LoadPixel<DB>(p));
            memcpy(p, &d, DB);
        }
    }

    static void Run(FlatTriangleSetup &setup)
    {
        // A copy that the pixel stores cannot reach: the walk keeps its state in registers.
        FlatTriangleSetup s = setup;
        BlitConstants k = {};
        k.Param = s.param;
        k.Key = s.source.transColor;
        k.MulP = s.parameterRow;
        k.SignedP = s.signedParameterRow;
        k.BrightRow[0] = s.brightRowRed;
        k.BrightRow[1] = s.brightRowGreen;
        k.BrightRow[2] = s.brightRowBlue;
        k.Bright = s.bright;
        k.Palette = s.source.palette;
        k.GraphAlpha = BlendGraphAlphaTable;
        uint8_t *const pixels = s.destPixels;
        const intptr_t pitch = s.destPitch;

        if constexpr (Fill) {
            uint32_t colour = s.colour;
            if (Key.Mode == 2 || Key.Mode == 3) {
                // The contribution is the same for every pixel: scaled once
                // here, then drawn at parameter 255, which scales by 1.
                typename Op::Ch ch = Op::Split(colour);
                for (uint32_t &c : ch.c) c = (uint32_t)k.MulP[c];
                colour = Op::Join(ch, 0);
                k.Param = 255;
                k.MulP = Mul255Table[255];
            }
            const ColourAccess fill{colour};
            WalkFlatTriangle(s, [&](int32_t row, int32_t xs, int32_t count) {
                DrawSpan<Op>(k, fill, pixels + (intptr_t)row * pitch + (intptr_t)xs * DB, count);
            });
        } else {
            const Source t = {s.source.pixels, s.source.pitch, s.blendPixels, s.blendPitch,
                              s.source.widthFix, s.source.heightFix, s.dUdx, s.dVdx};
            WalkFlatTriangle(s, [&](int32_t row, int32_t xs, int32_t count) {
                uint32_t u, v;
                FlatTriangleTexel(s, xs, row, &u, &v);
                uint8_t *dst = pixels + (intptr_t)row * pitch + (intptr_t)xs * DB;
                int first, last;
                if (!InsideRun(u, v, t.DUdx, t.DVdx, count, t.WidthFix, t.HeightFix, &first, &last)) {
                    TestedSpan(k, t, dst, count, u, v);
                } else if (first < last) {
                    InsideSpan(k, t, dst + (intptr_t)first * DB, last - first, u + (uint32_t)first * (uint32_t)t.DUdx,
                               v + (uint32_t)first * (uint32_t)t.DVdx);
                }
            });
        }
    }
};

template <int I>
constexpr Triangle2DKernelProc TableEntry()
{
    if constexpr (IsTriangle2DKernel(DecodeTriangle2DKey(I))) return &FlatTriangleKernel<I>::Run;
    else return nullptr;
}

template <int... Is>
struct KernelTable {
    static constexpr Triangle2DKernelProc Procs[sizeof...(Is)] = {TableEntry<Is>()...};
};

template <int... Is>
constexpr KernelTable<Is...> MakeKernelTable(std::integer_sequence<int, Is...>)
{
    return {};
}

using Table = decltype(MakeKernelTable(std::make_integer_sequence<int, Triangle2DKeySpace>()));

}  // namespace

Triangle2DKernelProc Triangle2DKernel(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= Triangle2DKeySpace) return nullptr;
    return Table::Procs[keyIndex];
}
