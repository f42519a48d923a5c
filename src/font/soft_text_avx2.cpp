#include "font/soft_text_avx2.h"
#include "core/cpu.h"
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define MORVA_TEXT_AVX2 1
#endif

#ifdef MORVA_TEXT_AVX2
bool SoftTextAvx2 = CpuHasAvx2Feature() != 0;

namespace {

template <int Trans>
__attribute__((target("avx2"))) void DrawMonoRows32Avx2(const SoftTextJob &job)
{
    // A copy the pixel stores cannot alias, so its fields stay in registers.
    const SoftTextJob j = job;
    const __m256i lanes = _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1);
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i body = _mm256_set1_epi32((int)j.Body);
    for (int k = 0; k < j.Rows; k++) {
        const uint8_t *row = j.Cell + (intptr_t)(j.R0 + k) * j.CellPitch;
        uint8_t *d = j.Dst + (intptr_t)k * j.DstPitch;
        for (int c = 0; c < j.Columns; c += 8) {
            // The bits of pixels i..i+7, the next byte read only when they need it.
            const int i = j.I0 + c, shift = i & 7, left = j.Columns - c;
            unsigned bits = (unsigned)row[i >> 3] << 8;
            if (shift && left > 8 - shift) bits |= row[(i >> 3) + 1];
            bits = bits << shift >> 8 & 0xFF;
            // Only the pixels inside the job: the bits past it may be set
            // where a clip cut the glyph.
            if (Trans && left < 8) bits &= 0xFF00u >> left;
            if (Trans && !bits) continue;
            const __m256i set = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32((int)bits), lanes), lanes);
            const __m256i write = Trans ? set : _mm256_cmpgt_epi32(_mm256_set1_epi32(left), index);
            const __m256i value = Trans ? body : _mm256_and_si256(set, body);
            __m256i *q = (__m256i *)(d + 4 * c);
            if (c + 8 <= j.Room) {
                // A masked store is slow on some processors: the eight pixels
                // are read and written whole, those that keep their value
                // with their own, while they lie inside the row.
                _mm256_storeu_si256(q, _mm256_blendv_epi8(_mm256_loadu_si256(q), value, write));
            } else {
                _mm256_maskstore_epi32((int *)q, write, value);
            }
        }
    }
}

}  // namespace

int DrawMonoRows32(const SoftTextJob &j, int trans)
{
    if (!SoftTextAvx2) return 0;
    if (trans) DrawMonoRows32Avx2<1>(j);
    else DrawMonoRows32Avx2<0>(j);
    return 1;
}
#else
bool SoftTextAvx2 = false;
int DrawMonoRows32(const SoftTextJob &, int) { return 0; }
#endif
