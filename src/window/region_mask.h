// The inside of a window-region mask as rectangles: the runs of pixels that
// have any non-zero byte, row by row, left to right; a row whose runs are those
// of the row above makes that row's rectangles one taller instead. Computing
// only, so it is also built natively; the window side hands the rectangles to
// the system in one call.
#pragma once
#include <stdint.h>

struct MaskRect {
    int32_t Left, Top, Right, Bottom;  // the layout of a RECT
};

// A tracked block of `reserve` bytes followed by the runs' rectangles (*count
// of them), to be freed with MV_FREE; null for a negative size, a bytes-per-pixel
// value outside 1 to 4, a pitch shorter than a row, or no memory.
// Kernels.Reference runs the plain pixel-by-pixel scan in place of the wide one.
void *CollectMaskRects(int width, int height, const void *pixels, int pitch, int bytesPerPixel, int reserve,
                       int *count);
