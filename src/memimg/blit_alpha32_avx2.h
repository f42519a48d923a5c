// The AVX2 blit rows' rule for a 32-bit alpha source (modes 0, 2 and 3 at
// parameter p, white bright, no blend image) on one group of eight pixels:
// shared by the blit's rows and by loops that make their source pixels on the
// way, so that both give the same bytes.
#pragma once
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

// Functions compiled for AVX2, called only where the processor has it.
#define MORVA_AVX2 __attribute__((target("avx2")))

namespace alpha32avx2 {

// The SSE2 kernel's blend (LerpAlpha32) on the channels of 4 pixels as 16-bit
// lanes: one high product per channel, (2(s − d))·(a·128) / 65536, with a
// factor of 0 in byte 3's lane.
MORVA_AVX2 inline __m256i LerpAlphaHalf(__m256i s, __m256i d)
{
    const __m256i colourLanes = _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    __m256i f = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    f = _mm256_slli_epi16(_mm256_and_si256(f, colourLanes), 7);
    const __m256i diff = _mm256_sub_epi16(s, d);
    return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_add_epi16(diff, diff), f));
}

// A value per pixel (the low half of each 32-bit lane) over its four channel lanes.
MORVA_AVX2 inline void SpreadPerPixel(__m256i perPixel, __m256i *lo, __m256i *hi)
{
    *lo = _mm256_shufflelo_epi16(_mm256_shufflehi_epi16(_mm256_unpacklo_epi32(perPixel, perPixel), 0xA0), 0xA0);
    *hi = _mm256_shufflelo_epi16(_mm256_shufflehi_epi16(_mm256_unpackhi_epi32(perPixel, perPixel), 0xA0), 0xA0);
}

// The packed add (with its low bits) and subtract of blit_simd.h.
MORVA_AVX2 inline __m256i PackedAdd(__m256i s, __m256i d)
{
    const __m256i m = _mm256_set1_epi32(0xFEFEFF), carries = _mm256_set1_epi32(0x1010100);
    const __m256i t = _mm256_add_epi32(_mm256_and_si256(s, m), _mm256_and_si256(d, m));
    const __m256i c = _mm256_and_si256(t, carries);
    const __m256i r = _mm256_or_si256(t, _mm256_sub_epi32(c, _mm256_srli_epi32(c, 8)));
    return _mm256_or_si256(r, _mm256_and_si256(_mm256_or_si256(s, d), _mm256_set1_epi32(0x10100)));
}
MORVA_AVX2 inline __m256i PackedSubtract(__m256i s, __m256i d)
{
    const __m256i carries = _mm256_set1_epi32(0x1010100);
    const __m256i t = _mm256_sub_epi32(_mm256_or_si256(d, carries), _mm256_and_si256(s, _mm256_set1_epi32((int)0xFEFEFEFFu)));
    const __m256i c = _mm256_and_si256(t, carries);
    return _mm256_and_si256(t, _mm256_sub_epi32(c, _mm256_srli_epi32(c, 8)));
}

// Draws the eight source pixels s onto out. A group wholly transparent is
// neither read nor written; in mode 0 one wholly opaque is stored without
// reading the destination.
template <int Mode>
MORVA_AVX2 inline __attribute__((always_inline)) void DrawGroup(__m256i s, __m256i *out, int param)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_srli_epi32(s, 24);
    const __m256i none = _mm256_cmpeq_epi32(a, zero);
    if (_mm256_movemask_epi8(none) == -1) return;
    const __m256i full = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
    if (Mode == 0) {
        if (_mm256_movemask_epi8(full) == -1) {
            _mm256_storeu_si256(out, s);
            return;
        }
        const __m256i d = _mm256_loadu_si256(out);
        const __m256i lo = LerpAlphaHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = LerpAlphaHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(out, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), s, full));
        return;
    }
    // Modes 2 and 3: each channel c becomes (c·a·p) >> 16, an opaque
    // pixel's (c·(257·p + 1)) >> 16, or c itself at p = 255.
    const bool identity = param == 255;
    __m256i factor = _mm256_mullo_epi16(a, _mm256_set1_epi16((short)param));
    if (!identity) factor = _mm256_add_epi32(factor, _mm256_and_si256(full, _mm256_set1_epi32(2 * param + 1)));
    __m256i flo, fhi;
    SpreadPerPixel(factor, &flo, &fhi);
    __m256i sp = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(s, zero), flo),
                                     _mm256_mulhi_epu16(_mm256_unpackhi_epi8(s, zero), fhi));
    if (identity) sp = _mm256_blendv_epi8(sp, s, full);
    sp = _mm256_and_si256(sp, _mm256_set1_epi32(0x00FFFFFF));
    const __m256i d = _mm256_loadu_si256(out);
    const __m256i v = Mode == 2 ? PackedAdd(sp, d) : PackedSubtract(sp, d);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(v, d, none));
}

}  // namespace alpha32avx2
#endif
