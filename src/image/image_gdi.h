// DIB sections drawn into through GDI, for the image code.
#pragma once
#include <windows.h>

enum SectionFailure { SectionNotMade = 1, SectionWithoutPixels = 2 };

// Makes a DIB section of `header` (colours as RGB values) and draws into it
// through `draw` on a memory DC compatible with the screen, which is deleted
// before the return. The section and its pixels, or null with *failure set
// and no GDI object left.
HBITMAP DrawIntoNewSection(const BITMAPINFO *header, void **pixels, void (*draw)(HDC dc, const void *context),
                           const void *context, SectionFailure *failure);
