// The stretched blit: a whole source MEMIMG drawn into a destination rectangle
// of any size by nearest-neighbour sampling, mirrored when the rectangle's
// corners come reversed, under the same draw state as the unscaled blit.
#pragma once
#include "memimg/memimg.h"

// rect: {x1, y1, x2, y2} in destination pixels; the area from min to max of
// each pair, right and bottom excluded; x2 < x1 mirrors left-right, y2 < y1
// top-bottom. A rectangle of the source's size, not mirrored, is drawn by
// RenderMEMIMGAt. Sampling is in 16.16 fixed point with 64-bit steps, so any
// int rectangle samples inside the source. Draws nothing for the unscaled
// blit's refusals (kinds, destination, blend image smaller than the source,
// empty clip, modes, parameters) and for an empty rectangle or source.
// Not re-entrant: one blit at a time.
void RenderMEMIMGStretched(MEMIMG *dest, const MEMIMG *src, const IntRect *rect, int trans, const MEMIMG *blend);
