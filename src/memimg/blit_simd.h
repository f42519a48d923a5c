// SSE2 pieces of the blit kernels. Every helper gives, lane by lane, exactly
// the integer value the scalar rule gives; the exhaustive checks in the blit
// tests hold them to that.
#pragma once
#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#define MORVA_BLIT_SIMD 1

namespace blitsimd {

inline __m128i Splat16(uint32_t v) { return _mm_set1_epi16((short)v); }
inline __m128i Splat32(uint32_t v) { return _mm_set1_epi32((int)v); }
// Lanes whose top bit is set become all ones.
inline __m128i TopBits16(__m128i v) { return _mm_srai_epi16(v, 15); }
inline __m128i TopBits32(__m128i v) { return _mm_srai_epi32(v, 31); }
inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// floor(x / 255) for 16-bit lanes x ≤ 65025 (every product of two 8-bit values).
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, Splat16(0x8081)), 7); }
// floor(x / 63) for x ≤ 3969.
inline __m128i Div63(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, Splat16(2081)), 1); }
// trunc(y / 255) for signed 16-bit lanes.
inline __m128i SignedDiv255(__m128i y)
{
    __m128i m = TopBits16(y);
    __m128i a = _mm_sub_epi16(_mm_xor_si128(y, m), m);
    __m128i q = Div255(a);
    return _mm_sub_epi16(_mm_xor_si128(q, m), m);
}
// d + floor((s − d)·q / 65536) per 16-bit lane, s and d ≤ 255, q ≤ 65535.
// The signed high product reads q above 32767 as q − 65536, which takes
// (s − d) off the high half: it is added back for those lanes.
inline __m128i LerpHigh(__m128i d, __m128i s, __m128i q)
{
    __m128i x = _mm_sub_epi16(s, d);
    __m128i h = _mm_add_epi16(_mm_mulhi_epi16(x, q), _mm_and_si128(TopBits16(q), x));
    return _mm_add_epi16(d, h);
}
// (d·(256 − f) + s·f) >> 8 per 16-bit lane, f ≤ 256, s and d ≤ 255.
inline __m128i Lerp8(__m128i d, __m128i s, __m128i f)
{
    __m128i g = _mm_sub_epi16(Splat16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, g), _mm_mullo_epi16(s, f)), 8);
}

// 16-bit pixels: the packed add and subtract of one pixel per lane. Red's
// carry (or borrow) out of bit 15 is found from the operands' top bits.
inline __m128i PackedAdd16(__m128i s, __m128i d, bool lowBits)
{
    __m128i a = _mm_and_si128(s, Splat16(0xF7DF)), b = _mm_and_si128(d, Splat16(0xF7DF));
    __m128i t = _mm_add_epi16(a, b);
    __m128i carry = _mm_or_si128(_mm_and_si128(a, b), _mm_andnot_si128(t, _mm_or_si128(a, b)));
    __m128i c = _mm_and_si128(t, Splat16(0x0820));
    __m128i m = _mm_or_si128(_mm_sub_epi16(c, _mm_srli_epi16(c, 5)), _mm_and_si128(TopBits16(carry), Splat16(0xF800)));
    __m128i r = _mm_or_si128(t, m);
    if (lowBits) r = _mm_or_si128(r, _mm_and_si128(_mm_or_si128(s, d), Splat16(0x0820)));
    return r;
}
inline __m128i PackedSubtract16(__m128i s, __m128i d)
{
    __m128i a = _mm_or_si128(d, Splat16(0x0820)), b = _mm_and_si128(s, Splat16(0xF7DF));
    __m128i t = _mm_sub_epi16(a, b);
    __m128i borrow = _mm_or_si128(_mm_andnot_si128(a, b), _mm_andnot_si128(_mm_xor_si128(a, b), t));
    __m128i c = _mm_and_si128(t, Splat16(0x0820));
    __m128i m = _mm_or_si128(_mm_sub_epi16(c, _mm_srli_epi16(c, 5)), _mm_andnot_si128(TopBits16(borrow), Splat16(0xF800)));
    return _mm_and_si128(t, m);
}
// Two 16-bit pixels per 32-bit lane, the left one in the low half.
inline __m128i PackedAddPair16(__m128i s, __m128i d)
{
    __m128i a = _mm_and_si128(s, Splat32(0xF7DEF7DF)), b = _mm_and_si128(d, Splat32(0xF7DEF7DF));
    __m128i t = _mm_add_epi32(a, b);
    __m128i carry = _mm_or_si128(_mm_and_si128(a, b), _mm_andnot_si128(t, _mm_or_si128(a, b)));
    __m128i k = _mm_slli_epi32(_mm_srli_epi32(carry, 31), 27);
    __m128i c = _mm_and_si128(t, Splat32(0x08210820));
    __m128i m = _mm_sub_epi32(c, _mm_or_si128(_mm_srli_epi32(c, 5), k));
    return _mm_or_si128(t, m);
}
inline __m128i PackedSubtractPair16(__m128i s, __m128i d)
{
    __m128i a = _mm_or_si128(d, Splat32(0x08210820)), b = _mm_and_si128(s, Splat32(0xF7DEF7DF));
    __m128i t = _mm_sub_epi32(a, b);
    __m128i borrow = _mm_or_si128(_mm_andnot_si128(a, b), _mm_andnot_si128(_mm_xor_si128(a, b), t));
    __m128i c = _mm_and_si128(t, Splat32(0x08210820));
    __m128i m = _mm_or_si128(_mm_sub_epi32(c, _mm_srli_epi32(c, 5)), _mm_andnot_si128(TopBits32(borrow), Splat32(0xF8000000u)));
    return _mm_and_si128(t, m);
}

// 32-bit pixels: the packed add and subtract of one pixel per lane.
inline __m128i PackedAdd32(__m128i s, __m128i d, bool lowBits)
{
    __m128i t = _mm_add_epi32(_mm_and_si128(s, Splat32(0xFEFEFF)), _mm_and_si128(d, Splat32(0xFEFEFF)));
    __m128i c = _mm_and_si128(t, Splat32(0x1010100));
    __m128i r = _mm_or_si128(t, _mm_sub_epi32(c, _mm_srli_epi32(c, 8)));
    if (lowBits) r = _mm_or_si128(r, _mm_and_si128(_mm_or_si128(s, d), Splat32(0x10100)));
    return r;
}
inline __m128i PackedSubtract32(__m128i s, __m128i d)
{
    __m128i t = _mm_sub_epi32(_mm_or_si128(d, Splat32(0x1010100)), _mm_and_si128(s, Splat32(0xFEFEFEFFu)));
    __m128i c = _mm_and_si128(t, Splat32(0x1010100));
    return _mm_and_si128(t, _mm_sub_epi32(c, _mm_srli_epi32(c, 8)));
}

// RGB565 channels of 8 pixels.
struct Rgb16 {
    __m128i r, g, b;
};
inline Rgb16 Split16(__m128i v)
{
    return {_mm_srli_epi16(v, 11), _mm_and_si128(_mm_srli_epi16(v, 5), Splat16(63)), _mm_and_si128(v, Splat16(31))};
}
inline __m128i Join16(const Rgb16 &c)
{
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(c.r, 11), _mm_slli_epi16(c.g, 5)), c.b);
}

// XRGB8888 pixels as 16-bit lanes: lo holds pixels 0 and 1, hi pixels 2 and 3,
// each as blue, green, red, byte 3.
struct Wide32 {
    __m128i lo, hi;
};
inline Wide32 Widen32(__m128i v)
{
    __m128i z = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z)};
}
inline __m128i Narrow32(const Wide32 &w) { return _mm_packus_epi16(w.lo, w.hi); }
// XRGB8888 pixels: d + floor((s − d)·a / 256) per colour channel with a the
// byte 3 of each source pixel (below 255), byte 3 kept from d. One high
// product per lane: (2(s − d))·(a·128) / 65536, whose factor is 0 in lane 3.
inline __m128i LerpAlpha32(__m128i d, __m128i s)
{
    const Wide32 sw = Widen32(s), dw = Widen32(d);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto half = [&](__m128i sv, __m128i dv) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xFF), 0xFF);
        a = _mm_slli_epi16(_mm_and_si128(a, colourLanes), 7);
        __m128i x = _mm_sub_epi16(sv, dv);
        return _mm_add_epi16(dv, _mm_mulhi_epi16(_mm_add_epi16(x, x), a));
    };
    return Narrow32({half(sw.lo, dw.lo), half(sw.hi, dw.hi)});
}

// A value per pixel (in each 32-bit lane, 0..255 or wider) spread over its four channel lanes.
inline Wide32 SpreadPerPixel32(__m128i perPixel)
{
    __m128i lo = _mm_unpacklo_epi32(perPixel, perPixel), hi = _mm_unpackhi_epi32(perPixel, perPixel);
    lo = _mm_shufflelo_epi16(_mm_shufflehi_epi16(lo, 0xA0), 0xA0);  // the low half of each lane, twice
    hi = _mm_shufflelo_epi16(_mm_shufflehi_epi16(hi, 0xA0), 0xA0);
    return {lo, hi};
}

}  // namespace blitsimd
#endif
