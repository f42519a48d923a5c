// The set-up of one perspective triangle: which rows it covers inside the draw
// clip (the span table) and the fixed-point planes of everything the span
// loops interpolate, with the pointers and table rows they read (the
// TriangleSetup). The loops only add steps to what the set-up leaves.
#pragma once
#include "core/rect.h"
#include "core/routines.h"
#include "memimg/memimg.h"
#include "memimg/screen_vertex.h"
#include <stdint.h>

// One row of the span table: the first column and the pixel count, already
// clipped (count 0: nothing to draw in the row).
struct SpanTableRow {
    int16_t FirstX;
    int16_t Count;
};

// Rows are emitted from row 0 to row 8190 at most (the end of the row range
// stays below 8191 << 18), so a walk fills at most 8191 records.
enum { SpanTableRows = 8192 };

// One table shared by every triangle: one triangle at a time.
extern SpanTableRow SpanTable[SpanTableRows];

// The interpolants, each a signed int32 of the value times its scale.
enum Triangle3DInterpolant {
    TriQ = 0,   // rhw, 2^26
    TriUQ = 1,  // u × rhw, 2^26
    TriVQ = 2,  // v × rhw, 2^26
    TriZ = 3,   // depth, 2^24
    TriR = 4,   // vertex red, green, blue and alpha bytes, 2^14
    TriG = 5,
    TriB = 6,
    TriA = 7,
    TriInterpolants = 8,
};

struct Triangle3DPlane {
    int32_t Row;    // the value at x = 0 on the centre line of the first row
    int32_t StepX;  // per pixel to the right
    int32_t StepY;  // per row down
};

struct TriangleSetup {
    int32_t FirstRow;
    int32_t RowCount;  // records of SpanTable filled
    Triangle3DPlane P[TriInterpolants];

    uint8_t *DstRow;  // the first row's pixels
    int32_t DstPitch;
    uint8_t *ZRow;    // null and 0 without a Z buffer
    int32_t ZPitch;

    const uint8_t *TexPixels;
    int32_t TexPitch, TexWidth, TexHeight;
    const void *TexPalette;
    uint32_t TexKey;  // the texture's transparent colour as stored

    const uint8_t *BlendPixels;  // null and 0 without a blend graph
    int32_t BlendPitch;

    int32_t Param;                // the blend parameter, 0..255
    uint32_t Bright;              // 0x00RRGGBB
    const int32_t *MulP;          // Mul255Table row of the parameter
    const int32_t *SignedP;       // SignedMul255Table row of the parameter, at j = 0
    const int32_t *BrightRow[3];  // Mul255Table rows of the bright's red, green, blue
};

// Sorts, tests and walks one triangle: 1 with SpanTable and *ts filled, 0 when
// it is dropped (outside the clip or the depth range, lower or narrower than
// 1.1 pixels, or of zero area), SpanTable then untouched. The clip must lie
// inside the destination (and so inside the Z buffer), with top at least 0.
// planes: how many interpolants from TriQ on the loop reads; the set-up may
// leave those from TriR on 0 when it reads none of them. Kernels.Reference
// computes every plane one at a time, the rules the faster pairs must match.
int SetupTriangle3D(TriangleSetup *ts, const ScreenVertex *v, const IntRect &clip, const MEMIMG *dest,
                    const MEMIMG *zBuffer, const MEMIMG *texture, const MEMIMG *blendGraph, int param, uint32_t bright,
                    int planes = TriInterpolants);

// The int32 arithmetic of the fixed-point values wraps modulo 2^32.
inline int32_t WrapAdd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t WrapMul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
