/*
 * FontCalls starts out pointing at the real GDI functions.
 */
#include "font/font_calls.h"

static const FontCallTable GdiCalls = {
    ::CreateFontA,  ::DeleteObject,    ::CreateCompatibleDC, ::SelectObject,
    ::DeleteDC,     ::GetTextMetricsA, ::GetGlyphOutlineA,   ::GetOEMCP,
};

const FontCallTable *FontCalls = &GdiCalls;
