// The cells of a type 3 software cache kept as pixels, each cache value read
// once through the edged pixel table (EdgedPixelValues): a glyph drawn again
// with the same colours and depth is then blitted from its pixels as a glyph
// image would be, in place of reading the table for every pixel of every draw.
// A cell's pixels are made again when the table has changed since, and
// forgotten when a glyph is rendered into the cell.
#pragma once
#include "font/font_state.h"
#include <stdint.h>

// Makes room for the font's kept pixels (four bytes for each byte of its
// cache bitmap). False when the font has no 8-bit software cache or memory
// fails.
bool KeepEdgedCells(FontRecord *f);

// Makes the glyph's pixels (below) from its cell with the table as it is now.
void MakeEdgedCell(const SoftGlyph &g, uint32_t *pixels);

// The pixels of the glyph in cache slot `slot` (its pixel (0, 0); g.Width
// pixels a row, so that a glyph's pixels lie together, in fewer cache lines
// than rows of the cell's width) for the table as it is now, made from its
// cell where they are not current. The font's room must have been made.
// Inline, as it runs for every glyph drawn; the making is out of line.
inline const uint32_t *EdgedCellPixels(FontRecord *f, const SoftGlyph &g, int slot)
{
    uint32_t *pixels = f->EdgedCells + (g.Cell - f->CacheBitmap);
    // A software cache is one column of cells: slot k is the k-th cell down,
    // the one whose stamp ForgetEdgedCell clears for its top row.
    uint64_t &stamp = f->EdgedCellStamps[slot];
    const uint64_t now = Fonts.EdgedPixels.Generation;
    if (stamp != now || !now) {
        MakeEdgedCell(g, pixels);
        stamp = now;
    }
    return pixels;
}

// The cell whose top row is y in the cache bitmap is being rendered again.
void ForgetEdgedCell(FontRecord *f, int y);

void FreeEdgedCells(FontRecord *f);
