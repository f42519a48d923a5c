// Drawing and measuring a string with a font: the string becomes units, the
// missing glyphs are rendered, and a pen walks the units by each glyph's
// advance plus the font's spacing, drawing each glyph on the way (mode 1) or
// only summing (any other mode).
#pragma once
#include "core/rect.h"
#include "core/routines.h"
#include "memimg/memimg.h"
#include <stdint.h>

// The text's extent (the system's SIZE).
struct TextExtent {
    int32_t cx, cy;
};

// The whole part of a pen position, toward zero; INT_MIN outside the int range.
inline int WholePen(double pen) { return TruncToInt32(pen); }

// x, y: the top-left of the text (vertical: of its column, a line height
// wide). Scales count only for a texture-cache font (in drawing only with the
// scale flag). colour and edgeColour are screen pixel values; they are
// multiplied by the draw bright. target, clip and trans serve the software
// cache; length -1 takes the whole string. The advance in whole pixels; 0
// for a null or empty string (size untouched); -1 while graphs are suspended,
// fonts are unavailable or the handle is invalid, and -1 with a log line of
// the reason when a software-cache font cannot draw into the target (none,
// or a pixel layout that does not fit the font type). The software cache
// writes in the target's own layout.
int DrawGlyphString(int mode, int x, int y, int scaleFlag, double scaleX, double scaleY, const char *text,
                    uint32_t colour, MEMIMG *target, const IntRect *clip, int trans, int font, uint32_t edgeColour,
                    int length, int vertical, TextExtent *size);

// The software glyphs of a draw (mode 1), kept in Fonts.Placed in place of
// being drawn, with the pixel values and layout they would be drawn with.
struct GlyphCollection {
    int Count;
    uint32_t Body, Edge;
    int Depth;
    uint32_t RenderedBefore;  // Fonts.GlyphsRendered when the first glyph was kept
    // Horizontal text: 1 while the box of each kept glyph (as DrawSoftwareGlyph
    // covers it) starts at or right of the end of every box before it; boxes
    // without pixels do not count. Vertical text: 0.
    int Apart;
    int64_t Reach;  // the rightmost end of the boxes so far
};
// DrawGlyphString with a software-cache font, its glyphs collected into
// collect (Count from 0) instead of drawn into target; size, when given,
// receives the extent as the measuring walk gives it (the walk is the same).
int CollectGlyphString(int x, int y, const char *text, uint32_t colour, MEMIMG *target, int font,
                       uint32_t edgeColour, int vertical, GlyphCollection *collect, TextExtent *size);

// The pixel value a software-cache draw into target writes for colour: the
// draw bright applied and black's bits cleared, in the target's layout.
uint32_t ShadedTextPixel(uint32_t colour, const MEMIMG *target);

// The string's size as the string draw measures it before drawing
// (DrawGlyphString mode 0).
TextExtent MeasureGlyphString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                              int vertical);

// The advance of the first length bytes of the text.
int MeasureStringWidth(const char *text, int length, int font, int vertical);
