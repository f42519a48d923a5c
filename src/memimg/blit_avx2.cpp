#include "memimg/blit_avx2.h"
#include "core/cpu.h"
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define MORVA_BLIT_AVX2 1
#endif

#ifdef MORVA_BLIT_AVX2
bool BlitAvx2 = CpuHasAvx2Feature() != 0;
#else
bool BlitAvx2 = false;
#endif

namespace {

#ifdef MORVA_BLIT_AVX2
#define MORVA_AVX2 __attribute__((target("avx2")))

template <int PixelBytes>
MORVA_AVX2 int CopyRowsKeyedAvx2(const BlitRows &r, uint32_t key)
{
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i k = PixelBytes == 4 ? _mm256_set1_epi32((int)key) : _mm256_set1_epi16((short)key);
    constexpr int perVector = 32 / PixelBytes;
    const int width = r.Width / perVector * perVector;
    uint8_t *dst = r.Dst;
    const uint8_t *src = r.Src;
    for (int y = 0; y < r.Height; y++, dst += r.DstPitch, src += r.SrcPitch)
        for (int x = 0; x < width; x += perVector) {
            const __m256i s = _mm256_loadu_si256((const __m256i *)(src + PixelBytes * x));
            __m256i *p = (__m256i *)(dst + PixelBytes * x);
            if (PixelBytes == 4)
                _mm256_maskstore_epi32((int *)p, _mm256_xor_si256(_mm256_cmpeq_epi32(s, k), ones), s);
            else
                _mm256_storeu_si256(p, _mm256_blendv_epi8(s, _mm256_loadu_si256(p), _mm256_cmpeq_epi16(s, k)));
        }
    return width;
}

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

template <int Mode>
MORVA_AVX2 int DrawRowsAlpha32Avx2(const BlitRows &r, int param)
{
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(255);
    const __m256i p = _mm256_set1_epi16((short)param), opaqueExtra = _mm256_set1_epi32(2 * param + 1);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const bool identity = param == 255;
    const int width = r.Width & ~7;
    uint8_t *dst = r.Dst;
    const uint8_t *src = r.Src;
    for (int y = 0; y < r.Height; y++, dst += r.DstPitch, src += r.SrcPitch)
        for (int x = 0; x < width; x += 8) {
            const __m256i s = _mm256_loadu_si256((const __m256i *)(src + 4 * x));
            __m256i *out = (__m256i *)(dst + 4 * x);
            const __m256i a = _mm256_srli_epi32(s, 24);
            const __m256i none = _mm256_cmpeq_epi32(a, zero);
            if (_mm256_movemask_epi8(none) == -1) continue;
            const __m256i full = _mm256_cmpeq_epi32(a, opaque);
            if (Mode == 0) {
                if (_mm256_movemask_epi8(full) == -1) {
                    _mm256_storeu_si256(out, s);
                    continue;
                }
                const __m256i d = _mm256_loadu_si256(out);
                const __m256i lo = LerpAlphaHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
                const __m256i hi = LerpAlphaHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
                _mm256_storeu_si256(out, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), s, full));
                continue;
            }
            // Modes 2 and 3: each channel c becomes (c·a·p) >> 16, an opaque
            // pixel's (c·(257·p + 1)) >> 16, or c itself at p = 255.
            __m256i factor = _mm256_mullo_epi16(a, p);
            if (!identity) factor = _mm256_add_epi32(factor, _mm256_and_si256(full, opaqueExtra));
            __m256i flo, fhi;
            SpreadPerPixel(factor, &flo, &fhi);
            __m256i sp = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(s, zero), flo),
                                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(s, zero), fhi));
            if (identity) sp = _mm256_blendv_epi8(sp, s, full);
            sp = _mm256_and_si256(sp, colour);
            const __m256i d = _mm256_loadu_si256(out);
            const __m256i v = Mode == 2 ? PackedAdd(sp, d) : PackedSubtract(sp, d);
            _mm256_storeu_si256(out, _mm256_blendv_epi8(v, d, none));
        }
    return width;
}
#endif

}  // namespace

int CopyRowsKeyed(const BlitRows &rows, int pixelBytes, uint32_t key)
{
#ifdef MORVA_BLIT_AVX2
    if (BlitAvx2) return pixelBytes == 4 ? CopyRowsKeyedAvx2<4>(rows, key) : CopyRowsKeyedAvx2<2>(rows, key);
#endif
    return 0;
}

int DrawRowsAlpha32(const BlitRows &rows, int mode, int p)
{
#ifdef MORVA_BLIT_AVX2
    if (BlitAvx2) {
        if (mode == 0) return DrawRowsAlpha32Avx2<0>(rows, p);
        if (mode == 2) return DrawRowsAlpha32Avx2<2>(rows, p);
        if (mode == 3) return DrawRowsAlpha32Avx2<3>(rows, p);
    }
#endif
    return 0;
}
