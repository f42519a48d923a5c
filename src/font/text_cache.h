// The glyph cache of a font: square cells of one size, placed by slot number
// (slots fill a column top to bottom, then the next column), replaced in ring
// order. The texture cache is a 16-bit texture graph at least 512 × 512; the
// software cache a bitmap one cell wide, 1 bit per pixel for mono fonts
// without edge and 8 bits otherwise.
#pragma once
#include "font/font_state.h"

struct TextCacheGeometry {
    int Width, Height;   // pixels
    int Capacity;        // cells
    int CellsPerColumn;
};

// capacitySetting 0 lets the geometry choose. 0, or -1 for a cell that is not
// positive or a cache too large to be made.
int ComputeTextureCacheGeometry(int cell, int capacitySetting, TextCacheGeometry *g);
int ComputeSoftwareCacheGeometry(int cell, int capacitySetting, TextCacheGeometry *g);

// The software cache of the record's cell size and type with the table's
// capacity setting: geometry, bits per pixel, pitch and the bitmap (one byte
// longer than its rows: mono rows are read two bytes at a time). 0, or -1 with
// nothing allocated when the bitmap is above the block limit or memory fails.
int SetupSoftwareTextCache(FontRecord *f);
// The texture cache's geometry for the record's cell size.
int SetupTextureCacheGeometry(FontRecord *f);
// The texture cache's scratch image in the given 16-bit format: a cell wide
// (two for edged fonts) and a cell high (plus twice the edge), zeroed.
// 0, or -1 with nothing allocated.
int SetupTextureScratch(FontRecord *f, const PixelFormat *format);
// Whether a new font keeps its glyphs in a texture cache: not refused by the
// table's setting, texture graphs in use, and both 16-bit texture formats
// there (4 bits each of alpha and colour; 1 bit of alpha and 5 of colour).
int ChooseTextureCache();
// The scratch image's format of a texture cache: alpha for anti-aliased
// types, an alpha test for mono ones. Null when the platform has none.
const PixelFormat *TextureCacheFormat(int fontType);
// Frees what the set-ups allocated.
void FreeTextCacheMemory(FontRecord *f);

// Every character uncached, every entry empty with its own slot, the ring at 0.
// 0; -1 for an invalid handle.
int ClearTextCache(int font);
void ResetTextCache(FontRecord *f);

// The top-left pixel of a slot's cell.
inline void TextCacheCellPosition(const FontRecord *f, int slot, int *x, int *y)
{
    *x = slot / f->CellsPerColumn * f->CellSize;
    *y = slot % f->CellsPerColumn * f->CellSize;
}

// The edge actually drawn: the edge size for edged types, else 0.
inline int GlyphEdgeWidth(const FontRecord *f) { return f->FontType & FontTypeEdge ? f->EdgeSize : 0; }
