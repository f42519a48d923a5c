/*
 * The AVX2 row kernels are compiled only for x86 targets. They run only when Kernels.SimdLevel is
 * at least 2; otherwise each entry returns 0 pixels, and the caller draws every column itself.
 */
#include "memimg/blit_avx2.h"
#include "memimg/blit_alpha32_avx2.h"
#include "core/kernel_settings.h"
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define MORVA_BLIT_AVX2 1
#endif

namespace {

#ifdef MORVA_BLIT_AVX2

template <int PixelBytes>
MORVA_AVX2 int CopyRowsKeyedAvx2(const BlitRows &r, uint32_t key)
{
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i k = PixelBytes == 4 ? _mm256_set1_epi32((int)key) : _mm256_set1_epi16((short)key);
    constexpr int perVector = 32 / PixelBytes;
    // Width is rounded down to whole vectors: 8 pixels at 4 bytes, 16 at 2 bytes. For example, 21
    // four-byte pixels give 16, and the caller draws the last 5.
    const int width = r.Width / perVector * perVector;
    uint8_t *dst = r.Dst;
    const uint8_t *src = r.Src;
    for (int y = 0; y < r.Height; y++, dst += r.DstPitch, src += r.SrcPitch)
        for (int x = 0; x < width; x += perVector) {
            const __m256i s = _mm256_loadu_si256((const __m256i *)(src + PixelBytes * x));
            __m256i *p = (__m256i *)(dst + PixelBytes * x);
            // The mask is the inverse of the key comparison, so only lanes that differ from the
            // key are stored.
            if (PixelBytes == 4)
                _mm256_maskstore_epi32((int *)p, _mm256_xor_si256(_mm256_cmpeq_epi32(s, k), ones), s);
            else
                _mm256_storeu_si256(p, _mm256_blendv_epi8(s, _mm256_loadu_si256(p), _mm256_cmpeq_epi16(s, k)));
        }
    return width;
}

template <int Mode>
MORVA_AVX2 int DrawRowsAlpha32Avx2(const BlitRows &r, int param)
{
    // Groups of eight 32-bit pixels fill one vector; the remainder is left to the caller.
    const int width = r.Width & ~7;
    uint8_t *dst = r.Dst;
    const uint8_t *src = r.Src;
    for (int y = 0; y < r.Height; y++, dst += r.DstPitch, src += r.SrcPitch)
        for (int x = 0; x < width; x += 8)
            alpha32avx2::DrawGroup<Mode>(_mm256_loadu_si256((const __m256i *)(src + 4 * x)), (__m256i *)(dst + 4 * x),
                                         param);
    return width;
}
#endif

}  // namespace

int CopyRowsKeyed(const BlitRows &rows, int pixelBytes, uint32_t key)
{
#ifdef MORVA_BLIT_AVX2
    if (Kernels.SimdLevel >= 2) return pixelBytes == 4 ? CopyRowsKeyedAvx2<4>(rows, key) : CopyRowsKeyedAvx2<2>(rows, key);
#endif
    return 0;
}

int DrawRowsAlpha32(const BlitRows &rows, int mode, int p)
{
#ifdef MORVA_BLIT_AVX2
    if (Kernels.SimdLevel >= 2) {
        // Modes other than 0, 2 and 3 fall through to 0 drawn columns.
        if (mode == 0) return DrawRowsAlpha32Avx2<0>(rows, p);
        if (mode == 2) return DrawRowsAlpha32Avx2<2>(rows, p);
        if (mode == 3) return DrawRowsAlpha32Avx2<3>(rows, p);
    }
#endif
    return 0;
}
