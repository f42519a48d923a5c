// Box fills: a rectangle of a MEMIMG filled with one colour under the current
// blend mode, blend parameter and bright, clipped by the draw clip rectangle.
#pragma once
#include "memimg/memimg.h"

// rect: {x1, y1, x2, y2} in the image's pixels, corners in any order, right and
// bottom exclusive; null fills the whole image. colour: a raw pixel value of
// the image's kind. Palette and alpha images, other kinds, an empty clip, a
// mode above 4 and parameter 0 in modes 1 to 3 draw nothing.
void RenderMEMIMGFill(MEMIMG *img, const IntRect *rect, uint32_t colour);
void RenderMEMIMGBox(MEMIMG *img, int x1, int y1, int x2, int y2, uint32_t colour);
