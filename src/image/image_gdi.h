// The GDI calls of the image code (the BMP loader's conversion and the DIB
// sections), reached through one table so that tests can count the objects
// made and deleted and make any call fail. It holds the real calls unless a
// test swaps an entry.
#pragma once
#include <windows.h>

struct ImageGdiCalls {
    HDC(WINAPI *CreateCompatibleDC)(HDC dc);
    BOOL(WINAPI *DeleteDC)(HDC dc);
    HBITMAP(WINAPI *CreateDIBSection)(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section,
                                       DWORD offset);
    BOOL(WINAPI *DeleteObject)(HGDIOBJ object);
    HGDIOBJ(WINAPI *SelectObject)(HDC dc, HGDIOBJ object);
    int(WINAPI *GetObjectA)(HANDLE object, int size, void *out);
    int(WINAPI *SetDIBitsToDevice)(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                                   UINT startScan, UINT scanLines, const void *bits, const BITMAPINFO *info,
                                   UINT usage);
    int(WINAPI *StretchDIBits)(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                               int srcHeight, const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
};

extern ImageGdiCalls ImageGdi;

enum SectionFailure { SectionNotMade = 1, SectionWithoutPixels = 2 };

// Makes a DIB section of `header` (colours as RGB values) and draws into it
// through `draw` on a memory DC compatible with the screen, which is deleted
// before the return. The section and its pixels, or null with *failure set
// and no GDI object left.
HBITMAP DrawIntoNewSection(const BITMAPINFO *header, void **pixels, void (*draw)(HDC dc, const void *context),
                           const void *context, SectionFailure *failure);
