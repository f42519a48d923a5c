// Mono glyphs on 4-byte pixels drawn eight pixels at a time with AVX2, where
// the processor has it and the system saves its registers: each group of
// eight pixels read, blended and written whole while it lies inside the
// target's row (pixels that keep their value are written with their own), and
// through a masked store at the row's end. The bytes are those of the SSE2
// loops.
#pragma once
#include "font/soft_text_kernels.h"

// The mono loops draw here at Kernels.SimdLevel 2; tests lower it to reach
// the SSE2 loops.

// Draws the whole job (horizontal, type 0, 4-byte pixels): 1, or 0 without
// AVX2 (nothing drawn).
int DrawMonoRows32(const SoftTextJob &j, int trans);

// Draws the whole job (horizontal, type 0, 4-byte pixels) as the blit at
// alpha 128 draws a keyed source of the body where there is ink: each such
// pixel becomes (body >> 1 & 0x7F7F7F) + (pixel >> 1 & 0x7F7F7F). 1, or 0
// without AVX2 (nothing drawn).
int AverageMonoRows32(const SoftTextJob &j);

// Cache rows read through a table of pixels: out[r × columns + i] =
// values[byte (I0 + i, R0 + r) of the cell], for the job's columns and rows;
// eight pixels a gather with AVX2, one at a time without.
void ExpandCacheRows(const SoftTextJob &j, const uint32_t *values, uint32_t *out);
