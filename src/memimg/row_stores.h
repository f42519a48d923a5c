// Rows stored as they are: fills of one repeated pixel value (the box fill's
// plain mode, the clear of the software screens and their depth buffer) and
// copies of a row of bytes (the blits' plain copy).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Fills height rows of `bytes` bytes, pitch apart, with pattern: the 4 bytes
// that repeat from each row's start, a pixel value of 1, 2 or 4 bytes repeated
// (0x5A5A5A5A, 0xF81FF81F, 0x00C08040). row, pitch and bytes are multiples of
// the pixel size.
void FillPatternRows(uint8_t *row, intptr_t pitch, size_t bytes, int height, uint32_t pattern);

// Copies a row of bytes (the two rows do not overlap): the C library's copy,
// which picks its loop by the processor, except on Windows, whose C library
// copies in narrow moves.
#if defined(_WIN32)
void CopyRowBytes(uint8_t *dst, const uint8_t *src, size_t bytes);
#else
inline void CopyRowBytes(uint8_t *dst, const uint8_t *src, size_t bytes) { memcpy(dst, src, bytes); }
#endif
