// Blended or anti-aliased text goes through the font's work image: the string
// is written keyed (or at alpha 0) into the image's top-left box of the
// string's measured size, and that box is then drawn onto the screen like a
// graph, so that the text blends as a graph does.
#pragma once
#include "core/rect.h"
#include "font/text_draw.h"
#include "memimg/memimg.h"
#include <stdint.h>

// Writes the string into the work image's box (0, 0, size) after keying the
// box, under a draw clip narrowed to the box (restored after). The image's
// key becomes one that neither text colour takes (0 with an alpha channel).
// DrawGlyphString's result.
int WriteStringToWorkImage(MEMIMG *work, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                           int vertical, const TextExtent &size);

// The draw state for the work image's blit: the draw clip narrowed to the
// string's box at (x, y) and the bright white; EndWorkBlit puts them back.
struct WorkBlitState {
    IntRect Clip;
    uint32_t Bright;
};
WorkBlitState BeginWorkBlit(int x, int y, const TextExtent &size);
void EndWorkBlit(const WorkBlitState &kept);

// The whole draw onto a memory-image target: the string written into the work
// image and its box drawn at (x, y) with the draw state at full bright, cut
// by the draw clip; blend is the blend graph's image or null. 0, or -1 when
// the string could not be written.
int DrawStringThroughWorkImage(MEMIMG *work, MEMIMG *target, int x, int y, const char *text, uint32_t colour,
                               int font, uint32_t edgeColour, int vertical, const TextExtent &size,
                               const MEMIMG *blend);
// The same draw with the string measured on the way (the string draw's
// measure, DrawGlyphString mode 0): the walk that collects the glyphs to blend
// them one by one gives the size, so that only a draw that does not collect
// them walks the string once more to measure it.
int MeasureAndDrawThroughWorkImage(MEMIMG *work, MEMIMG *target, int x, int y, const char *text, uint32_t colour,
                                   int font, uint32_t edgeColour, int vertical, const MEMIMG *blend);
