// DIB sections made from DIB data or straight from an image source: the
// window region, the toolbar bitmap and the 2D surfaces' GDI writes use them.
#pragma once
#include "image/pixel_format.h"
#include <windows.h>

// A new DIB section holding the picture of (header, bits), which stay the
// caller's: without a target 8 bits with the source's palette or 24 bits; for
// a target of 16, 24 or 32 bits the target's layout where GDI has one (a
// target it then describes differently is remade as RGB888). mirror not 0
// mirrors left to right. The caller deletes the section; null on failure.
HBITMAP CreateDIBGraph(const BITMAPINFO *header, const void *bits, int mirror, PixelFormat *target);
HBITMAP CreateDIBGraphFromSource(const char *name, const void *memory, int memorySize, int fromMemory, int mirror,
                                 PixelFormat *target);
HBITMAP CreateDIBGraphFromFile(const char *name, int mirror, PixelFormat *target);

// The draw state's colour-reduction dither mode, read for 16-bit targets. The
// draw state sits above the images: its reader is put here by graphics.
extern int (*DibDitherModeHook)();
