#include "core/random.h"
#include "core/cpu.h"
#include <mmintrin.h>
#include <string.h>

RandomState Random;

static const int N = 624, M = 397;
static const uint32_t Matrix = 0x9908B0DF, Upper = 0x80000000, Lower = 0x7FFFFFFF;

void SeedRandom(uint32_t s)
{
    for (int i = 0; i < N; i++) {
        Random.State[i] = s & 0xFFFF0000;
        s = 69069 * s + 1;
        Random.State[i] |= s >> 16;
        s = 69069 * s + 1;
    }
    Random.UseMmx = HasMmxInstructions();
    Random.Seeded = 1;
    RegenerateRandom();
}

int HasMmxInstructions()
{
    return CpuHasMmxFeature();
}

static inline uint32_t Twist(uint32_t k0, uint32_t k1, uint32_t far)
{
    uint32_t y = (k0 & Upper) | (k1 & Lower);
    return far ^ (y >> 1) ^ ((y & 1) ? Matrix : 0);
}

static inline uint32_t Temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680;
    y ^= (y << 15) & 0xEFC60000;
    y ^= y >> 18;
    return y;
}

void RegenerateRandom()
{
    if (Random.UseMmx) {
        RegenerateRandomMmx();
        return;
    }
    uint32_t *s = Random.State;
    for (int k = 0; k < N - M; k++) s[k] = Twist(s[k], s[k + 1], s[k + M]);
    s[N] = s[0];
    for (int k = N - M; k < N; k++) s[k] = Twist(s[k], s[k + 1], s[k - (N - M)]);
    for (int k = 0; k < N; k++) Random.Output[k] = Temper(s[k]);
    Random.Index = 0;
}

// Two words per step in MMX registers. A pair (k, k+1) reads k+2 before any
// later pair writes it. Words 226 and 623 are done alone: the first loop has 227
// words and the second 397, and a pair must not write word 624.
static inline __m64 Load2(const uint32_t *p)
{
    __m64 v;
    memcpy(&v, p, 8);
    return v;
}
static inline void Store2(uint32_t *p, __m64 v) { memcpy(p, &v, 8); }

static inline __m64 Twist2(__m64 k0, __m64 k1, __m64 far)
{
    const __m64 upper = _mm_set1_pi32((int)Upper), lower = _mm_set1_pi32((int)Lower);
    const __m64 matrix = _mm_set1_pi32((int)Matrix), one = _mm_set1_pi32(1);
    __m64 y = _mm_or_si64(_mm_and_si64(k0, upper), _mm_and_si64(k1, lower));
    // All ones where y is odd: 0 - (y & 1).
    __m64 odd = _mm_sub_pi32(_mm_setzero_si64(), _mm_and_si64(y, one));
    return _mm_xor_si64(_mm_xor_si64(far, _mm_srli_pi32(y, 1)), _mm_and_si64(odd, matrix));
}

static inline __m64 Temper2(__m64 y)
{
    y = _mm_xor_si64(y, _mm_srli_pi32(y, 11));
    y = _mm_xor_si64(y, _mm_and_si64(_mm_slli_pi32(y, 7), _mm_set1_pi32((int)0x9D2C5680)));
    y = _mm_xor_si64(y, _mm_and_si64(_mm_slli_pi32(y, 15), _mm_set1_pi32((int)0xEFC60000)));
    y = _mm_xor_si64(y, _mm_srli_pi32(y, 18));
    return y;
}

void RegenerateRandomMmx()
{
    uint32_t *s = Random.State;
    int k = 0;
    for (; k + 1 < N - M; k += 2) Store2(s + k, Twist2(Load2(s + k), Load2(s + k + 1), Load2(s + k + M)));
    s[k] = Twist(s[k], s[k + 1], s[k + M]);  // word 226 alone
    s[N] = s[0];
    for (k = N - M; k + 1 < N; k += 2)
        Store2(s + k, Twist2(Load2(s + k), Load2(s + k + 1), Load2(s + k - (N - M))));
    s[k] = Twist(s[k], s[k + 1], s[k - (N - M)]);  // word 623 alone: a pair would reach past word 624
    for (k = 0; k < N; k += 2) Store2(Random.Output + k, Temper2(Load2(s + k)));
    _mm_empty();
    Random.Index = 0;
}
