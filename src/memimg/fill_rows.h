// Plain fills: rows of one repeated pixel value, the box fill's plain mode
// and the clear of the software screens and their depth buffer.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Fills height rows of `bytes` bytes, pitch apart, with pattern: the 4 bytes
// that repeat from each row's start, a pixel value of 1, 2 or 4 bytes repeated
// (0x5A5A5A5A, 0xF81FF81F, 0x00C08040). row, pitch and bytes are multiples of
// the pixel size.
void FillPatternRows(uint8_t *row, intptr_t pitch, size_t bytes, int height, uint32_t pattern);
