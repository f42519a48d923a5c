// Rows stored as they are: fills of one repeated pixel value (the box fill's
// plain mode, the clear of the software screens and their depth buffer) and
// copies of a row of bytes (the blits' plain copy).
#pragma once
#include "memimg/blit_simd.h"
#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Fills height rows of `bytes` bytes, pitch apart, with pattern: the 4 bytes
// that repeat from each row's start, a pixel value of 1, 2 or 4 bytes repeated
// (0x5A5A5A5A, 0xF81FF81F, 0x00C08040). row, pitch and bytes are multiples of
// the pixel size.
void FillPatternRows(uint8_t *row, intptr_t pitch, size_t bytes, int height, uint32_t pattern);

// Rows of this many bytes or fewer (sprites, runs) are copied inline: a call
// into the C library's copy costs more than the moves of such a row.
enum { ShortRowBytes = 256 };

// Copies a row longer than ShortRowBytes (the two rows do not overlap): the C
// library's copy, which picks its loop by the processor, except on Windows,
// whose C library copies in narrow moves.
#if defined(_WIN32)
void CopyLongRowBytes(uint8_t *dst, const uint8_t *src, size_t bytes);
#else
inline void CopyLongRowBytes(uint8_t *dst, const uint8_t *src, size_t bytes) { memcpy(dst, src, bytes); }
#endif

// Copies bytes, from one T to two T's worth, as one T from each end (the two
// may overlap in the middle).
template <class T>
inline void CopyEnds(uint8_t *dst, const uint8_t *src, size_t bytes)
{
    T head, tail;
    memcpy(&head, src, sizeof head);
    memcpy(&tail, src + bytes - sizeof tail, sizeof tail);
    memcpy(dst, &head, sizeof head);
    memcpy(dst + bytes - sizeof tail, &tail, sizeof tail);
}

// Copies a row of whole 2- or 4-byte pixels (the two rows do not overlap). A short
// row's last move may cover bytes an earlier one wrote: it writes them again
// with the same values.
inline void CopyRowBytes(uint8_t *dst, const uint8_t *src, size_t bytes)
{
    if (bytes > ShortRowBytes) {
        CopyLongRowBytes(dst, src, bytes);
        return;
    }
#ifdef MORVA_BLIT_SIMD
    if (bytes >= 16) {
        size_t i = 0;
        for (; i + 64 <= bytes; i += 64) {
            const __m128i a = _mm_loadu_si128((const __m128i *)(src + i)), b = _mm_loadu_si128((const __m128i *)(src + i + 16));
            const __m128i c = _mm_loadu_si128((const __m128i *)(src + i + 32)), d = _mm_loadu_si128((const __m128i *)(src + i + 48));
            _mm_storeu_si128((__m128i *)(dst + i), a);
            _mm_storeu_si128((__m128i *)(dst + i + 16), b);
            _mm_storeu_si128((__m128i *)(dst + i + 32), c);
            _mm_storeu_si128((__m128i *)(dst + i + 48), d);
        }
        for (; i + 16 <= bytes; i += 16) _mm_storeu_si128((__m128i *)(dst + i), _mm_loadu_si128((const __m128i *)(src + i)));
        if (i < bytes) _mm_storeu_si128((__m128i *)(dst + bytes - 16), _mm_loadu_si128((const __m128i *)(src + bytes - 16)));
        return;
    }
#else
    if (bytes >= 16) {
        memcpy(dst, src, bytes);
        return;
    }
#endif
    // Under 16 bytes: a move of 8, 4 or 2 bytes from each end.
    if (bytes >= 8) {
        CopyEnds<uint64_t>(dst, src, bytes);
    } else if (bytes >= 4) {
        CopyEnds<uint32_t>(dst, src, bytes);
    } else if (bytes >= 2) {
        memcpy(dst, src, 2);
    }
}

// Copies height rows of `bytes` bytes (whole 2- or 4-byte pixels), each side's
// rows its pitch apart; no row of one side overlaps a row of the other.
inline void CopyRows(uint8_t *dst, intptr_t dstPitch, const uint8_t *src, intptr_t srcPitch, size_t bytes, int height)
{
    if (bytes > ShortRowBytes) {
        for (int y = 0; y < height; y++, dst += dstPitch, src += srcPitch) CopyLongRowBytes(dst, src, bytes);
        return;
    }
    for (int y = 0; y < height; y++, dst += dstPitch, src += srcPitch) CopyRowBytes(dst, src, bytes);
}

