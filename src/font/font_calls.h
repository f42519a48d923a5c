// The GDI calls of the fonts, as one table that tests may change entry by
// entry (a face refused, a device context that cannot be made, given text
// metrics). Filled with the real calls.
#pragma once
#include <windows.h>

struct FontGdiCalls {
    HFONT(WINAPI *CreateFontA)(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                               DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision,
                               DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
    HDC(WINAPI *CreateCompatibleDC)(HDC dc);
    HGDIOBJ(WINAPI *SelectObject)(HDC dc, HGDIOBJ object);
    BOOL(WINAPI *GetTextMetricsA)(HDC dc, LPTEXTMETRICA metrics);
    DWORD(WINAPI *GetGlyphOutlineA)(HDC dc, UINT code, UINT format, LPGLYPHMETRICS metrics, DWORD size,
                                    LPVOID buffer, const MAT2 *matrix);
    BOOL(WINAPI *DeleteDC)(HDC dc);
    BOOL(WINAPI *DeleteObject)(HGDIOBJ object);
    UINT(WINAPI *GetOEMCP)();
};

extern FontGdiCalls FontGdi;
// The real calls, for a test to put back.
extern const FontGdiCalls RealFontGdiCalls;
