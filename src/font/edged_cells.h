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

// The pixels of the glyph in cache slot `slot` (its pixel (0, 0);
// f->BitmapPitch pixels a row) for the table as it is now, made from its cell
// where they are not current. The font's room must have been made.
const uint32_t *EdgedCellPixels(FontRecord *f, const SoftGlyph &g, int slot);

// The cell whose top row is y in the cache bitmap is being rendered again.
void ForgetEdgedCell(FontRecord *f, int y);

void FreeEdgedCells(FontRecord *f);
