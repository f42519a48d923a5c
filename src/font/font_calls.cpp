#include "font/font_gdi.h"

const FontGdiCalls RealFontGdiCalls = {
    ::CreateFontA, ::CreateCompatibleDC, ::SelectObject, ::GetTextMetricsA,
    ::GetGlyphOutlineA, ::DeleteDC, ::DeleteObject, ::GetOEMCP,
};

FontGdiCalls FontGdi = RealFontGdiCalls;
