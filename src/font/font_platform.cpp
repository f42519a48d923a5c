// The font code's platform calls in the Windows build: the display's state
// and colours, the glyph call on a memory device context, and the graphs and
// graph draws of the texture cache.
#include "font/font_platform.h"
#include "font/font_calls.h"
#include "font/text_cache_graph.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface2d.h"
#include "memimg/memimg.h"

namespace {

int OutputUnavailable() { return IsDirectDrawOutput() && !GetDirectDrawObject(); }

// The depth of the screens text is drawn on. Software screens are 16-bit
// MEMIMGs at a graph depth of 16 and 32-bit ones otherwise (as the screens are
// made), while ColorDepth follows the desktop in window mode: a 16-bit
// software screen over a 32-bit desktop, or a 32-bit one asked for at 8 bits.
int ScreenColorDepth()
{
    if (Screen.MemImgScreens) return GetGraphColorDepth() == 16 ? 16 : 32;
    return Screen.ColorDepth ? Screen.ColorDepth : 16;
}

// The colour of a screen pixel value: the palette entry on 8-bit screens, the
// software screens' standard format, or the screen's format.
int DecodeColor(uint32_t value, int *red, int *green, int *blue)
{
    if (!Screen.MemImgScreens && Screen.ColorDepth == 8) {
        if (value > 255) return -1;
        const PALETTEENTRY &e = Screen.PaletteEntries[value];
        *red = e.peRed, *green = e.peGreen, *blue = e.peBlue;
        return 0;
    }
    const PixelFormat *format = &Screen.ScreenFormat;
    if (Screen.SoftwareRendering)
        format = GetStandardPixelFormat(GetGraphColorDepth() == 16 ? MemImgColor16 : MemImgColor32, 0, 0);
    return DecodePixel(format, value, red, green, blue, nullptr);
}

// One batch of glyph calls: a memory context with the font selected.
struct GlyphBatch {
    HDC Dc;
    HGDIOBJ Previous;
} Batch;

int BeginGlyphs(const FontRecord *f, int *ascent)
{
    HDC dc = FontCalls->CreateCompatibleDC(nullptr);
    if (!dc) return -1;
    HGDIOBJ previous = FontCalls->SelectObject(dc, (HFONT)f->FontObject);
    if (!previous || previous == HGDI_ERROR) {
        FontCalls->DeleteDC(dc);
        return -1;
    }
    TEXTMETRICA tm = {};
    FontCalls->GetTextMetricsA(dc, &tm);
    *ascent = tm.tmAscent;
    Batch = {dc, previous};
    return 0;
}

uint32_t GlyphOutline(unsigned code, int gray, GlyphMetrics *m, uint32_t size, void *buffer)
{
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm = {};
    DWORD r = FontCalls->GetGlyphOutlineA(Batch.Dc, code, gray ? GGO_GRAY4_BITMAP : GGO_BITMAP, &gm, size, buffer,
                                          &identity);
    *m = {gm.gmBlackBoxX, gm.gmBlackBoxY, gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y, gm.gmCellIncX, gm.gmCellIncY};
    return r == GDI_ERROR ? GlyphCallFailed : (uint32_t)r;
}

void EndGlyphs()
{
    FontCalls->SelectObject(Batch.Dc, Batch.Previous);
    FontCalls->DeleteDC(Batch.Dc);
    Batch = {};
}

int AddWorkSurface(const FontRecord *f, int *notify)
{
    GraphFormat format = {};
    format.AlphaChFlag = f->FontType & FontTypeAntialias ? 1 : 0;
    format.SystemMemory = 1;
    format.ColorBitDepth = (uint8_t)ScreenColorDepth();
    int surface = AddSurface2D(Screen.Width ? Screen.Width : 640, Screen.Height ? Screen.Height : 480, 0, 0, -1,
                               nullptr, 0, 0, &format);
    if (surface < 0) return -1;
    SetSurface2DNotifyFlag(surface, notify);
    return surface;
}

void DeleteWorkSurface(int surface) { DeleteSurface2D(surface); }

}  // namespace

static const FontPlatformCalls DisplayCalls = {
    OutputUnavailable, ScreenColorDepth, EncodeScreenColor, DecodeColor, BeginGlyphs, GlyphOutline, EndGlyphs,
    AddWorkSurface, DeleteWorkSurface, TransferToTextCacheGraph, TextureGraphsInUse, TextureCacheGraphFormat,
    MakeTextCacheGraph, DeleteTextCacheGraph, SelectBlendGraph, SetBrightPacked, SetDrawClipRect, DrawGraphPart,
    DrawGraphPartStretched, DrawGraphQuad, DeriveSubGraph,
};

const FontPlatformCalls *FontPlatform = &DisplayCalls;
