// The unscaled blit: a whole source MEMIMG drawn one to one onto a destination
// MEMIMG under the current blend mode, parameter, bright, an optional blend
// image and the source's transparent colour or alpha channel, clipped by the
// draw clip rectangle.
#pragma once
#include "memimg/memimg.h"

// Draws src with its top-left pixel at (x, y) of dest. trans: 0 draws every
// pixel, nonzero leaves out the key colour or uses the alpha channel (exactly
// 1 lets a source with valid run codes take the run-code path when nothing is
// clipped). blend: a Mono8 image read at the source's own coordinates, or null.
// Draws nothing (silently) for images of different kinds, a palette or alpha
// destination, a kind other than the colour kinds, a blend image smaller than
// the source, an empty clip, a mode above 4 and parameter 0 in modes 1 to 3.
// Not re-entrant: one blit at a time (the library lock sees to it).
void RenderMEMIMGAt(MEMIMG *dest, const MEMIMG *src, int x, int y, int trans, const MEMIMG *blend);

// Test seam: told the key of the kernel of every draw that reaches one (also
// when Kernels.Reference runs the plain reference in its place); see
// BlitKernelName.
extern void (*BlitKernelTrace)(int keyIndex);
