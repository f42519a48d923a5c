// The 360 span loops of the perspective triangle, by key (triangle3d_decision.h),
// the 120 of the untextured triangle, and the plain oracle that tests hold them to.
#pragma once
#include "memimg/triangle3d_setup.h"

// Walks the rows of SpanTable that the set-up left in ts. zGiven: ts has a Z
// buffer (test, and write when zWrite).
typedef void (*Triangle3DLoopProc)(const TriangleSetup &ts, int zGiven, int zWrite);

// The loop of a key; null outside 0..359.
Triangle3DLoopProc Triangle3DLoop(int keyIndex);
// The table by thirds, 120 loops each, from keys 0, 120 and 240.
extern const Triangle3DLoopProc *const Triangle3DVertexColourLoops;
extern const Triangle3DLoopProc *const Triangle3DWhiteBrightLoops;
extern const Triangle3DLoopProc *const Triangle3DBrightLoops;

// The loop of a key for the untextured triangle, whose texels are all ones
// and are never read; null outside 0..359 and for keys other than direct ones.
Triangle3DLoopProc Triangle3DUntexturedLoop(int keyIndex);
extern const Triangle3DLoopProc *const Triangle3DUntexturedLoops;

// The same walk with every setting tested per pixel, written from the channel
// rules rather than the packed steps and the product tables: what every loop
// must store, byte for byte. Tests run it in place of the loop through
// Kernels.Reference.
void ReferenceTriangle3DLoop(int keyIndex, const TriangleSetup &ts, int zGiven, int zWrite);
