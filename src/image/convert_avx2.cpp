// AVX2 forms of the loops that move the most bytes (32-bit and 16-bit masks
// with a constant, 32-bit to RGB565): 32-byte loads and stores keep up with
// the caches where 16-byte ones fall behind. Built with a per-function target,
// run only when the processor and the system have AVX2.
#include "image/convert_internal.h"
#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MORVA_CONVERT_AVX2 1
#endif

#ifdef MORVA_CONVERT_AVX2
__attribute__((target("avx2"))) int MaskOrRowAvx2(const uint8_t *src, uint8_t *dst, int bytes, int count,
                                                   uint32_t keep, uint32_t add)
{
    __m256i k = bytes == 4 ? _mm256_set1_epi32((int)keep) : _mm256_set1_epi16((short)keep);
    __m256i a = bytes == 4 ? _mm256_set1_epi32((int)add) : _mm256_set1_epi16((short)add);
    int perBlock = 32 / bytes, x = 0;
    for (; x + 4 * perBlock <= count; x += 4 * perBlock) {
        const __m256i *s = (const __m256i *)(src + x * bytes);
        __m256i *d = (__m256i *)(dst + x * bytes);
        _mm_prefetch((const char *)((uintptr_t)s + 1024), _MM_HINT_T0);
        _mm_prefetch((const char *)((uintptr_t)d + 1024), _MM_HINT_T0);
        _mm_prefetch((const char *)((uintptr_t)s + 1088), _MM_HINT_T0);
        _mm_prefetch((const char *)((uintptr_t)d + 1088), _MM_HINT_T0);
        __m256i v0 = _mm256_loadu_si256(s), v1 = _mm256_loadu_si256(s + 1);
        __m256i v2 = _mm256_loadu_si256(s + 2), v3 = _mm256_loadu_si256(s + 3);
        _mm256_storeu_si256(d, _mm256_or_si256(_mm256_and_si256(v0, k), a));
        _mm256_storeu_si256(d + 1, _mm256_or_si256(_mm256_and_si256(v1, k), a));
        _mm256_storeu_si256(d + 2, _mm256_or_si256(_mm256_and_si256(v2, k), a));
        _mm256_storeu_si256(d + 3, _mm256_or_si256(_mm256_and_si256(v3, k), a));
    }
    return x;
}

// The SSE2 form's multiply-add, sixteen pixels at a time; the pack works
// within 128-bit lanes, so the 64-bit quarters are put back in order.
__attribute__((target("avx2"))) int Convert8888To565Avx2(const uint8_t *src, uint8_t *dst, int count)
{
    const __m256i redBlue = _mm256_set1_epi32(0x00F800F8), green = _mm256_set1_epi32(0xFC00);
    const __m256i scale = _mm256_set1_epi32(8192 << 16 | 4);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i a = _mm256_loadu_si256((const __m256i *)(src + 4 * x));
        __m256i b = _mm256_loadu_si256((const __m256i *)(src + 4 * x + 32));
        __m256i ra = _mm256_or_si256(_mm256_madd_epi16(_mm256_and_si256(a, redBlue), scale), _mm256_and_si256(a, green));
        __m256i rb = _mm256_or_si256(_mm256_madd_epi16(_mm256_and_si256(b, redBlue), scale), _mm256_and_si256(b, green));
        ra = _mm256_srai_epi32(_mm256_slli_epi32(ra, 11), 16);
        rb = _mm256_srai_epi32(_mm256_slli_epi32(rb, 11), 16);
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(ra, rb), 0xD8);
        _mm256_storeu_si256((__m256i *)(dst + 2 * x), packed);
    }
    return x;
}
#else
int MaskOrRowAvx2(const uint8_t *, uint8_t *, int, int, uint32_t, uint32_t) { return 0; }
int Convert8888To565Avx2(const uint8_t *, uint8_t *, int) { return 0; }
#endif
