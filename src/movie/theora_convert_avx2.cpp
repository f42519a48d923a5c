// The block conversion 16 blocks a step with AVX2. This file alone is built
// with AVX2 code generation, and its loop runs only where the processor and
// the system have AVX2 (theora_convert.cpp decides).
#include "movie/theora_convert.h"
#include "movie/yuv_block_rows.h"

int ConvertBlockRowsAvx2(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v, uint8_t *d0,
                         uint8_t *d1, int chroma)
{
#if defined(__AVX2__)
    return ConvertBlockRows<Avx2Lanes>(y0, y1, u, v, d0, d1, chroma);
#else
    (void)y0, (void)y1, (void)u, (void)v, (void)d0, (void)d1, (void)chroma;
    return 0;
#endif
}
