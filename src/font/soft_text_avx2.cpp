#include "font/soft_text_avx2.h"
#include "core/kernel_settings.h"
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define MORVA_TEXT_AVX2 1
#endif

#ifdef MORVA_TEXT_AVX2

namespace {

struct MonoLanes {
    __m256i Lanes, Index, Body;
};

// What the mono rows write: the body over the job's pixels without ink too,
// as 0 (Clear); the body where there is ink (Keyed); where there is ink, the
// blit's average of the body and the target's pixel, (body >> 1 & 0x7F7F7F) +
// (pixel >> 1 & 0x7F7F7F), its rule at alpha 128 (Average; Body holds the
// body's half).
enum MonoRule { MonoClear, MonoKeyed, MonoAverage };

// The pixels written over old, set marking those with ink.
template <int Rule>
__attribute__((target("avx2"))) inline __m256i MonoValue(__m256i set, __m256i old, const MonoLanes &m)
{
    if (Rule == MonoClear) return _mm256_and_si256(set, m.Body);
    if (Rule == MonoKeyed) return m.Body;
    return _mm256_add_epi32(m.Body, _mm256_and_si256(_mm256_srli_epi32(old, 1), _mm256_set1_epi32(0x7F7F7F)));
}

// Eight pixels from the top of bits (most significant first): left is the
// pixels of the job from here on, room those of the target's row.
template <int Rule>
__attribute__((target("avx2"))) inline void DrawEight(uint8_t *d, unsigned bits, int left, int room,
                                                      const MonoLanes &m)
{
    if (Rule != MonoClear && !bits) return;
    const __m256i set = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32((int)bits), m.Lanes), m.Lanes);
    const __m256i write = Rule != MonoClear ? set : _mm256_cmpgt_epi32(_mm256_set1_epi32(left), m.Index);
    __m256i *q = (__m256i *)d;
    if (room >= 8) {
        // A masked store is slow on some processors: the eight pixels are
        // read and written whole, those that keep their value with their
        // own, while they lie inside the row.
        const __m256i old = _mm256_loadu_si256(q);
        _mm256_storeu_si256(q, _mm256_blendv_epi8(old, MonoValue<Rule>(set, old, m), write));
    } else {
        const __m256i old = Rule == MonoAverage ? _mm256_maskload_epi32((const int *)q, write) : _mm256_setzero_si256();
        _mm256_maskstore_epi32((int *)q, write, MonoValue<Rule>(set, old, m));
    }
}

template <int Rule>
__attribute__((target("avx2"))) void DrawMonoRows32Avx2(const SoftTextJob &job)
{
    // A copy the pixel stores cannot alias, so its fields stay in registers.
    const SoftTextJob j = job;
    const uint32_t body = Rule == MonoAverage ? j.Body >> 1 & 0x7F7F7F : j.Body;
    const MonoLanes m = {_mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                         _mm256_set1_epi32((int)body)};
    // Only bytes that hold pixels of the job are read.
    const int lastByte = (j.I0 + j.Columns - 1) >> 3;
    // Strips of 16 columns down the rows: the two or three bytes that hold a
    // strip's bits, and which of its bits are the job's, are alike in every row.
    for (int c = 0; c < j.Columns; c += 16) {
        const int i = j.I0 + c, b = i >> 3, shift = i & 7, left = j.Columns - c, room = j.Room - c;
        const bool second = b + 1 <= lastByte, third = shift && b + 2 <= lastByte;
        // The bits past the job may be set where a clip cut the glyph.
        const unsigned inside = Rule != MonoClear && left < 16 ? 0xFFFF0000u >> left & 0xFFFF : 0xFFFF;
        const uint8_t *row = j.Cell + (intptr_t)j.R0 * j.CellPitch + b;
        uint8_t *d = j.Dst + 4 * c;
        for (int k = 0; k < j.Rows; k++, row += j.CellPitch, d += j.DstPitch) {
            unsigned window = (unsigned)row[0] << 16;
            if (second) window |= (unsigned)row[1] << 8;
            if (third) window |= row[2];
            const unsigned bits = window << shift >> 8 & inside;
            if (Rule != MonoClear && !bits) continue;
            DrawEight<Rule>(d, bits >> 8, left, room, m);
            if (left > 8) DrawEight<Rule>(d + 32, bits & 0xFF, left - 8, room - 8, m);
        }
    }
}

__attribute__((target("avx2"))) void ExpandCacheRowsAvx2(const SoftTextJob &j, const uint32_t *values, uint32_t *out)
{
    for (int k = 0; k < j.Rows; k++, out += j.Columns) {
        const uint8_t *row = j.Cell + (intptr_t)(j.R0 + k) * j.CellPitch + j.I0;
        int i = 0;
        for (; i + 8 <= j.Columns; i += 8) {
            const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(row + i)));
            _mm256_storeu_si256((__m256i *)(out + i), _mm256_i32gather_epi32((const int *)values, index, 4));
        }
        for (; i < j.Columns; i++) out[i] = values[row[i]];
    }
}

}  // namespace

int DrawMonoRows32(const SoftTextJob &j, int trans)
{
    if (Kernels.SimdLevel < 2) return 0;
    if (trans) DrawMonoRows32Avx2<MonoKeyed>(j);
    else DrawMonoRows32Avx2<MonoClear>(j);
    return 1;
}

int AverageMonoRows32(const SoftTextJob &j)
{
    if (Kernels.SimdLevel < 2) return 0;
    DrawMonoRows32Avx2<MonoAverage>(j);
    return 1;
}
#else
int DrawMonoRows32(const SoftTextJob &, int) { return 0; }
int AverageMonoRows32(const SoftTextJob &) { return 0; }
#endif

void ExpandCacheRows(const SoftTextJob &j, const uint32_t *values, uint32_t *out)
{
#ifdef MORVA_TEXT_AVX2
    if (Kernels.SimdLevel >= 2) {
        ExpandCacheRowsAvx2(j, values, out);
        return;
    }
#endif
    for (int k = 0; k < j.Rows; k++, out += j.Columns) {
        const uint8_t *row = j.Cell + (intptr_t)(j.R0 + k) * j.CellPitch + j.I0;
        for (int i = 0; i < j.Columns; i++) out[i] = values[row[i]];
    }
}
