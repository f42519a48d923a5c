// The unused part of a texture larger than its graph: right of and below the
// graph's part it repeats the graph's last column and row, so that the
// bilinear filter and the edges of turned quads sample the graph's own colours.
#pragma once
#include "core/rect.h"
#include <stdint.h>

struct Surface3DData;

// The rectangle a write of `written` (texture texels) spreads over: stretched
// to the texture's right edge when it ends on the used part's right edge, and
// to its bottom when it ends on the used part's bottom edge.
IntRect EdgeRepeatArea(const IntRect &written, int usedWidth, int usedHeight, int textureWidth, int textureHeight);
// The same for a piece, whose texture's used part is its graph's.
IntRect PieceEdgeRepeatArea(const Surface3DData *piece, const IntRect &written, int textureWidth,
                            int textureHeight);
// Repeats the last column of `written` over the area to its right and its
// last row over the area below it. `pixels` addresses the area's top-left,
// which is the written rectangle's.
void RepeatWrittenEdges(void *pixels, int pitch, int bytesPerPixel, const IntRect &area, const IntRect &written);
