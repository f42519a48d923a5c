// The GDI calls of the fonts, through one table that tests copy and change
// slot by slot (a face refused, a device context that cannot be made, given
// text metrics, counted glyph calls).
#pragma once
#include <windows.h>

struct FontCallTable {
    // The font object of a face, size and weight, and its deletion.
    HFONT(WINAPI *CreateFontA)(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                               DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision,
                               DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
    BOOL(WINAPI *DeleteObject)(HGDIOBJ object);
    // The memory device context the font is selected into for its metrics and glyphs.
    HDC(WINAPI *CreateCompatibleDC)(HDC dc);
    HGDIOBJ(WINAPI *SelectObject)(HDC dc, HGDIOBJ object);
    BOOL(WINAPI *DeleteDC)(HDC dc);
    BOOL(WINAPI *GetTextMetricsA)(HDC dc, LPTEXTMETRICA metrics);
    DWORD(WINAPI *GetGlyphOutlineA)(HDC dc, UINT code, UINT format, LPGLYPHMETRICS metrics, DWORD size,
                                    LPVOID buffer, const MAT2 *matrix);
    // The OEM code page, which picks the default font's character set.
    UINT(WINAPI *GetOEMCP)();
};

extern const FontCallTable *FontCalls;
