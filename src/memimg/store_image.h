// Storing a GraphImage (and an optional second one that supplies alpha) into
// a MEMIMG through the conversion blit, with the palette, the run codes and
// the premultiplied copy brought up to date.
#pragma once
#include "image/graph_image.h"
#include "memimg/memimg.h"

// Converts the rectangle (srcX, srcY, width, height) of src to (dstX, dstY) of
// dst. alpha, when given, covers the source and gives the stored alpha;
// transToAlpha gives pixels of dst's transparent colour alpha 0 (in images
// with alpha). The rectangle is cut to what lies inside the images. 0, or the
// conversion's negative result (an empty rectangle), before anything else of
// dst changed. A palette dst gets PaletteCount = highest index + 1 and all 256
// entries from src's palette; a store of the whole image's size rebuilds the
// run codes and premultiplied copy of a dst that has them, any other store
// marks them stale.
int StoreGraphImageInMEMIMG(const GraphImage *src, const GraphImage *alpha, MEMIMG *dst, int srcX, int srcY,
                            int width, int height, int dstX, int dstY, int transToAlpha);
