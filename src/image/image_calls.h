// The GDI calls of the image code (the BMP loader's conversion and the DIB
// sections) go through one table of functions, so that tests can count the
// objects made and deleted and make any call fail. The real table is in
// image_gdi.cpp.
#pragma once
#include <windows.h>

struct ImageCallTable {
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

extern const ImageCallTable *ImageCalls;
