#include "memimg/row_stores.h"
#include "core/cpu.h"
#include "memimg/blit_simd.h"
#include <string.h>
#if defined(__i386__) || defined(__x86_64__)
#define MORVA_STRING_OPS 1
#endif

namespace {

// From this length on the processor's string store, which writes whole lines
// at a time, beats a loop of 16-byte stores; below it its start-up cost shows.
const size_t StringStoreMin = 4096;

// bytes ≥ 16: one unaligned store at each end, aligned stores between. Every
// aligned address is a whole number of pixels from p, where the pattern
// starts again.
#ifdef MORVA_BLIT_SIMD
void StoreVectors(uint8_t *p, size_t bytes, uint32_t pattern)
{
    const __m128i v = blitsimd::Splat32(pattern);
    _mm_storeu_si128((__m128i *)p, v);
    uint8_t *a = (uint8_t *)(((uintptr_t)p + 16) & ~(uintptr_t)15), *end = p + bytes;
    for (; a + 64 <= end; a += 64) {
        _mm_store_si128((__m128i *)a, v);
        _mm_store_si128((__m128i *)(a + 16), v);
        _mm_store_si128((__m128i *)(a + 32), v);
        _mm_store_si128((__m128i *)(a + 48), v);
    }
    for (; a + 16 <= end; a += 16) _mm_store_si128((__m128i *)a, v);
    _mm_storeu_si128((__m128i *)(end - 16), v);
}
#endif

void StorePattern(uint8_t *p, size_t bytes, uint32_t pattern)
{
#ifdef MORVA_STRING_OPS
    if (bytes >= StringStoreMin) {
        size_t words = bytes / 4;
        uint8_t *at = p;
        __asm__ volatile("rep stosl" : "+D"(at), "+c"(words) : "a"(pattern) : "memory");
        if (bytes & 3) memcpy(p + (bytes & ~(size_t)3), &pattern, bytes & 3);
        return;
    }
#endif
#ifdef MORVA_BLIT_SIMD
    if (bytes >= 16) {
        StoreVectors(p, bytes, pattern);
        return;
    }
#endif
    size_t i = 0;
    for (; i + 4 <= bytes; i += 4) memcpy(p + i, &pattern, 4);
    if (i < bytes) memcpy(p + i, &pattern, bytes - i);
}

#if defined(_WIN32) && defined(MORVA_STRING_OPS)
// A row of 128 bytes or more is one string move where short ones are fast;
// elsewhere the move's start-up cost shows.
const bool FastShortStringCopy = CpuHasFastShortStringMove() != 0;
#endif


}  // namespace

#if defined(_WIN32)
void CopyLongRowBytes(uint8_t *dst, const uint8_t *src, size_t bytes)
{
#ifdef MORVA_STRING_OPS
    if (FastShortStringCopy && bytes >= 128) {
        __asm__ volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(bytes) : : "memory");
        return;
    }
#endif
#ifdef MORVA_BLIT_SIMD
    // Without fast short string moves, rows under 512 bytes 64 bytes a round.
    if (bytes < 512) {
        size_t i = 0;
        for (; i + 64 <= bytes; i += 64) {
            __m128i a = _mm_loadu_si128((const __m128i *)(src + i)), b = _mm_loadu_si128((const __m128i *)(src + i + 16));
            __m128i c = _mm_loadu_si128((const __m128i *)(src + i + 32)), d = _mm_loadu_si128((const __m128i *)(src + i + 48));
            _mm_storeu_si128((__m128i *)(dst + i), a);
            _mm_storeu_si128((__m128i *)(dst + i + 16), b);
            _mm_storeu_si128((__m128i *)(dst + i + 32), c);
            _mm_storeu_si128((__m128i *)(dst + i + 48), d);
        }
        for (; i + 16 <= bytes; i += 16) _mm_storeu_si128((__m128i *)(dst + i), _mm_loadu_si128((const __m128i *)(src + i)));
        for (; i + 4 <= bytes; i += 4) memcpy(dst + i, src + i, 4);
        for (; i < bytes; i++) dst[i] = src[i];
        return;
    }
#endif
    memcpy(dst, src, bytes);
}
#endif

void FillPatternRows(uint8_t *row, intptr_t pitch, size_t bytes, int height, uint32_t pattern)
{
    if (height <= 0 || bytes == 0) return;
    // Rows that follow each other without a gap are one stretch.
    if ((size_t)pitch == bytes) {
        StorePattern(row, bytes * (size_t)height, pattern);
        return;
    }
    for (int y = 0; y < height; y++, row += pitch) StorePattern(row, bytes, pattern);
}
