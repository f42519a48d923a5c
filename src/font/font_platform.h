// What the computing font code asks of the platform, as one table of calls:
// the display's answers (the availability of output, the screen depth and
// colours), the system's glyph call on a font, and the texture cache's
// graphs. The target build points it at the real calls (font_platform.cpp),
// the host build at host forms; tests point it at a copy with entries of
// their own.
#pragma once
#include "core/rect.h"
#include "font/font_state.h"
#include <stdint.h>

// A glyph's metrics as the glyph call gives them.
struct GlyphMetrics {
    uint32_t BlackBoxX, BlackBoxY;
    int32_t OriginX, OriginY;   // the black box's left and top from the pen on the base line
    int16_t CellIncX, CellIncY;
};

// The glyph call's failure (GDI_ERROR).
const uint32_t GlyphCallFailed = 0xFFFFFFFFu;

struct FontPlatformCalls {
    // 1 while fonts cannot be used: DirectDraw output without a DirectDraw object.
    int (*OutputUnavailable)();
    // The colour depth of the screens drawn on (the graph depth of software
    // screens, not the desktop's), 16 while unset.
    int (*ScreenColorDepth)();
    // The screen's pixel value of a colour and back (EncodeScreenColor, DecodeScreenColor).
    uint32_t (*EncodeColor)(int red, int green, int blue);
    int (*DecodeColor)(uint32_t value, int *red, int *green, int *blue);

    // A batch of glyph calls on the font: 0 and the font's ascent, or -1 when
    // no device context could be made or the font selected.
    int (*BeginGlyphs)(const FontRecord *f, int *ascent);
    // The glyph call on the batch's font with the identity transformation:
    // the character code, grey (4-bit levels) or 1-bit, the metrics out, and
    // the buffer and its size (0 and null ask for the size). The size, or
    // GlyphCallFailed.
    uint32_t (*GlyphOutline)(unsigned code, int gray, GlyphMetrics *metrics, uint32_t size, void *buffer);
    void (*EndGlyphs)();

    // Software cache: the font's screen-sized work surface (640 × 480 while
    // the screen size is unset) in the screen's depth, with an alpha channel
    // for anti-aliased fonts; its deletion sets *notify to 1. The handle, or -1.
    int (*AddWorkSurface)(const FontRecord *f, int *notify);
    void (*DeleteWorkSurface)(int surface);

    // Texture cache: the scratch rectangle into the font's cache graph at (x, y).
    int (*TransferToCacheGraph)(FontRecord *f, const IntRect *rect, int x, int y);

    // Texture cache: 1 when new graphs are textures drawn by Direct3D (the
    // new-graph texture setting on, Direct3D in use, rendering not software).
    int (*TextureGraphsInUse)();
    // Texture cache: the 16-bit texture format for an alpha channel or an
    // alpha test; null when there is none.
    const PixelFormat *(*TextureFormat)(int alphaChannel, int alphaTest);
    // Texture cache: the font's cache graph (twice as wide for edged fonts)
    // made with the font's new-graph settings, its edge graph derived from its
    // right half, its deletion setting *notify to 1, filled with white at
    // alpha 0. The new-graph settings are as they were afterwards. 0, or -1
    // with no cache graph.
    int (*MakeCacheGraph)(FontRecord *f, int *notify);
    // Deletes a graph without a log line.
    void (*DeleteGraph)(int graph);

    // The graph draws of the texture path and the draw-state setters around
    // them (the draw state itself is read from Draw).
    int (*SelectBlendGraph)(int graph, int borderParam, int borderRange);
    int (*SetBright)(uint32_t rgb);
    int (*SetClip)(int x1, int y1, int x2, int y2);
    int (*DrawGraphPart)(int x, int y, int sourceX, int sourceY, int width, int height, int graph, int transparent,
                         int mirror);
    int (*DrawGraphPartStretched)(int x1, int y1, int x2, int y2, int sourceX, int sourceY, int width, int height,
                                  int graph, int transparent);
    // Corners top-left, top-right, bottom-right, bottom-left.
    int (*DrawGraphQuad)(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                         int transparent);
    int (*DeriveGraph)(int x, int y, int width, int height, int parent);
};

extern const FontPlatformCalls *FontPlatform;
