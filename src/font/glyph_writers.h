// Glyph writers: a glyph bitmap as the system's glyph call returns it, written
// with its edge into a font's cache in the form the drawing code reads.
//   Software cache, per cell byte: type 0 keeps the 1-bit rows; type 1 holds
//   0 nothing, 1 body, 2 edge; type 2 the level - 1; type 3 the body level - 1
//   in the low nibble and the largest neighbouring body level - 1 in the high.
//   Texture cache, per 16-bit scratch pixel: white with alpha; edged types
//   keep the edge in a second half to the right, whose grey edge accumulates
//   the coverage of every body pixel that reaches it.
#pragma once
#include "core/rect.h"
#include "font/font_state.h"
#include <stdint.h>

// One glyph's bitmap: rows top first, Pitch bytes apart; 1 bit per pixel most
// significant first, or (Gray) one byte per pixel holding a level 0..16.
// Width and Height are the pixels to write; the caller keeps them inside both
// the bitmap and the cell (less twice the edge).
struct GlyphBitmap {
    const uint8_t *Bits;
    int Pitch;
    int Width, Height;
    int Gray;
};

// The 1 entries of the edge mask of edge sizes 2, 3 and 4: row n + e, column m + e.
extern const char *const GlyphEdgeMasks[3];

// Calls visit(m, n) for every offset of the edge pattern of edge size e:
// the pixel itself for 0, its four neighbours for 1, GlyphEdgeMasks for 2 to
// 4, the whole (2e + 1) square from 5 up.
template <class Visit>
void ForEachEdgeOffset(int e, Visit visit)
{
    if (e <= 0) {
        visit(0, 0);
    } else if (e == 1) {
        visit(-1, 0), visit(1, 0), visit(0, -1), visit(0, 1);
    } else if (e <= 4) {
        const char *mask = GlyphEdgeMasks[e - 2];
        for (int n = -e; n <= e; n++)
            for (int m = -e; m <= e; m++, mask++)
                if (*mask == '1') visit(m, n);
    } else {
        for (int n = -e; n <= e; n++)
            for (int m = -e; m <= e; m++) visit(m, n);
    }
}

// Writes the glyph into the software cell whose top row is y. The cell's rows
// were cleared before.
void WriteGlyphToSoftwareCache(FontRecord *f, int y, const GlyphBitmap &g);

// Writes the glyph into the (cleared) scratch image of a texture cache and
// gives the rectangle of the scratch's body half that goes to the cache graph;
// edged types send the same rectangle of the edge half (at the cell size to
// its right) to the edge graph's area.
void WriteGlyphToTextureScratch(FontRecord *f, const GlyphBitmap &g, IntRect *transfer);

// The scratch value of level v: white with alpha v - 1 in the 4-bit alpha
// format (computed in 16 bits for any format).
uint16_t TextureAlphaValue(const PixelFormat &format, int v);
