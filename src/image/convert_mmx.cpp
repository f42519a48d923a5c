// The MMX forms of the RGB565 <-> RGB555 pairs: four pixels in one 64-bit
// register, the same masks and shifts as the word forms.
#include "image/convert_internal.h"
#include <string.h>
#if defined(__MMX__) || defined(__x86_64__)
#include <mmintrin.h>
#define MORVA_CONVERT_MMX 1
#endif

#ifdef MORVA_CONVERT_MMX
namespace {

inline __m64 Load4(const uint8_t *p)
{
    __m64 v;
    memcpy(&v, p, 8);
    return v;
}

inline void Store4(uint8_t *p, __m64 v) { memcpy(p, &v, 8); }

}  // namespace

int Convert565To555Mmx(const uint8_t *src, uint8_t *dst, int count)
{
    const __m64 high = _mm_set1_pi16((short)0xFFC0), blue = _mm_set1_pi16(0x1F);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m64 v = Load4(src + 2 * x);
        Store4(dst + 2 * x, _mm_or_si64(_mm_srli_pi16(_mm_and_si64(v, high), 1), _mm_and_si64(v, blue)));
    }
    _mm_empty();
    return x;
}

int Convert555To565Mmx(const uint8_t *src, uint8_t *dst, int count)
{
    const __m64 high = _mm_set1_pi16(0x7FE0), low = _mm_set1_pi16(0x3F);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m64 v = Load4(src + 2 * x);
        Store4(dst + 2 * x, _mm_or_si64(_mm_slli_pi16(_mm_and_si64(v, high), 1), _mm_and_si64(v, low)));
    }
    _mm_empty();
    return x;
}
#else
// Without MMX the word forms do the work.
int Convert565To555Mmx(const uint8_t *, uint8_t *, int) { return 0; }
int Convert555To565Mmx(const uint8_t *, uint8_t *, int) { return 0; }
#endif
