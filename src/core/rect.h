// Rectangles of the drawing code: left, top, right, bottom, right and bottom
// exclusive. IntRect has the layout of the system's RECT (checked in the target
// build), so the computing code can share rectangles without a Windows header.
#pragma once
#include <stdint.h>

struct IntRect {
    int32_t left, top, right, bottom;
};

// Clips a by b in place. The result lies inside b and is never inverted; a
// rectangle that misses b collapses onto b's border. Returns 0.
int ClipRectByRect(IntRect *a, const IntRect *b);
// Swaps the corners of a reversed rectangle. Returns 0.
int OrderRectCorners(IntRect *r);
// Width and height; either output may be null. Returns 0.
int MeasureRect(const IntRect *r, int *width, int *height);
