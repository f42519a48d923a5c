// Mono glyphs on 4-byte pixels drawn eight pixels at a time with AVX2, where
// the processor has it and the system saves its registers: each group of
// eight pixels through one masked store, so pixels that keep their value are
// neither read nor written. The bytes are those of the SSE2 loops.
#pragma once
#include "font/soft_text_kernels.h"

// Whether the mono loops draw here; tests turn it off to reach the SSE2 loops.
extern bool SoftTextAvx2;

// Draws the whole job (horizontal, type 0, 4-byte pixels): 1, or 0 without
// AVX2 (nothing drawn).
int DrawMonoRows32(const SoftTextJob &j, int trans);
