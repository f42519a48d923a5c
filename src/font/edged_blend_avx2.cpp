#include "font/edged_blend_avx2.h"
#include "core/kernel_settings.h"
#include "font/soft_text_avx2.h"
#include "memimg/blit_alpha32_avx2.h"
#include "memimg/blit_avx2.h"
#include <string.h>

#ifdef MORVA_AVX2
namespace {

// The cache values of a row's last pixels c..columns − 1 (fewer than eight;
// little-endian, 0 past them) without reading past the cell's row: safe is
// how many bytes of the row may be read from its first pixel on.
inline uint64_t TailBytes(const uint8_t *row, int c, int columns, int safe)
{
    const int left = columns - c;
    uint64_t v;
    if (c + 8 <= safe) {
        memcpy(&v, row + c, 8);
        return v & ~0ull >> (64 - 8 * left);
    }
    // The row's last eight values, shifted down to its last pixels.
    if (columns >= 8) {
        memcpy(&v, row + columns - 8, 8);
        return v >> (64 - 8 * left);
    }
    v = 0;
    for (int i = 0; i < left; i++) v |= (uint64_t)row[c + i] << 8 * i;
    return v;
}

// The table's pixels of eight cache values. Loads one by one outrun a gather
// here, and a glyph's values vary too much from group to group for a test
// that makes the common ones without the table to pay.
MORVA_AVX2 inline __m256i PixelsOf(const uint32_t *values, const uint8_t *q)
{
    const __m128i first = _mm_setr_epi32((int)values[q[0]], (int)values[q[1]], (int)values[q[2]], (int)values[q[3]]);
    const __m128i second = _mm_setr_epi32((int)values[q[4]], (int)values[q[5]], (int)values[q[6]], (int)values[q[7]]);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

template <int Mode>
MORVA_AVX2 void BlendEdgedRows32Avx2(const SoftTextJob &job, const uint32_t *values, int param)
{
    // A copy the pixel stores cannot alias, so its fields stay in registers.
    const SoftTextJob j = job;
    const int safe = j.CellPitch - j.I0, whole = j.Columns & ~7;
    const uint8_t *cell = j.Cell + (intptr_t)j.R0 * j.CellPitch + j.I0;
    // Groups of eight columns down the rows, then the last columns.
    for (int c = 0; c < whole; c += 8) {
        const uint8_t *row = cell + c;
        uint8_t *d = j.Dst + 4 * c;
        for (int k = 0; k < j.Rows; k++, row += j.CellPitch, d += j.DstPitch) {
            uint64_t any;
            memcpy(&any, row, 8);
            if (any) alpha32avx2::DrawGroup<Mode>(PixelsOf(values, row), (__m256i *)d, param);
        }
    }
    if (whole == j.Columns) return;
    const uint8_t *row = cell;
    uint8_t *d = j.Dst + 4 * whole;
    for (int k = 0; k < j.Rows; k++, row += j.CellPitch, d += j.DstPitch) {
        const uint64_t bytes = TailBytes(row, whole, j.Columns, safe);
        uint8_t q[8];
        memcpy(q, &bytes, 8);
        if (bytes) alpha32avx2::DrawGroup<Mode>(PixelsOf(values, q), (__m256i *)d, param);
    }
}

}  // namespace

int BlendEdgedRows32(const SoftTextJob &j, const uint32_t *values, int mode, int param)
{
    // The pixels of a row's last group past the glyph are stored with their
    // own values, so the group must lie inside the target's row.
    if (Kernels.SimdLevel < 2 || (j.Columns + 7) / 8 * 8 > j.Room) return 0;
    if (mode == 0) BlendEdgedRows32Avx2<0>(j, values, param);
    else if (mode == 2) BlendEdgedRows32Avx2<2>(j, values, param);
    else if (mode == 3) BlendEdgedRows32Avx2<3>(j, values, param);
    else return 0;
    return 1;
}
#else
int BlendEdgedRows32(const SoftTextJob &, const uint32_t *, int, int) { return 0; }
#endif
