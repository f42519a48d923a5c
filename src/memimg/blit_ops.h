// The per-pixel operations of the blit kernels and the one loop that draws a
// span with them. BlitOp<key> is the pixel rule of one kernel with every
// choice made at compile time: its Pixel() gives exactly what the plain
// reference (pixel_rules.h) gives for that combination, and its Block() gives
// the same for 4 or 8 pixels at once with SSE2. The unscaled blit, its run-code
// path and the stretched blit all draw through DrawSpan().
#pragma once
#include "memimg/blit_decision.h"
#include "memimg/blit_simd.h"
#include "memimg/memimg.h"
#include "memimg/pixel_rules.h"
#include "memimg/row_stores.h"
#include <string.h>

// What a kernel reads besides the pixels: resolved once per draw.
struct BlitConstants {
    int Param;                  // blend parameter p
    uint32_t Key;               // transparent key: a 16-bit word, a 32-bit value or a palette index
    const int32_t *MulP;        // Mul255Table row p
    const int32_t *SignedP;     // SignedMul255Table row p at j = 0
    const uint8_t (*B64)[64];   // Blend64Table plane p >> 2
    const int32_t *BrightRow[3];// Mul255Table rows of the bright's red, green, blue
    uint32_t Bright;            // 0x00RRGGBB
    const void *Palette;        // palette sources: 256 entries of the kind
    const uint8_t *GraphAlpha;  // BlendGraphAlphaTable
};

// How a kernel treats a source alpha channel.
enum BlitAlphaUse {
    BlitAlphaNone,     // no alpha channel
    BlitAlphaCopy,     // present but ignored: the colour is copied as from a plain source
    BlitAlphaTrans,    // 0 leaves the pixel, 255 draws it opaque, others weigh by a
    BlitAlphaFactor,   // always weighs by a
    BlitAlphaOpaque,   // drawn opaque whatever a (opaque runs)
};

// The run-code path draws a kernel's opaque and translucent runs with two
// operations: RunPart 1 and 2. Other families use RunPart 0.
template <int KeyIndex, int RunPart = 0>
struct BlitOp {
    static constexpr BlitKernelKey K = DecodeBlitKey(KeyIndex);
    static constexpr bool C16 = K.Kind == MemImgColor16;
    static constexpr int Src = K.Source;
    static constexpr int Mode = K.Mode;
    static constexpr bool Blend = K.Blend != 0;
    static constexpr bool Bright = K.Bright != 0;
    static constexpr int Form = K.Form;
    static constexpr bool Mmx = K.Mmx != 0;
    static constexpr int Alpha =
        Src != BlitSourceAlpha ? BlitAlphaNone
        : K.Family == BlitRunCoded ? (RunPart == 2 ? BlitAlphaFactor : BlitAlphaOpaque)
        : K.Trans ? BlitAlphaTrans
        : K.Family == BlitUnscaled && Mode == 0 && !Blend && !Bright ? BlitAlphaCopy
        : BlitAlphaFactor;
    // The key is tested by the normal and stretched kernels with transparency.
    static constexpr bool KeyTest = K.Family != BlitRunCoded && K.Trans && Src != BlitSourceAlpha;
    // Blend64Table for the 16-bit alpha blend of non-alpha sources at a white
    // bright: the unscaled normal path only.
    static constexpr bool UseBlend64 = C16 && Mode == 1 && K.Family == BlitUnscaled && !Bright && Src != BlitSourceAlpha;
    // The 16-bit special forms of the unscaled normal path take pixels in pairs.
    static constexpr bool Pairs = C16 && Form == BlitFormSpecial && K.Family == BlitUnscaled;
    static constexpr int SrcBytes = Src == BlitSourcePalette ? 1 : C16 && Src == BlitSourcePlain ? 2 : 4;
    static constexpr int DstBytes = C16 ? 2 : 4;
    // Rows copied as bytes: mode 0, white, no blend image, no key, a source of the destination's layout.
    static constexpr bool RowCopy = Mode == 0 && !Bright && !Blend && !KeyTest && SrcBytes == DstBytes &&
                                    (Alpha == BlitAlphaNone || Alpha == BlitAlphaCopy || Alpha == BlitAlphaOpaque);
    // The keyed copy: pixels other than the key are stored as they are.
    static constexpr bool KeyCopy = Mode == 0 && !Bright && !Blend && KeyTest && Src != BlitSourcePalette &&
                                    SrcBytes == DstBytes;
    // The 32-bit copy, add and subtract of an alpha source with its transparency.
    static constexpr bool Alpha32Rows = !C16 && (Mode == 0 || Mode == 2 || Mode == 3) && !Bright && !Blend &&
                                        Alpha == BlitAlphaTrans;

    // ---- One pixel -------------------------------------------------------

    struct Ch {
        uint32_t c[3];  // red, green, blue in native widths
    };
    static inline Ch Split(uint32_t v)
    {
        if (C16) return {{(v >> 11) & 31, (v >> 5) & 63, v & 31}};
        return {{(v >> 16) & 255, (v >> 8) & 255, v & 255}};
    }
    // top: where a 32-bit result's byte 3 comes from.
    static inline uint32_t Join(const Ch &ch, uint32_t top)
    {
        if (C16) return ch.c[0] << 11 | ch.c[1] << 5 | ch.c[2];
        return (top & 0xFF000000u) | ch.c[0] << 16 | ch.c[1] << 8 | ch.c[2];
    }

    static inline uint32_t PaletteEntry(const BlitConstants &k, uint32_t index)
    {
        if (C16) return ((const uint16_t *)k.Palette)[index];
        return ((const uint32_t *)k.Palette)[index];
    }

    // The mode's rule on a fetched source s (kind's layout), with the alpha a as
    // a factor when AF, and the blend value bv when the kernel has a blend image.
    template <bool AF>
    static inline uint32_t Compute(const BlitConstants &k, uint32_t s, uint32_t a, uint32_t bv, uint32_t d)
    {
        constexpr int n = (Blend ? 1 : 0) + (AF ? 1 : 0);
        // 16-bit add and subtract whose only factor is the alpha: the bright follows the alpha scaling.
        constexpr bool brightAfterAlpha = C16 && (Mode == 2 || Mode == 3) && AF && !Blend;
        uint32_t f = 1;
        if (Blend) f = k.GraphAlpha[bv];
        if (AF) f *= a;
        const uint32_t p = (uint32_t)k.Param;

        if (Mode == 2 || Mode == 3) {
            if (Form == BlitFormSpecial) {
                if (C16) return Mode == 2 ? PackedAdd16(s, d, 0) : PackedSubtract16(s, d);
                if (Mmx) return Mode == 2 ? SaturatedAdd32(s, d) : SaturatedSubtract32(s, d);
                return Mode == 2 ? PackedAdd32(s, d, 0) : PackedSubtract32(s, d);
            }
        }
        if (Mode == 1 && Form == BlitFormAverage) {
            if (C16) return ((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF);
            return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F);
        }
        if (Mode == 0 && n == 0 && !Bright) return s;

        Ch sc = Split(s);
        if (Bright && !brightAfterAlpha)
            for (int i = 0; i < 3; i++) sc.c[i] = (uint32_t)k.BrightRow[i][sc.c[i]];
        const Ch dc = Split(d);
        Ch out;

        if (Mode == 0) {
            if (n == 0) return Join(sc, d);
            const uint32_t full = 1u << (8 * n);
            for (int i = 0; i < 3; i++) out.c[i] = (dc.c[i] * (full - f) + sc.c[i] * f) >> (8 * n);
            return Join(out, d);
        }
        if (Mode == 1) {
            if (n == 0) {
                for (int i = 0; i < 3; i++) {
                    if (UseBlend64) out.c[i] = k.B64[sc.c[i]][dc.c[i]];
                    else if (C16) out.c[i] = (uint32_t)((int32_t)dc.c[i] + k.SignedP[(int32_t)sc.c[i] - (int32_t)dc.c[i]]);
                    else out.c[i] = (dc.c[i] * (256 - p) + sc.c[i] * p) >> 8;
                }
                return Join(out, d);
            }
            // (d·256^(n+1) + (s − d)·F·p) >> 8(n+1), as a sum of two non-negative terms.
            const uint32_t full = 1u << (8 * (n + 1));
            const uint32_t q = f * p;
            for (int i = 0; i < 3; i++) out.c[i] = (dc.c[i] * (full - q) + sc.c[i] * q) >> (8 * (n + 1));
            return Join(out, d);
        }
        if (Mode == 2 || Mode == 3) {
            for (int i = 0; i < 3; i++) {
                if (n == 0) {
                    out.c[i] = (uint32_t)k.MulP[sc.c[i]];
                } else if (!C16) {
                    out.c[i] = (sc.c[i] * f * p) >> (8 * (n + 1));
                } else if (brightAfterAlpha) {
                    uint32_t v = (sc.c[i] * a) >> 8;
                    if (Bright) v = (uint32_t)k.BrightRow[i][v];
                    out.c[i] = (uint32_t)k.MulP[v];
                } else {
                    out.c[i] = (uint32_t)k.MulP[(sc.c[i] * f) >> (8 * n)];
                }
            }
            uint32_t sp = Join(out, 0);
            if (C16) return Mode == 2 ? PackedAdd16(sp, d, 1) : PackedSubtract16(sp, d);
            return Mode == 2 ? PackedAdd32(sp, d, 1) : PackedSubtract32(sp, d);
        }
        // Mode 4: multiply.
        for (int i = 0; i < 3; i++) {
            const int shift = C16 ? (i == 1 ? 6 : 5) : 8;
            out.c[i] = (sc.c[i] * dc.c[i] * f) >> (shift + 8 * n);
        }
        return Join(out, d);
    }

    // raw: the source pixel as stored (a palette index for palette sources).
    static inline uint32_t Pixel(const BlitConstants &k, uint32_t raw, uint32_t bv, uint32_t d)
    {
        if (Src == BlitSourcePalette) {
            if (KeyTest && raw == k.Key) return d;
            return Compute<false>(k, PaletteEntry(k, raw), 0, bv, d);
        }
        const uint32_t s = C16 ? raw & 0xFFFF : raw;
        if (Alpha == BlitAlphaNone || Alpha == BlitAlphaCopy) {
            if (KeyTest && s == k.Key) return d;
            return Compute<false>(k, s, 0, bv, d);
        }
        const uint32_t a = C16 ? (raw >> 16) & 0xFF : raw >> 24;
        if (Alpha == BlitAlphaTrans) {
            if (a == 0) return d;
            if (a == 255) return Compute<false>(k, s, 0, bv, d);
            return Compute<true>(k, s, a, bv, d);
        }
        if (Alpha == BlitAlphaFactor) return Compute<true>(k, s, a, bv, d);
        return Compute<false>(k, s, 0, bv, d);
    }

    // Two 16-bit pixels of the special forms: as one word unless one of them is
    // transparent (then each alone, like an odd last pixel).
    static inline uint32_t Pair(const BlitConstants &k, uint32_t raw0, uint32_t raw1, uint32_t d)
    {
        const bool skip0 = KeyTest && raw0 == k.Key, skip1 = KeyTest && raw1 == k.Key;
        if (skip0 || skip1) {
            uint32_t lo = Pixel(k, raw0, 0, d & 0xFFFF), hi = Pixel(k, raw1, 0, d >> 16);
            return lo | hi << 16;
        }
        uint32_t s0 = raw0, s1 = raw1;
        if (Src == BlitSourcePalette) s0 = PaletteEntry(k, raw0), s1 = PaletteEntry(k, raw1);
        const uint32_t s = (s0 & 0xFFFF) | s1 << 16;
        return Mode == 2 ? PackedAddPair16(s, d) : PackedSubtractPair16(s, d);
    }

#ifdef MORVA_BLIT_SIMD
    // ---- A block of 16 destination bytes (8 or 4 pixels) ------------------

    // Blend images are read per pixel; every other kernel has a block form.
    static constexpr bool HasBlock = !Blend;
    static constexpr int PerBlock = C16 ? 8 : 4;

    // The source of a block: colours in the kind's layout, the per-pixel alpha
    // (16-bit lanes for 16-bit kinds, 32-bit lanes for 32-bit kinds) and the
    // lanes left as they are.
    struct Fetched {
        __m128i s, a, keep;
    };

    template <class Access>
    static inline Fetched Fetch(const BlitConstants &k, const Access &src, int x)
    {
        using namespace blitsimd;
        Fetched f;
        f.a = f.keep = _mm_setzero_si128();
        if (Src == BlitSourcePalette) {
            // Indices and entries go straight into their lanes: written to
            // memory one at a time and read back as a block, they would wait
            // there for every store to finish.
            auto index = [&](int i) { return (int)src.template Raw<1>(x + i); };
            auto entry = [&](int i) { return (int)PaletteEntry(k, (uint32_t)index(i)); };
            auto four = [](auto value, int from) {
                return _mm_setr_epi32(value(from), value(from + 1), value(from + 2), value(from + 3));
            };
            if (C16) {
                // Eight 16-bit entries: each sign-extended, so that the pack keeps it whole.
                auto word = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
                f.s = _mm_packs_epi32(word(four(entry, 0)), word(four(entry, 4)));
                if (KeyTest) f.keep = _mm_cmpeq_epi16(_mm_packs_epi32(four(index, 0), four(index, 4)), Splat16(k.Key));
            } else {
                f.s = four(entry, 0);
                if (KeyTest) f.keep = _mm_cmpeq_epi32(four(index, 0), Splat32(k.Key));
            }
            return f;
        }
        if (C16 && SrcBytes == 4) {
            // 4-byte alpha pixels: the RGB565 word and the alpha byte of 8 pixels.
            __m128i v0 = src.Load4x32(x), v1 = src.Load4x32(x + 4);
            f.s = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(v0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(v1, 16), 16));
            f.a = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v0, 16), Splat32(0xFF)),
                                  _mm_and_si128(_mm_srli_epi32(v1, 16), Splat32(0xFF)));
        } else if (C16) {
            f.s = src.Load8x16(x);
        } else {
            f.s = src.Load4x32(x);
            f.a = _mm_srli_epi32(f.s, 24);
        }
        if (KeyTest) f.keep = C16 ? _mm_cmpeq_epi16(f.s, Splat16(k.Key)) : _mm_cmpeq_epi32(f.s, Splat32(k.Key));
        return f;
    }

    // The bright of a block's source channels (16-bit: split channels).
    static inline blitsimd::Rgb16 Bright16(const BlitConstants &k, blitsimd::Rgb16 c)
    {
        using namespace blitsimd;
        c.r = Div255(_mm_mullo_epi16(c.r, Splat16(k.Bright >> 16 & 0xFF)));
        c.g = Div255(_mm_mullo_epi16(c.g, Splat16(k.Bright >> 8 & 0xFF)));
        c.b = Div255(_mm_mullo_epi16(c.b, Splat16(k.Bright & 0xFF)));
        return c;
    }
    static inline blitsimd::Wide32 Bright32(const BlitConstants &k, blitsimd::Wide32 w)
    {
        using namespace blitsimd;
        const short r = (short)(k.Bright >> 16 & 0xFF), g = (short)(k.Bright >> 8 & 0xFF), b = (short)(k.Bright & 0xFF);
        const __m128i bv = _mm_setr_epi16(b, g, r, 0, b, g, r, 0);
        return {Div255(_mm_mullo_epi16(w.lo, bv)), Div255(_mm_mullo_epi16(w.hi, bv))};
    }

    // Modes 2 and 3: the scaled source s' of a block, then the packed operation.
    // MUL[p][v] = floor(v·p / 255) = floor(v·(257·p + 1) / 65536) for v ≤ 255
    // and p ≤ 254: one high product; p = 255 is the identity.
    // Alpha: 0 no factor, 1 a factor in every lane, 2 a factor except in the
    // lanes of full (opaque pixels, scaled as without a factor).
    template <int Alpha>
    static inline __m128i Scaled16(const BlitConstants &k, __m128i s, __m128i a, __m128i full)
    {
        using namespace blitsimd;
        const bool identity = k.Param == 255;
        const __m128i pq = Splat16(257u * (uint32_t)k.Param + 1);
        Rgb16 sc = Split16(s);
        if (Alpha != 0) {
            // The alpha first, then the bright (16-bit add and subtract with an alpha factor).
            auto weigh = [&](__m128i c) {
                __m128i w = _mm_srli_epi16(_mm_mullo_epi16(c, a), 8);
                return Alpha == 2 ? Select(full, c, w) : w;
            };
            sc = {weigh(sc.r), weigh(sc.g), weigh(sc.b)};
        }
        if (Bright) sc = Bright16(k, sc);
        if (!identity) sc = {_mm_mulhi_epu16(sc.r, pq), _mm_mulhi_epu16(sc.g, pq), _mm_mulhi_epu16(sc.b, pq)};
        return Join16(sc);
    }
    // 32-bit: the alpha of each channel lane is byte 3 of its pixel.
    template <int Alpha>
    static inline __m128i Scaled32(const BlitConstants &k, __m128i s)
    {
        using namespace blitsimd;
        const bool identity = k.Param == 255;
        const __m128i p = Splat16((uint32_t)k.Param), pq = Splat16(257u * (uint32_t)k.Param + 1);
        Wide32 sw = Widen32(s);
        if (Alpha == 2 && !identity) {
            // Each pixel's factor a·p (below 65536), 255·p + (2·p + 1) when
            // opaque: made once per pixel, then spread over its channels.
            const __m128i a = _mm_srli_epi32(s, 24);
            __m128i m = _mm_mullo_epi16(a, p);
            m = _mm_add_epi32(m, _mm_and_si128(_mm_cmpeq_epi32(a, Splat32(255)), Splat32(2u * (uint32_t)k.Param + 1)));
            const Wide32 mw = SpreadPerPixel32(m);
            if (Bright) sw = Bright32(k, sw);
            sw = {_mm_mulhi_epu16(sw.lo, mw.lo), _mm_mulhi_epu16(sw.hi, mw.hi)};
            return _mm_and_si128(Narrow32(sw), Splat32(0x00FFFFFF));
        }
        Wide32 aw = {};
        if (Alpha != 0)
            aw = {_mm_shufflehi_epi16(_mm_shufflelo_epi16(sw.lo, 0xFF), 0xFF), _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw.hi, 0xFF), 0xFF)};
        if (Bright) sw = Bright32(k, sw);
        auto scale = [&](__m128i c, __m128i av) {
            if (Alpha == 0) return identity ? c : _mm_mulhi_epu16(c, pq);
            __m128i ap = _mm_mullo_epi16(av, p);  // (c·a·p) >> 16
            if (Alpha == 1) return _mm_mulhi_epu16(c, ap);
            __m128i full = _mm_cmpeq_epi16(av, Splat16(255));
            if (identity) return Select(full, c, _mm_mulhi_epu16(c, ap));
            // 255·p + (2·p + 1) in the opaque lanes: one product for both.
            return _mm_mulhi_epu16(c, _mm_add_epi16(ap, _mm_and_si128(full, Splat16(2u * (uint32_t)k.Param + 1))));
        };
        sw = {scale(sw.lo, aw.lo), scale(sw.hi, aw.hi)};
        return _mm_and_si128(Narrow32(sw), Splat32(0x00FFFFFF));
    }
    static inline __m128i AddOrSubtract(__m128i sp, __m128i d)
    {
        using namespace blitsimd;
        if constexpr (C16) return Mode == 2 ? PackedAdd16(sp, d, true) : PackedSubtract16(sp, d);
        else return Mode == 2 ? PackedAdd32(sp, d, true) : PackedSubtract32(sp, d);
    }

    // 16-bit kinds: the rule on 8 pixels, AF as in Compute; a may be 256
    // (an opaque pixel weighed as a factor of one) in modes 0 and 4.
    template <bool AF>
    static inline __m128i Compute16(const BlitConstants &k, __m128i s, __m128i a, __m128i d)
    {
        using namespace blitsimd;
        const __m128i p = Splat16((uint32_t)k.Param);
        if (Mode == 2 || Mode == 3) {
            if (Form == BlitFormSpecial) return Mode == 2 ? PackedAdd16(s, d, false) : PackedSubtract16(s, d);
            return AddOrSubtract(Scaled16<AF ? 1 : 0>(k, s, a, a), d);
        }
        if (Mode == 1 && Form == BlitFormAverage) {
            __m128i m = Splat16(0x7BEF);
            return _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(s, 1), m), _mm_and_si128(_mm_srli_epi16(d, 1), m));
        }
        if (Mode == 0 && !AF && !Bright) return s;
        Rgb16 sc = Split16(s);
        if (Bright) sc = Bright16(k, sc);
        if (Mode == 0 && !AF) return Join16(sc);
        const Rgb16 dc = Split16(d);
        Rgb16 out;
        if (Mode == 0) {
            out = {Lerp8(dc.r, sc.r, a), Lerp8(dc.g, sc.g, a), Lerp8(dc.b, sc.b, a)};
        } else if (Mode == 1) {
            if (AF) {
                __m128i q = _mm_mullo_epi16(a, p);
                out = {LerpHigh(dc.r, sc.r, q), LerpHigh(dc.g, sc.g, q), LerpHigh(dc.b, sc.b, q)};
            } else if (UseBlend64) {
                __m128i w = Splat16((uint32_t)k.Param >> 2), v = _mm_sub_epi16(Splat16(63), w);
                auto ch = [&](__m128i sv, __m128i dv) {
                    return Div63(_mm_add_epi16(_mm_mullo_epi16(sv, w), _mm_mullo_epi16(dv, v)));
                };
                out = {ch(sc.r, dc.r), ch(sc.g, dc.g), ch(sc.b, dc.b)};
            } else {
                auto ch = [&](__m128i sv, __m128i dv) {
                    return _mm_add_epi16(dv, SignedDiv255(_mm_mullo_epi16(_mm_sub_epi16(sv, dv), p)));
                };
                out = {ch(sc.r, dc.r), ch(sc.g, dc.g), ch(sc.b, dc.b)};
            }
        } else {
            // Mode 4; with a factor, >> 13 and >> 14 as high halves of products with a·8 and a·4.
            __m128i pr = _mm_mullo_epi16(sc.r, dc.r), pg = _mm_mullo_epi16(sc.g, dc.g), pb = _mm_mullo_epi16(sc.b, dc.b);
            if (AF) {
                __m128i a8 = _mm_slli_epi16(a, 3), a4 = _mm_slli_epi16(a, 2);
                out = {_mm_mulhi_epu16(pr, a8), _mm_mulhi_epu16(pg, a4), _mm_mulhi_epu16(pb, a8)};
            } else {
                out = {_mm_srli_epi16(pr, 5), _mm_srli_epi16(pg, 6), _mm_srli_epi16(pb, 5)};
            }
        }
        return Join16(out);
    }

    // 32-bit kinds: the rule on 4 pixels; a holds each pixel's alpha in its
    // lane, and may be 256 in modes 0, 1 and 4.
    template <bool AF>
    static inline __m128i Compute32(const BlitConstants &k, __m128i s, __m128i a, __m128i d)
    {
        using namespace blitsimd;
        const __m128i top = Splat32(0xFF000000u), low = Splat32(0x00FFFFFF);
        if (Mode == 2 || Mode == 3) {
            if (Form == BlitFormSpecial) {
                if (Mmx) return Mode == 2 ? _mm_adds_epu8(s, d) : _mm_subs_epu8(d, s);
                return Mode == 2 ? PackedAdd32(s, d, false) : PackedSubtract32(s, d);
            }
            return AddOrSubtract(Scaled32<AF ? 1 : 0>(k, s), d);
        }
        if (Mode == 1 && Form == BlitFormAverage) {
            __m128i m = Splat32(0x7F7F7F);
            return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(s, 1), m), _mm_and_si128(_mm_srli_epi32(d, 1), m));
        }
        if (Mode == 0 && !AF && !Bright) return s;
        Wide32 sw = Widen32(s);
        if (Bright) sw = Bright32(k, sw);
        const __m128i keepTop = _mm_and_si128(d, top);
        if (Mode == 0 && !AF) return _mm_or_si128(_mm_and_si128(Narrow32(sw), low), keepTop);
        const Wide32 dw = Widen32(d);
        const __m128i p = Splat16((uint32_t)k.Param);
        Wide32 aw = {};
        if (AF) aw = SpreadPerPixel32(a);
        Wide32 out;
        if (Mode == 0) {
            out = {Lerp8(dw.lo, sw.lo, aw.lo), Lerp8(dw.hi, sw.hi, aw.hi)};
        } else if (Mode == 1) {
            if (AF) out = {LerpHigh(dw.lo, sw.lo, _mm_mullo_epi16(aw.lo, p)), LerpHigh(dw.hi, sw.hi, _mm_mullo_epi16(aw.hi, p))};
            else out = {Lerp8(dw.lo, sw.lo, p), Lerp8(dw.hi, sw.hi, p)};
        } else {
            __m128i plo = _mm_mullo_epi16(sw.lo, dw.lo), phi = _mm_mullo_epi16(sw.hi, dw.hi);
            if (AF) out = {_mm_mulhi_epu16(plo, aw.lo), _mm_mulhi_epu16(phi, aw.hi)};
            else out = {_mm_srli_epi16(plo, 8), _mm_srli_epi16(phi, 8)};
        }
        return _mm_or_si128(_mm_and_si128(Narrow32(out), low), keepTop);
    }

    template <bool AF>
    static inline __m128i ComputeBlock(const BlitConstants &k, __m128i s, __m128i a, __m128i d)
    {
        if constexpr (C16) return Compute16<AF>(k, s, a, d);
        else return Compute32<AF>(k, s, a, d);
    }

    // Where an opaque pixel's rule equals the factor rule with a = 256, one
    // computation serves both: (d·(256 − a) + s·a) >> 8 in mode 0, the 32-bit
    // alpha blend (p·256 / 65536 = p / 256) and the multiply.
    static constexpr bool OpaqueAsFactor = Mode == 0 || Mode == 4 || (Mode == 1 && !C16);

    template <class Access>
    static inline __m128i Block(const BlitConstants &k, const Access &src, int x, __m128i d)
    {
        return BlockOf(k, Fetch(k, src, x), d);
    }

    // The block's result from its fetched source.
    static inline __m128i BlockOf(const BlitConstants &k, const Fetched &f, __m128i d)
    {
        using namespace blitsimd;
        if (Pairs) {
            __m128i r = Mode == 2 ? PackedAddPair16(f.s, d) : PackedSubtractPair16(f.s, d);
            if (KeyTest) {
                // A pair with a transparent pixel: each pixel alone.
                __m128i pairOk = _mm_cmpeq_epi32(f.keep, _mm_setzero_si128());
                __m128i single = Compute16<false>(k, f.s, f.a, d);
                r = Select(pairOk, r, Select(f.keep, d, single));
            }
            return r;
        }
        if (Alpha == BlitAlphaTrans) {
            const __m128i full = C16 ? _mm_cmpeq_epi16(f.a, Splat16(255)) : _mm_cmpeq_epi32(f.a, Splat32(255));
            const __m128i none = C16 ? _mm_cmpeq_epi16(f.a, _mm_setzero_si128()) : _mm_cmpeq_epi32(f.a, _mm_setzero_si128());
            const int noneBits = _mm_movemask_epi8(none);
            if (noneBits == 0xFFFF) return d;
            if (_mm_movemask_epi8(full) == 0xFFFF) return ComputeBlock<false>(k, f.s, f.a, d);
            return Translucent(k, f, full, none, noneBits, d);
        }
        __m128i r = ComputeBlock<Alpha == BlitAlphaFactor>(k, f.s, f.a, d);
        if (KeyTest) r = Select(f.keep, d, r);
        return r;
    }
    // An alpha-source block with both transparent or opaque pixels and others
    // (full and none mark them; noneBits is none's byte mask).
    static inline __m128i Translucent(const BlitConstants &k, const Fetched &f, __m128i full, __m128i none, int noneBits,
                                      __m128i d)
    {
        using namespace blitsimd;
        __m128i r;
        if constexpr (!C16 && Mode == 0 && !Bright) {
            // Opaque pixels are the source with its byte 3; the others,
            // transparent ones included, d + floor((s − d)·a / 256).
            return Select(full, f.s, LerpAlpha32(d, f.s));
        } else if constexpr (OpaqueAsFactor) {
            r = ComputeBlock<true>(k, f.s, C16 ? _mm_sub_epi16(f.a, full) : _mm_sub_epi32(f.a, full), d);
        } else if constexpr (Mode == 2 || Mode == 3) {
            r = AddOrSubtract(C16 ? Scaled16<2>(k, f.s, f.a, full) : Scaled32<2>(k, f.s), d);
        } else {
            r = Select(full, ComputeBlock<false>(k, f.s, f.a, d), ComputeBlock<true>(k, f.s, f.a, d));
        }
        return noneBits ? Select(none, d, r) : r;
    }

    // One block at p, loaded and stored here. With an alpha channel that
    // decides per pixel, a block wholly transparent leaves the destination
    // unread and unwritten, and a wholly opaque block of the plain copy is
    // the source as it stands, stored without reading the destination.
    template <class Access>
    static inline void DrawBlock(const BlitConstants &k, const Access &src, int x, __m128i *p)
    {
        using namespace blitsimd;
        if constexpr (Alpha == BlitAlphaTrans) {
            const Fetched f = Fetch(k, src, x);
            const __m128i none = C16 ? _mm_cmpeq_epi16(f.a, _mm_setzero_si128()) : _mm_cmpeq_epi32(f.a, _mm_setzero_si128());
            const int noneBits = _mm_movemask_epi8(none);
            if (noneBits == 0xFFFF) return;
            const __m128i full = C16 ? _mm_cmpeq_epi16(f.a, Splat16(255)) : _mm_cmpeq_epi32(f.a, Splat32(255));
            if (_mm_movemask_epi8(full) == 0xFFFF) {
                _mm_storeu_si128(p, Mode == 0 && !Bright ? f.s : ComputeBlock<false>(k, f.s, f.a, _mm_loadu_si128(p)));
                return;
            }
            _mm_storeu_si128(p, Translucent(k, f, full, none, noneBits, _mm_loadu_si128(p)));
        } else if constexpr (KeyTest && Form == BlitFormGeneral) {
            // A block of key pixels only would leave the destination as it is:
            // skipped, where the rule costs more than the test (the average
            // and the packed forms cost less). A plain copy without a key
            // pixel is the source, stored without reading the destination.
            const Fetched f = Fetch(k, src, x);
            const int keyBits = _mm_movemask_epi8(f.keep);
            if (keyBits == 0xFFFF) return;
            if (Mode == 0 && !Bright && Alpha == BlitAlphaNone && keyBits == 0) {
                _mm_storeu_si128(p, f.s);
                return;
            }
            _mm_storeu_si128(p, BlockOf(k, f, _mm_loadu_si128(p)));
        } else {
            _mm_storeu_si128(p, Block(k, src, x, _mm_loadu_si128(p)));
        }
    }
#else
    static constexpr bool HasBlock = false;
    static constexpr int PerBlock = 1;
#endif
};

// ---- Source access --------------------------------------------------------

inline uint32_t LoadPixelBytes1(const uint8_t *p) { return *p; }
inline uint32_t LoadPixelBytes2(const uint8_t *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
inline uint32_t LoadPixelBytes4(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
template <int Bytes>
inline uint32_t LoadPixel(const uint8_t *p)
{
    return Bytes == 1 ? LoadPixelBytes1(p) : Bytes == 2 ? LoadPixelBytes2(p) : LoadPixelBytes4(p);
}

// A row read from left to right: source pixels of SrcBytes each and one blend
// byte per pixel.
template <int SrcBytes>
struct RowAccess {
    static constexpr bool Contiguous = true;
    const uint8_t *Src;
    const uint8_t *BlendRow;
    template <int Bytes>
    uint32_t Raw(int i) const { return LoadPixel<Bytes>(Src + (intptr_t)i * Bytes); }
    uint32_t BlendValue(int i) const { return BlendRow[i]; }
    const uint8_t *Ptr(int i) const { return Src + (intptr_t)i * SrcBytes; }
#ifdef MORVA_BLIT_SIMD
    __m128i Load4x32(int i) const { return _mm_loadu_si128((const __m128i *)(Src + (intptr_t)i * 4)); }
    __m128i Load8x16(int i) const { return _mm_loadu_si128((const __m128i *)(Src + (intptr_t)i * 2)); }
#endif
};

// A row sampled through a column table: destination pixel i shows source
// column Columns[i] (and blend column Columns[i]).
template <int SrcBytes>
struct SampledAccess {
    static constexpr bool Contiguous = false;
    const uint8_t *Src;       // the source row's column 0
    const uint8_t *BlendRow;  // the blend row's column 0
    const int32_t *Columns;
    template <int Bytes>
    uint32_t Raw(int i) const { return LoadPixel<Bytes>(Src + (intptr_t)Columns[i] * Bytes); }
    uint32_t BlendValue(int i) const { return BlendRow[Columns[i]]; }
    const uint8_t *Ptr(int i) const { return Src + (intptr_t)Columns[i] * SrcBytes; }
#ifdef MORVA_BLIT_SIMD
    __m128i Load4x32(int i) const
    {
        return _mm_setr_epi32((int)Raw<4>(i), (int)Raw<4>(i + 1), (int)Raw<4>(i + 2), (int)Raw<4>(i + 3));
    }
    __m128i Load8x16(int i) const
    {
        return _mm_setr_epi16((short)Raw<2>(i), (short)Raw<2>(i + 1), (short)Raw<2>(i + 2), (short)Raw<2>(i + 3),
                              (short)Raw<2>(i + 4), (short)Raw<2>(i + 5), (short)Raw<2>(i + 6), (short)Raw<2>(i + 7));
    }
#endif
};

// ---- The span loop ----------------------------------------------------------

// k should be the kernel's local copy of the job's constants: the stores to
// dst cannot change it, so its values and the vectors made from them stay in
// registers through every span of the draw.
template <class Op, class Access>
inline void DrawSpan(const BlitConstants &k, const Access &src, uint8_t *dst, int count)
{
    if (Op::RowCopy) {
        if (Access::Contiguous) {
            CopyRowBytes(dst, src.Ptr(0), (size_t)count * Op::DstBytes);
        } else {
            int x = 0;
#ifdef MORVA_BLIT_SIMD
            // Gathered pixels leave in 16-byte stores.
            if (Op::DstBytes == 4)
                for (; x + 4 <= count; x += 4) _mm_storeu_si128((__m128i *)(dst + (intptr_t)x * 4), src.Load4x32(x));
            else
                for (; x + 8 <= count; x += 8) _mm_storeu_si128((__m128i *)(dst + (intptr_t)x * 2), src.Load8x16(x));
#endif
            for (; x < count; x++) {
                const uint32_t v = src.template Raw<Op::SrcBytes>(x);
                memcpy(dst + (intptr_t)x * Op::DstBytes, &v, Op::DstBytes);
            }
        }
        return;
    }
    int x = 0;
#ifdef MORVA_BLIT_SIMD
    if (Op::HasBlock) {
        for (; x + Op::PerBlock <= count; x += Op::PerBlock) Op::DrawBlock(k, src, x, (__m128i *)(dst + (intptr_t)x * Op::DstBytes));
    }
#endif
    if (Op::Pairs) {
        for (; x + 2 <= count; x += 2) {
            uint8_t *p = dst + (intptr_t)x * 2;
            uint32_t d = LoadPixelBytes4(p);
            d = Op::Pair(k, src.template Raw<Op::SrcBytes>(x), src.template Raw<Op::SrcBytes>(x + 1), d);
            memcpy(p, &d, 4);
        }
    }
    for (; x < count; x++) {
        uint8_t *p = dst + (intptr_t)x * Op::DstBytes;
        uint32_t d = LoadPixel<Op::DstBytes>(p);
        d = Op::Pixel(k, src.template Raw<Op::SrcBytes>(x), Op::Blend ? src.BlendValue(x) : 0, d);
        if (Op::C16) {
            uint16_t w = (uint16_t)d;
            memcpy(p, &w, 2);
        } else {
            memcpy(p, &d, 4);
        }
    }
}
