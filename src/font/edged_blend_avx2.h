// Type 3 glyphs blended straight from the cache onto 32-bit targets with
// AVX2, where the processor has it: each group of eight cache values becomes
// its eight source pixels in registers and goes through the blit's own AVX2
// rule for an alpha source (memimg/blit_alpha32_avx2.h), with no scratch rows
// written and read again. The pixels are those of the table of every cache
// value's pixel blitted by the kernel.
#pragma once
#include "font/soft_text_kernels.h"

// Draws the whole job (horizontal, type 3) in blit mode 0, 2 or 3 at the
// blit's parameter, reading cache value v as values[v] (EdgedPixelValues):
// 1, or 0 with nothing drawn below Kernels.SimdLevel 2 or where a row's last
// group of eight would pass the end of the target's row.
int BlendEdgedRows32(const SoftTextJob &j, const uint32_t *values, int mode, int param);
