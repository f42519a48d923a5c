// The software text path: one glyph of a software cache copied into a MEMIMG,
// pixel by pixel, in the layout of a colour depth (the string draw takes the
// target image's own, SoftTextTargetDepth) and the font's type:
//   depth 8: one byte (types 0 and 1 only);
//   depth 16: RGB565 for types 0 and 1; four bytes for types 2 and 3, the
//     colour in bytes 0 and 1 and the alpha in byte 2;
//   depth 32: XRGB8888 for types 0 and 1, ARGB8888 for types 2 and 3.
// Pixels without ink keep their value when transparent, else become 0. Every
// combination of depth, type, direction and transparency has a loop of its own
// (soft_text_kernels.cpp); Kernels.Reference draws through the plain
// reference of these rules instead.
#pragma once
#include "core/rect.h"
#include "memimg/memimg.h"
#include <stdint.h>

struct SoftGlyph {
    const uint8_t *Cell;   // the cell's top row in the cache bitmap
    int Pitch;             // bytes per cache row
    int Width, Height;     // the glyph image in the cell
    int Type;              // FontType 0..3
};

// A glyph as DrawSoftwareGlyph would be asked to draw it.
struct PlacedGlyph {
    SoftGlyph Glyph;
    int64_t X, Y;
    int Vertical;
    int Slot;  // the cache slot the glyph was read from
};

// Draws the glyph with its pixel (0, 0) at (x, y) (horizontal), or turned a
// quarter turn clockwise (vertical): pixel (i, r) at column x - r, row y + i.
// Only pixels inside the clip (null: the whole target) and the target are
// written. body and edge are the pixel values C and E. Nothing is drawn at an
// unknown depth, for an anti-aliased type at depth 8, or into a target whose
// pixel size is not the layout's.
void DrawSoftwareGlyph(MEMIMG *target, const IntRect *clip, int depth, int vertical, int trans, const SoftGlyph &g,
                       int64_t x, int64_t y, uint32_t body, uint32_t edge);

// The layout's bytes per pixel, or 0 where nothing is drawn.
int SoftTextPixelBytes(int depth, int type);

// The depth whose layout fits the target image itself: 8 for palette pixels,
// 16 for MemImgColor16 (with or without alpha), 32 for MemImgColor32; 0 for
// no image or another kind.
int SoftTextTargetDepth(const MEMIMG *target);
// Why glyphs of the font type cannot be drawn into the target in its own
// layout (a log line), or null when they can.
const char *SoftTextRefusal(const MEMIMG *target, int type);
