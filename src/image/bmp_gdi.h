// The BMP loader's one way into GDI: the bitmaps it does not decode itself (1,
// 16 and 32 bits, bit fields) are drawn by GDI into a 24-bit DIB section. The
// target build has the GDI form; the native build a host form that checks what
// it is handed and converts the common layouts itself.
#pragma once
#include "image/dib.h"
#include "image/graph_image.h"

// header: the loader's header block, Size 40 and ClrUsed 0, with the palette
// (bit counts up to 8) or the three masks (bit fields) after it. bits: at least
// bitsSize bytes, which cover every row the header describes. On success fills
// the result with top-down RGB888 rows: Pitch the section's row rounded up to 4
// bytes, Height the absolute height. -1 after logging on failure, with nothing
// left allocated.
int ConvertBMPWithGDI(const DIBInfo *header, const void *bits, int bitsSize, GraphImage *result);
