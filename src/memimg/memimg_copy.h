// Copies out of a MEMIMG through the conversion blit: into another MEMIMG
// (reading the draw screen into a graph) and into a GraphImage (presenting
// and the mask screen).
#pragma once
#include "core/rect.h"
#include "image/graph_image.h"
#include "memimg/memimg.h"

// The source rectangle (null: the whole source) converted into the
// destination at (x, y), every option off. The conversion's result; -1 when
// nothing of the rectangle lies inside both images.
int CopyMEMIMGRect(MEMIMG *dst, const MEMIMG *src, const IntRect *rect, int x, int y);

// Only from MemImgColor16 and MemImgColor32 images without palette and alpha:
// (x, y, width, height) of the source into the image at (dstX, dstY); with
// skipTransparent pixels equal to transColor (a raw source pixel) are left out.
void CopyMEMIMGToGraphImage(GraphImage *dst, const MEMIMG *src, int x, int y, int width, int height,
                            int dstX, int dstY, uint32_t transColor, int skipTransparent);
