// The exact format pairs of the conversion blit: straight loops with the
// masks and shifts wired in, for the pairs that images, surfaces and screens
// meet most. Each pair is one small op (a pixel rule, and where it pays a
// block rule for SSE2 or MMX that gives the same pixels) run by one loop
// template; the table below lists them in the order they are tried.
#include "core/kernel_settings.h"
#include "image/convert_internal.h"
#include "image/pixel_access.h"
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#define MORVA_CONVERT_SIMD 1
#endif

namespace {

enum NamedFormat {
    FmtOther,
    FmtPal8,
    FmtRGB565,
    FmtRGB555,
    FmtARGB1555,
    FmtRGB888,
    FmtXRGB8888,
    FmtARGB8888,
    FmtAny32RGB,  // destination only: 32 bits with the 8-8-8 colour masks, any alpha
};

int IsFormat(const PixelFormat &f, int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return f.ColorBitDepth == depth && f.RM == r && f.GM == g && f.BM == b && f.AM == a;
}

int Matches(const PixelFormat &f, int named)
{
    switch (named) {
    case FmtPal8: return f.ColorBitDepth == 8;
    case FmtRGB565: return IsFormat(f, 16, 0xF800, 0x07E0, 0x001F, 0);
    case FmtRGB555: return IsFormat(f, 16, 0x7C00, 0x03E0, 0x001F, 0);
    case FmtARGB1555: return IsFormat(f, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    case FmtRGB888: return IsFormat(f, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    case FmtXRGB8888: return IsFormat(f, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    case FmtARGB8888: return IsFormat(f, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    case FmtAny32RGB: return f.ColorBitDepth == 32 && f.RM == 0xFF0000 && f.GM == 0xFF00 && f.BM == 0xFF && !MasksOverlap(f);
    default: return 0;
    }
}

// The key colour 0x00RRGGBB cut to 5-5-5.
uint32_t Key555(uint32_t key) { return (key >> 9 & 0x7C00) | (key >> 6 & 0x03E0) | (key >> 3 & 0x001F); }

// ---- ops over 8-bit palette sources: one value per palette entry ----------
// The entry as alpha << 24 | red << 16 | green << 8 | blue.
uint32_t EntryValue(const PaletteColor &c)
{
    return (uint32_t)c.Alpha << 24 | (uint32_t)c.Red << 16 | (uint32_t)c.Green << 8 | c.Blue;
}

struct Pal8To565 {
    enum { DstBytes = 2 };
    static uint32_t Entry(uint32_t v, uint32_t) { return (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x1F); }
};
struct Pal8To555 {
    enum { DstBytes = 2 };
    static uint32_t Entry(uint32_t v, uint32_t)
    {
        return 0x8000 | (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x1F);
    }
};
struct Pal8ToXRGB8888 {
    enum { DstBytes = 4 };
    static uint32_t Entry(uint32_t v, uint32_t) { return v | 0xFF000000; }
};
struct Pal8ToARGB1555Key {
    enum { DstBytes = 2 };
    static uint32_t Entry(uint32_t v, uint32_t key)
    {
        if (v != key) v |= 1u << 24;
        return (v >> 9 & 0xFC00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x1F);
    }
};
struct Pal8ToARGB8888Key {
    enum { DstBytes = 4 };
    static uint32_t Entry(uint32_t v, uint32_t key) { return v != key ? v | 0xFF000000 : v; }
};

// Every index through a table of the 256 converted entries.
template <class Op>
void ConvertPaletteRows(const ConvertJob &j)
{
    uint32_t table[256];
    for (int i = 0; i < 256; i++) table[i] = Op::Entry(EntryValue(j.SrcF.Palette[i]), j.Key);
    const uint8_t *src = j.Src;
    uint8_t *dst = j.Dst;
    for (int y = 0; y < j.Height; y++, src += j.SrcPitch, dst += j.DstPitch) {
        uint8_t *d = dst;
        int x = 0;
        // Eight indices per iteration; with SSE2 four 32-bit results go out
        // in one store.
#ifdef MORVA_CONVERT_SIMD
        if (Op::DstBytes == 4 && Kernels.SimdLevel) {
            for (; x + 8 <= j.Width; x += 8, d += 32) {
                uint32_t lo = LoadPixel32(src + x), hi = LoadPixel32(src + x + 4);
                __m128i p0 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)table[lo & 0xFF]),
                                                _mm_cvtsi32_si128((int)table[lo >> 8 & 0xFF]));
                __m128i p1 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)table[lo >> 16 & 0xFF]),
                                                _mm_cvtsi32_si128((int)table[lo >> 24]));
                __m128i p2 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)table[hi & 0xFF]),
                                                _mm_cvtsi32_si128((int)table[hi >> 8 & 0xFF]));
                __m128i p3 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)table[hi >> 16 & 0xFF]),
                                                _mm_cvtsi32_si128((int)table[hi >> 24]));
                _mm_storeu_si128((__m128i *)d, _mm_unpacklo_epi64(p0, p1));
                _mm_storeu_si128((__m128i *)(d + 16), _mm_unpacklo_epi64(p2, p3));
            }
        }
#endif
        for (; x + 4 <= j.Width; x += 4, d += 4 * Op::DstBytes) {
            uint32_t four = LoadPixel32(src + x);
            uint32_t a = table[four & 0xFF], b = table[four >> 8 & 0xFF];
            uint32_t c = table[four >> 16 & 0xFF], e = table[four >> 24];
            if (Op::DstBytes == 4) {
                StorePixel32(d, a);
                StorePixel32(d + 4, b);
                StorePixel32(d + 8, c);
                StorePixel32(d + 12, e);
            } else {
                StorePixel32(d, a | b << 16);
                StorePixel32(d + 4, c | e << 16);
            }
        }
        for (; x < j.Width; x++, d += Op::DstBytes) StorePixel(d, Op::DstBytes, table[src[x]]);
    }
}

// ---- ops over pixel values -------------------------------------------------
// Pixel(v) gives the destination value of one source value; Wide(src, dst, n)
// converts as many leading pixels as its block forms can and says how many.
struct NoWide {
    int Wide(const uint8_t *, uint8_t *, int) const { return 0; }
};

struct Rgb888To565 : NoWide {
    enum { SrcBytes = 3, DstBytes = 2 };
    explicit Rgb888To565(const ConvertJob &) {}
    uint32_t Pixel(uint32_t v) const { return (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x1F); }
};
struct Rgb888To555 : NoWide {
    enum { SrcBytes = 3, DstBytes = 2 };
    explicit Rgb888To555(const ConvertJob &) {}
    uint32_t Pixel(uint32_t v) const { return 0x8000 | (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x1F); }
};
struct Rgb888ToARGB1555Key : NoWide {
    enum { SrcBytes = 3, DstBytes = 2 };
    uint32_t key;
    explicit Rgb888ToARGB1555Key(const ConvertJob &j) : key(Key555(j.Key)) {}
    uint32_t Pixel(uint32_t v) const
    {
        uint32_t c = Key555(v);
        return c != key ? c | 0x8000 : c;
    }
};
struct Rgb888ToARGB8888Key : NoWide {
    enum { SrcBytes = 3, DstBytes = 4 };
    uint32_t key;
    explicit Rgb888ToARGB8888Key(const ConvertJob &j) : key(j.Key) {}
    uint32_t Pixel(uint32_t v) const { return v != key ? v | 0xFF000000 : v; }
};

// RGB888 to 32 bits: sixteen pixels from three 16-byte loads with SSE2, else
// four from three 32-bit loads.
struct Rgb888To32 {
    enum { SrcBytes = 3, DstBytes = 4 };
    int simd;
    explicit Rgb888To32(const ConvertJob &) : simd(Kernels.SimdLevel) {}
    uint32_t Pixel(uint32_t v) const { return v | 0xFF000000; }
#ifdef MORVA_CONVERT_SIMD
    // Four 3-byte pixels in the low 12 bytes spread over four 32-bit lanes:
    // lane i takes bytes 3i to 3i + 2, which a left shift by i bytes brings there.
    static __m128i Spread(__m128i g)
    {
        const __m128i lane0 = _mm_set_epi32(0, 0, 0, 0xFFFFFF), lane1 = _mm_set_epi32(0, 0, 0xFFFFFF, 0);
        const __m128i lane2 = _mm_set_epi32(0, 0xFFFFFF, 0, 0), lane3 = _mm_set_epi32(0xFFFFFF, 0, 0, 0);
        const __m128i alpha = _mm_set1_epi32((int)0xFF000000);
        __m128i v = _mm_or_si128(_mm_and_si128(g, lane0), _mm_and_si128(_mm_slli_si128(g, 1), lane1));
        v = _mm_or_si128(v, _mm_and_si128(_mm_slli_si128(g, 2), lane2));
        v = _mm_or_si128(v, _mm_and_si128(_mm_slli_si128(g, 3), lane3));
        return _mm_or_si128(v, alpha);
    }
#endif
    int Wide(const uint8_t *s, uint8_t *d, int n) const
    {
        int x = 0;
#ifdef MORVA_CONVERT_SIMD
        if (simd) {
            for (; x + 16 <= n; x += 16, s += 48, d += 64) {
                _mm_prefetch((const char *)((uintptr_t)s + 768), _MM_HINT_T0);
                _mm_prefetch((const char *)((uintptr_t)d + 1024), _MM_HINT_T0);
                __m128i a = _mm_loadu_si128((const __m128i *)s), b = _mm_loadu_si128((const __m128i *)(s + 16));
                __m128i c = _mm_loadu_si128((const __m128i *)(s + 32));
                _mm_storeu_si128((__m128i *)d, Spread(a));
                _mm_storeu_si128((__m128i *)(d + 16), Spread(_mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(b, 4))));
                _mm_storeu_si128((__m128i *)(d + 32), Spread(_mm_or_si128(_mm_srli_si128(b, 8), _mm_slli_si128(c, 8))));
                _mm_storeu_si128((__m128i *)(d + 48), Spread(_mm_srli_si128(c, 4)));
            }
        }
#endif
        for (; x + 4 <= n; x += 4, s += 12, d += 16) {
            uint32_t a = LoadPixel32(s), b = LoadPixel32(s + 4), c = LoadPixel32(s + 8);
            StorePixel32(d, a | 0xFF000000);
            StorePixel32(d + 4, a >> 24 | b << 8 | 0xFF000000);
            StorePixel32(d + 8, b >> 16 | c << 16 | 0xFF000000);
            StorePixel32(d + 12, c >> 8 | 0xFF000000);
        }
        return x;
    }
};

struct XRGB8888To565 {
    enum { SrcBytes = 4, DstBytes = 2 };
    int simd;
    explicit XRGB8888To565(const ConvertJob &) : simd(Kernels.SimdLevel) {}
    uint32_t Pixel(uint32_t v) const { return (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x1F); }
    int Wide(const uint8_t *s, uint8_t *d, int n) const
    {
        int x = 0;
#ifdef MORVA_CONVERT_SIMD
        if (!simd) return 0;
        if (simd >= 2) {
            x = Convert8888To565Avx2(s, d, n);
            s += 4 * x;
            d += 2 * x;
        }
        // Red and blue cut to 5 bits in one multiply-add: blue × 4 + red ×
        // 8192 puts them (with green, cut in place) at bits 5 to 20; the sum
        // moved up to the top half and arithmetically back is the 565 word,
        // sign-extended so that the signed pack keeps it.
        const __m128i redBlue = _mm_set1_epi32(0x00F800F8), green = _mm_set1_epi32(0xFC00);
        const __m128i scale = _mm_set1_epi32(8192 << 16 | 4);
        for (; x + 8 <= n; x += 8, s += 32, d += 16) {
            __m128i a = _mm_loadu_si128((const __m128i *)s), b = _mm_loadu_si128((const __m128i *)(s + 16));
            __m128i ra = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(a, redBlue), scale), _mm_and_si128(a, green));
            __m128i rb = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(b, redBlue), scale), _mm_and_si128(b, green));
            ra = _mm_srai_epi32(_mm_slli_epi32(ra, 11), 16);
            rb = _mm_srai_epi32(_mm_slli_epi32(rb, 11), 16);
            _mm_storeu_si128((__m128i *)d, _mm_packs_epi32(ra, rb));
        }
#endif
        return x;
    }
};

struct Rgb565ToARGB1555Key : NoWide {
    enum { SrcBytes = 2, DstBytes = 2 };
    uint32_t key;
    explicit Rgb565ToARGB1555Key(const ConvertJob &j) : key(Key555(j.Key)) {}
    uint32_t Pixel(uint32_t v) const
    {
        uint32_t c = (v & 0xFFC0) >> 1 | (v & 0x1F);
        return c != key ? c | 0x8000 : c;
    }
};

// 565 to 8-8-8 with the low bits of each channel zero.
inline uint32_t Widen565(uint32_t v) { return (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x1F) << 3; }

struct Rgb565To888 : NoWide {
    enum { SrcBytes = 2, DstBytes = 3 };
    explicit Rgb565To888(const ConvertJob &) {}
    uint32_t Pixel(uint32_t v) const { return Widen565(v); }
};

// The top byte stays 0.
struct Rgb565ToXRGB8888 {
    enum { SrcBytes = 2, DstBytes = 4 };
    int simd;
    explicit Rgb565ToXRGB8888(const ConvertJob &) : simd(Kernels.SimdLevel) {}
    uint32_t Pixel(uint32_t v) const { return Widen565(v); }
    int Wide(const uint8_t *s, uint8_t *d, int n) const
    {
        int x = 0;
#ifdef MORVA_CONVERT_SIMD
        if (!simd) return 0;
        const __m128i zero = _mm_setzero_si128();
        const __m128i red = _mm_set1_epi32(0xF800), green = _mm_set1_epi32(0x07E0), blue = _mm_set1_epi32(0x1F);
        for (; x + 8 <= n; x += 8, s += 16, d += 32) {
            __m128i v = _mm_loadu_si128((const __m128i *)s);
            __m128i lo = _mm_unpacklo_epi16(v, zero), hi = _mm_unpackhi_epi16(v, zero);
            lo = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(lo, red), 8),
                                           _mm_slli_epi32(_mm_and_si128(lo, green), 5)),
                              _mm_slli_epi32(_mm_and_si128(lo, blue), 3));
            hi = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(hi, red), 8),
                                           _mm_slli_epi32(_mm_and_si128(hi, green), 5)),
                              _mm_slli_epi32(_mm_and_si128(hi, blue), 3));
            _mm_storeu_si128((__m128i *)d, lo);
            _mm_storeu_si128((__m128i *)(d + 16), hi);
        }
#endif
        return x;
    }
};

// The 16-bit pairs: eight pixels with SSE2, else four with MMX, else two per
// 32-bit word; the rest one by one.
template <class Rule>
struct Rgb16To16 {
    enum { SrcBytes = 2, DstBytes = 2 };
    int simd, mmx;
    explicit Rgb16To16(const ConvertJob &) : simd(Kernels.SimdLevel), mmx(Kernels.Mmx) {}
    uint32_t Pixel(uint32_t v) const { return Rule::Word(v); }
    int Wide(const uint8_t *s, uint8_t *d, int n) const
    {
        int x = 0;
#ifdef MORVA_CONVERT_SIMD
        if (simd) {
            for (; x + 8 <= n; x += 8) {
                __m128i v = _mm_loadu_si128((const __m128i *)(s + 2 * x));
                _mm_storeu_si128((__m128i *)(d + 2 * x), Rule::Block(v));
            }
            return x;
        }
#endif
        if (mmx) return Rule::Mmx(s, d, n);
        for (; x + 2 <= n; x += 2) StorePixel32(d + 2 * x, Rule::Word(LoadPixel32(s + 2 * x)));
        return x;
    }
};

// RGB565 to RGB555: green loses its lowest bit, the top bit stays clear.
struct Rule565To555 {
    static uint32_t Word(uint32_t v) { return (v & 0xFFC0FFC0) >> 1 | (v & 0x001F001F); }
#ifdef MORVA_CONVERT_SIMD
    static __m128i Block(__m128i v)
    {
        return _mm_or_si128(_mm_srli_epi16(_mm_and_si128(v, _mm_set1_epi16((short)0xFFC0)), 1),
                            _mm_and_si128(v, _mm_set1_epi16(0x1F)));
    }
#endif
    static int Mmx(const uint8_t *s, uint8_t *d, int n) { return Convert565To555Mmx(s, d, n); }
};

// RGB555 to RGB565: green's new lowest bit repeats its old lowest bit.
struct Rule555To565 {
    static uint32_t Word(uint32_t v) { return (v & 0x7FE07FE0) << 1 | (v & 0x003F003F); }
#ifdef MORVA_CONVERT_SIMD
    static __m128i Block(__m128i v)
    {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x7FE0)), 1),
                            _mm_and_si128(v, _mm_set1_epi16(0x3F)));
    }
#endif
    static int Mmx(const uint8_t *s, uint8_t *d, int n) { return Convert555To565Mmx(s, d, n); }
};

template <class Op>
void ConvertPixelRows(const ConvertJob &j)
{
    Op op(j);
    const uint8_t *src = j.Src;
    uint8_t *dst = j.Dst;
    for (int y = 0; y < j.Height; y++, src += j.SrcPitch, dst += j.DstPitch) {
        int x = op.Wide(src, dst, j.Width);
        const uint8_t *s = src + (intptr_t)x * Op::SrcBytes;
        uint8_t *d = dst + (intptr_t)x * Op::DstBytes;
        for (; x < j.Width; x++, s += Op::SrcBytes, d += Op::DstBytes)
            StorePixel(d, Op::DstBytes, op.Pixel(LoadPixel(s, Op::SrcBytes)));
    }
}

typedef void (*PairProc)(const ConvertJob &j);

struct FormatPair {
    int Src, Dst;
    int Keyed;  // 1: key-to-alpha on, 0: off
    PairProc Proc;
};

const FormatPair Pairs[] = {
    {FmtPal8, FmtRGB565, 0, ConvertPaletteRows<Pal8To565>},
    {FmtPal8, FmtRGB555, 0, ConvertPaletteRows<Pal8To555>},
    {FmtPal8, FmtXRGB8888, 0, ConvertPaletteRows<Pal8ToXRGB8888>},
    {FmtPal8, FmtARGB1555, 1, ConvertPaletteRows<Pal8ToARGB1555Key>},
    {FmtPal8, FmtARGB8888, 1, ConvertPaletteRows<Pal8ToARGB8888Key>},
    {FmtRGB888, FmtRGB565, 0, ConvertPixelRows<Rgb888To565>},
    {FmtRGB888, FmtRGB555, 0, ConvertPixelRows<Rgb888To555>},
    {FmtRGB888, FmtAny32RGB, 0, ConvertPixelRows<Rgb888To32>},
    {FmtRGB888, FmtARGB1555, 1, ConvertPixelRows<Rgb888ToARGB1555Key>},
    {FmtRGB888, FmtARGB8888, 1, ConvertPixelRows<Rgb888ToARGB8888Key>},
    {FmtXRGB8888, FmtRGB565, 0, ConvertPixelRows<XRGB8888To565>},
    {FmtRGB565, FmtARGB1555, 1, ConvertPixelRows<Rgb565ToARGB1555Key>},
    {FmtRGB565, FmtRGB888, 0, ConvertPixelRows<Rgb565To888>},
    {FmtRGB565, FmtXRGB8888, 0, ConvertPixelRows<Rgb565ToXRGB8888>},
    {FmtRGB565, FmtRGB555, 0, ConvertPixelRows<Rgb16To16<Rule565To555>>},
    {FmtRGB555, FmtRGB565, 0, ConvertPixelRows<Rgb16To16<Rule555To565>>},
};

}  // namespace

int ConvertFormatPair(const ConvertJob &j)
{
    if (j.Dither != ConvertDitherNone || j.ZeroColor || j.AlphaFromRed || j.Mirror || j.Alpha) return -1;
    for (const FormatPair &p : Pairs) {
        if (p.Keyed != j.KeyToAlpha) continue;
        if (Matches(j.SrcF, p.Src) && Matches(j.DstF, p.Dst)) {
            p.Proc(j);
            return 0;
        }
    }
    return -1;
}
