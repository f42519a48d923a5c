// The set-up of a flat triangle and the row walk that every kernel runs.
// Positions and texel coordinates are 14.18 fixed point (one pixel or texel is
// 2^18); the set-up orders the corners, computes the u and v gradients once
// in double precision and the left and right edges with one integer division
// each, and the walk steps the edges row by row and clips each row's span.
// Sums wrap in uint32, so corners beyond ±8192 give some triangle rather than
// overflow; texel reads are still guarded by the unsigned texel test and
// writes by the clip.
#pragma once
#include "memimg/memimg.h"
#include "memimg/triangle2d.h"
#include <stdint.h>

struct FlatTriangleEdge {
    uint32_t startX, startY;  // 14.18
    int32_t stepX;            // 14.18 per row
    int32_t rows;             // whole rows
};

struct FlatTriangleSetup {
    int32_t dUdx, dUdy, dVdx, dVdy;  // 14.18 per destination pixel
    int32_t refX, refY;              // the leftmost corner's pixel
    uint32_t refU, refV;             // and its texel position, 14.18
    // Up to two edges a side; a side with one edge keeps it at index 1.
    FlatTriangleEdge leftEdges[2], rightEdges[2];
    int leftIndex, rightIndex;
    uint32_t curLeftX, curRightX;  // 14.18
    int32_t row;
    int32_t leftRowsLeft, rightRowsLeft;
    int32_t clipLeft, clipTop, clipRight, clipBottom;

    // The source (unset without one): widthFix and heightFix are its size
    // << 18, so that one unsigned comparison each rejects u and v on either side.
    struct {
        const uint8_t *pixels;
        int32_t pitch;
        uint32_t widthFix, heightFix;
        uint32_t transColor;
        const void *palette;
    } source;
    uint8_t *destPixels;
    int32_t destPitch;
    const uint8_t *blendPixels;  // null without a blend image
    int32_t blendPitch;

    const int32_t *parameterRow;        // Mul255Table row of the parameter
    const int32_t *signedParameterRow;  // SignedMul255Table row, at difference 0
    const int32_t *brightRowRed, *brightRowGreen, *brightRowBlue;
    int32_t param;     // 0..255
    uint32_t bright;   // 0x00RRGGBB
    uint32_t colour;   // one-colour triangles: the colour with the bright applied
};

// Whole part of a 14.18 value, rounding toward minus infinity.
inline int32_t FixedWhole(uint32_t a)
{
    return (int32_t)a >> 18;
}

// Fills s for the triangle on dest (geometry, clip, tables, source, blend
// image, prepared colour) from the draw state and the parameter p. -1 when the
// corners are collinear: nothing is drawn.
int SetupFlatTriangle(FlatTriangleSetup *s, MEMIMG *dest, const MEMIMG *src, const TexturedTriangle2D *tri,
                      const MEMIMG *blend, int p, int colour);

// The texel position of pixel (x, row), 14.18, wrapping.
inline void FlatTriangleTexel(const FlatTriangleSetup &s, int32_t x, int32_t row, uint32_t *u, uint32_t *v)
{
    const uint32_t dx = (uint32_t)x - (uint32_t)s.refX, dy = (uint32_t)row - (uint32_t)s.refY;
    *u = s.refU + dx * (uint32_t)s.dUdx + dy * (uint32_t)s.dUdy;
    *v = s.refV + dx * (uint32_t)s.dVdx + dy * (uint32_t)s.dVdy;
}

// One row down: false when the triangle is done.
inline bool AdvanceFlatTriangle(FlatTriangleSetup &s)
{
    s.curRightX += (uint32_t)s.rightEdges[s.rightIndex].stepX;
    s.curLeftX += (uint32_t)s.leftEdges[s.leftIndex].stepX;
    s.row++;
    s.leftRowsLeft--;
    s.rightRowsLeft--;
    if (s.leftRowsLeft <= 0) {
        if (s.leftIndex == 1) return false;
        const FlatTriangleEdge &e = s.leftEdges[s.leftIndex = 1];
        s.curLeftX = e.startX;
        s.row = FixedWhole(e.startY);
        s.leftRowsLeft = e.rows;
    }
    if (s.rightRowsLeft <= 0) {
        if (s.rightIndex == 1) return false;
        const FlatTriangleEdge &e = s.rightEdges[s.rightIndex = 1];
        s.curRightX = e.startX;
        s.rightRowsLeft = e.rows;
    }
    return true;
}

// Walks every row of the triangle and calls span(row, x, count) for each
// visible span: count pixels from column x, all inside the clip.
template <class Span>
inline void WalkFlatTriangle(FlatTriangleSetup &s, Span &&span)
{
    do {
        if (s.row >= s.clipBottom) return;  // rows only go down
        int32_t xs = FixedWhole(s.curLeftX);
        int32_t count = FixedWhole(s.curRightX) - xs + 1;
        if (xs < s.clipLeft) {
            count -= s.clipLeft - xs;
            xs = s.clipLeft;
        }
        if (s.row >= s.clipTop && xs < s.clipRight && count > 0) {
            if (count > s.clipRight - xs) count = s.clipRight - xs;
            span(s.row, xs, count);
        }
    } while (AdvanceFlatTriangle(s));
}

// The kernel of a key (triangle2d_decision.h); null for a key without one.
typedef void (*Triangle2DKernelProc)(FlatTriangleSetup &s);
Triangle2DKernelProc Triangle2DKernel(int keyIndex);

// The plain reference of the pixel rules in place of the kernel: the walk
// above, every pixel tested and drawn one at a time (triangle2d_reference.cpp).
void DrawFlatTriangleReference(FlatTriangleSetup &s, const MEMIMG *dest, const MEMIMG *src, const MEMIMG *blend,
                               int trans, uint32_t mode, int p, uint32_t bright);
