// The vector form of the 4:2:0 block conversion, one loop for every vector
// width: each translation unit that includes this file instantiates it with
// the lanes its compiler flags allow (SSE2 in theora_convert.cpp, AVX2 in
// theora_convert_avx2.cpp). Everything here has internal linkage, so that no
// AVX2 code can stand in for an SSE2 function at link time.
//
// The rule is clamp((19070 y + C) >> 14) per channel, where C is the chroma
// term of the block with the luma's -16 folded in. In 16-bit lanes it is
// exact: with 19070 y = 16384 qy + ry and C = 16384 qc + rc (0 <= ry, rc <
// 16384), the quotient is qy + qc, plus one when ry + rc reaches 16384, that
// is when ry > 16383 - rc. The luma's parts come from one 16-bit multiply
// each (76280 y = 65536 y + 10744 y: qy = y + high half of 10744 y, ry = low
// half >> 2); the chroma's from one multiply-add in 32-bit lanes per four
// samples, shared by the four pixels of each block.
#pragma once
#include <stdint.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// The chroma terms C of one channel for a row of blocks, as 16-bit quotients
// qc and thresholds 16383 - rc, each sample twice (for its two columns). Lo
// and Hi match the pixel order of the luma's Lo and Hi halves.
template <class V> struct ChromaSpread {
    typename V::Vec QuotientLo, QuotientHi, ThresholdLo, ThresholdHi;
};

template <class V> ChromaSpread<V> SpreadChroma(typename V::Vec termsLo, typename V::Vec termsHi)
{
    using Vec = typename V::Vec;
    const Vec fraction = V::Set32(0x3FFF);
    Vec q = V::PackS32(V::Srai32(termsLo, 14), V::Srai32(termsHi, 14));
    // 16383 - (C & 16383) is the complement of C's low 14 bits.
    Vec t = V::PackS32(V::AndNot(termsLo, fraction), V::AndNot(termsHi, fraction));
    return {V::UnpackLo16(q, q), V::UnpackHi16(q, q), V::UnpackLo16(t, t), V::UnpackHi16(t, t)};
}

// One channel of one half of a row: qy + qc, plus one where ry > 16383 - rc
// (the compare gives -1 there).
template <class V>
typename V::Vec Channel(typename V::Vec qy, typename V::Vec ry, typename V::Vec qc, typename V::Vec threshold)
{
    return V::Sub16(V::Add16(qy, qc), V::CmpGt16(ry, threshold));
}

template <class V>
void ConvertLumaRow(const uint8_t *y, uint8_t *out, const ChromaSpread<V> &red, const ChromaSpread<V> &green,
                    const ChromaSpread<V> &blue)
{
    using Vec = typename V::Vec;
    const Vec zero = V::Zero(), k = V::Set16(10744), alpha = V::Set16(-1);
    Vec luma = V::LoadLuma(y);
    Vec lo = V::UnpackLo8(luma, zero), hi = V::UnpackHi8(luma, zero);
    Vec qLo = V::Add16(lo, V::MulHiU16(lo, k)), qHi = V::Add16(hi, V::MulHiU16(hi, k));
    Vec rLo = V::Srli16(V::MulLo16(lo, k), 2), rHi = V::Srli16(V::MulLo16(hi, k), 2);
    // The saturating packs are the clamp.
    Vec r = V::PackUS16(Channel<V>(qLo, rLo, red.QuotientLo, red.ThresholdLo),
                        Channel<V>(qHi, rHi, red.QuotientHi, red.ThresholdHi));
    Vec g = V::PackUS16(Channel<V>(qLo, rLo, green.QuotientLo, green.ThresholdLo),
                        Channel<V>(qHi, rHi, green.QuotientHi, green.ThresholdHi));
    Vec b = V::PackUS16(Channel<V>(qLo, rLo, blue.QuotientLo, blue.ThresholdLo),
                        Channel<V>(qHi, rHi, blue.QuotientHi, blue.ThresholdHi));
    Vec bgLo = V::UnpackLo8(b, g), bgHi = V::UnpackHi8(b, g);
    Vec raLo = V::UnpackLo8(r, alpha), raHi = V::UnpackHi8(r, alpha);
    V::StorePixels(out, V::UnpackLo16(bgLo, raLo), V::UnpackHi16(bgLo, raLo), V::UnpackLo16(bgHi, raHi),
                   V::UnpackHi16(bgHi, raHi));
}

// Blocks of two rows, V::Chroma blocks a step; returns the blocks done (the
// caller converts the rest).
template <class V>
int ConvertBlockRows(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v, uint8_t *d0,
                     uint8_t *d1, int chroma)
{
    using Vec = typename V::Vec;
    // The chroma terms with the luma's -16 folded in, for raw samples:
    //   red   26148 v - 3652064            = (v, -416) . (26148, 8779)
    //   green -6406 u - 13320 v + 2219808  = (u, v) . (-6406, -13320) + 2219808
    //   blue  33062 u - 4537056            = (u, u) . (16531, 16531) - 4537056
    const Vec kRed = V::SetPair(26148, 8779), kGreen = V::SetPair(-6406, -13320), kBlue = V::Set16(16531);
    const Vec redBias = V::Set16(-416), greenBias = V::Set32(2219808), blueBias = V::Set32(-4537056);
    int i = 0;
    for (; i + V::Chroma <= chroma; i += V::Chroma) {
        Vec cu = V::LoadChroma(u + i), cv = V::LoadChroma(v + i);
        ChromaSpread<V> red = SpreadChroma<V>(V::Madd(V::UnpackLo16(cv, redBias), kRed),
                                              V::Madd(V::UnpackHi16(cv, redBias), kRed));
        ChromaSpread<V> green = SpreadChroma<V>(V::Add32(V::Madd(V::UnpackLo16(cu, cv), kGreen), greenBias),
                                                V::Add32(V::Madd(V::UnpackHi16(cu, cv), kGreen), greenBias));
        ChromaSpread<V> blue = SpreadChroma<V>(V::Add32(V::Madd(V::UnpackLo16(cu, cu), kBlue), blueBias),
                                               V::Add32(V::Madd(V::UnpackHi16(cu, cu), kBlue), blueBias));
        ConvertLumaRow<V>(y0 + 2 * i, d0 + 8 * i, red, green, blue);
        ConvertLumaRow<V>(y1 + 2 * i, d1 + 8 * i, red, green, blue);
    }
    return i;
}

#if defined(__SSE2__)
// 8 blocks a step: 16 pixels of each row.
struct Sse2Lanes {
    using Vec = __m128i;
    static constexpr int Chroma = 8;
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec Set16(int x) { return _mm_set1_epi16((short)x); }
    static Vec Set32(int x) { return _mm_set1_epi32(x); }
    static Vec SetPair(int lo, int hi) { return _mm_set1_epi32((int)((uint32_t)hi << 16 | (uint16_t)lo)); }
    static Vec LoadLuma(const uint8_t *p) { return _mm_loadu_si128((const __m128i *)p); }
    static Vec LoadChroma(const uint8_t *p)
    {
        return _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)p), _mm_setzero_si128());
    }
    static Vec Add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
    static Vec MulLo16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
    static Vec MulHiU16(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
    static Vec Srli16(Vec a, int n) { return _mm_srli_epi16(a, n); }
    static Vec Srai32(Vec a, int n) { return _mm_srai_epi32(a, n); }
    static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
    static Vec CmpGt16(Vec a, Vec b) { return _mm_cmpgt_epi16(a, b); }
    static Vec Madd(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
    static Vec PackS32(Vec a, Vec b) { return _mm_packs_epi32(a, b); }
    static Vec PackUS16(Vec a, Vec b) { return _mm_packus_epi16(a, b); }
    static Vec UnpackLo8(Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); }
    static Vec UnpackHi8(Vec a, Vec b) { return _mm_unpackhi_epi8(a, b); }
    static Vec UnpackLo16(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
    static Vec UnpackHi16(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }
    static void StorePixels(uint8_t *p, Vec a, Vec b, Vec c, Vec d)
    {
        _mm_storeu_si128((__m128i *)p, a);
        _mm_storeu_si128((__m128i *)(p + 16), b);
        _mm_storeu_si128((__m128i *)(p + 32), c);
        _mm_storeu_si128((__m128i *)(p + 48), d);
    }
};
#endif

#if defined(__AVX2__)
// 16 blocks a step: 32 pixels of each row. The unpacks and packs work within
// 128-bit halves; the chroma is widened in order so that its halves meet the
// luma's, and only the stores put the halves of the pixels back in order.
struct Avx2Lanes {
    using Vec = __m256i;
    static constexpr int Chroma = 16;
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec Set16(int x) { return _mm256_set1_epi16((short)x); }
    static Vec Set32(int x) { return _mm256_set1_epi32(x); }
    static Vec SetPair(int lo, int hi) { return _mm256_set1_epi32((int)((uint32_t)hi << 16 | (uint16_t)lo)); }
    static Vec LoadLuma(const uint8_t *p) { return _mm256_loadu_si256((const __m256i *)p); }
    static Vec LoadChroma(const uint8_t *p) { return _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)p)); }
    static Vec Add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
    static Vec MulLo16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
    static Vec MulHiU16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
    static Vec Srli16(Vec a, int n) { return _mm256_srli_epi16(a, n); }
    static Vec Srai32(Vec a, int n) { return _mm256_srai_epi32(a, n); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    static Vec CmpGt16(Vec a, Vec b) { return _mm256_cmpgt_epi16(a, b); }
    static Vec Madd(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
    static Vec PackS32(Vec a, Vec b) { return _mm256_packs_epi32(a, b); }
    static Vec PackUS16(Vec a, Vec b) { return _mm256_packus_epi16(a, b); }
    static Vec UnpackLo8(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
    static Vec UnpackHi8(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
    static Vec UnpackLo16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
    static Vec UnpackHi16(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
    // a to d hold pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
    static void StorePixels(uint8_t *p, Vec a, Vec b, Vec c, Vec d)
    {
        _mm256_storeu_si256((__m256i *)p, _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256((__m256i *)(p + 32), _mm256_permute2x128_si256(c, d, 0x20));
        _mm256_storeu_si256((__m256i *)(p + 64), _mm256_permute2x128_si256(a, b, 0x31));
        _mm256_storeu_si256((__m256i *)(p + 96), _mm256_permute2x128_si256(c, d, 0x31));
    }
};
#endif

}  // namespace
