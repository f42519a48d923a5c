// The texture path of the string draw: one glyph of a texture cache drawn
// through the graph draws, the edge (edged fonts, in the edge bright) under the
// body (in the body bright). Horizontal text draws the glyph's cell of the
// cache graph; vertical text turns it a quarter turn clockwise (its top faces
// right) by mapping the whole cache graph under a clip narrowed to the glyph,
// so that no graph is made per glyph unless the text is also scaled. The
// blend graph, the bright and the clip are as they were afterwards.
#pragma once
#include "font/font_state.h"
#include <stdint.h>

// (cx, cy): the entry's cell; (x, y): the text's top-left (vertical: of its
// column, a line height wide); pen: the distance from the text's start.
void DrawTextureGlyph(const FontRecord *f, const GlyphEntry *entry, int cx, int cy, int x, int y, double pen,
                      int scaled, double scaleX, double scaleY, int vertical, uint32_t bodyBright,
                      uint32_t edgeBright);
