// The string draws of the renderers' text twins. Blended or anti-aliased
// text is drawn into the font's work surface first and then drawn like a
// graph, so that it blends as a graph does; plain text is written straight
// into the target. On Direct3D the glyphs of a font's texture cache are drawn
// through the graph draws; a font without a texture cache goes to the back
// end's twin.
#include "d3d/d3d.h"
#include "font/font.h"
#include "font/text_work.h"
#include "graphics/dd_draw.h"
#include "graphics/draw_state.h"
#include "graphics/graph_clients.h"
#include "graphics/renderer.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include <string.h>

static int DrawThroughWorkSurface(int x, int y, const char *text, uint32_t colour, int font, FontRecord *record,
                                  uint32_t edgeColour, int vertical)
{
    PrepareTextCacheSurfaces(font);
    Surface2DRecord *part = GetSurface2D(record->WorkSurface);
    SurfaceData *data = part ? GetSurfaceData(part->Data) : nullptr;
    MEMIMG *work = data && HasMEMIMGPixels(&data->Image) ? &data->Image : nullptr;
    // Onto memory-image screens the draw measures the string as it walks it.
    if (work && Screen.MemImgScreens)
        return MeasureAndDrawThroughWorkImage(work, SoftwareDrawTarget(), x, y, text, colour, font, edgeColour,
                                              vertical, GetBlendGraphImage());
    const TextExtent size = MeasureGlyphString(x, y, text, colour, font, edgeColour, vertical);
    if (!work) return -1;
    if (WriteStringToWorkImage(work, text, colour, font, edgeColour, vertical, size) < 0) return -1;
    const WorkBlitState kept = BeginWorkBlit(x, y, size);
    SoftRenderer.DrawSurface2D(x, y, record->WorkSurface, 1);
    EndWorkBlit(kept);
    return 0;
}

int DrawSoftwareFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                           int vertical)
{
    if (!DDDrawReady()) return -1;
    FontRecord *record = LookupFontRecord(font);
    if (!record) return -1;
    if (record->UsesTextureCache) return Direct3DRenderer.DrawFontString(x, y, text, colour, font, edgeColour, vertical);
    bool plainMode = Draw.BlendMode == BlendNone || (Draw.BlendMode == BlendAlpha && DrawBlendParam() == 255);
    if (Screen.ColorDepth != 8 && ((record->FontType & 2) || !plainMode))
        return DrawThroughWorkSurface(x, y, text, colour, font, record, edgeColour, vertical);
    const TextExtent size = MeasureGlyphString(x, y, text, colour, font, edgeColour, vertical);
    if (Screen.MemImgScreens) {
        MEMIMG *target = SoftwareDrawTarget();
        if (!target) return -1;
        return DrawGlyphString(1, x, y, 0, 1.0, 1.0, text, colour, target, &Draw.DrawClipRect, 1, font, edgeColour,
                               -1, vertical, nullptr) < 0
                   ? -1
                   : 0;
    }
    EndDirect3DWork();
    IntRect dest = {x, y, x + size.cx, y + size.cy};
    if (BeginSoftwareDraw(nullptr, 0, nullptr, &dest, 1, &colour, &edgeColour) < 0) return -1;
    DrawGlyphString(1, x, y, 0, 1.0, 1.0, text, colour, Screen.SoftDraw.DestImage, &Draw.DrawClipRect, 1, font,
                    edgeColour, -1, vertical, nullptr);
    EndSoftwareDraw();
    return 0;
}

int DrawTextureFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                          int vertical)
{
    const FontRecord *f = LookupFontRecord(font);
    if (!f || !f->UsesTextureCache) return SoftRenderer.DrawFontString(x, y, text, colour, font, edgeColour, vertical);
    if (IsDrawScreenUnrenderable()) return -1;
    PrepareTextCacheSurfaces(font);
    const IntRect clip = Draw.DrawClipRect;
    // The draw itself may fail (graphics suspended): the string is still taken as drawn.
    DrawGlyphString(1, x, y, 0, 1.0, 1.0, text, colour, nullptr, &clip, 1, font, edgeColour,
                    text ? (int)strlen(text) : 0, vertical, nullptr);
    return 0;
}

static const GraphFontCalls FontGraphCalls = {
    ResetFontTable, InitFontSystem, EndFontSystem, RecreateAllFonts, DrawSoftwareFontString, DrawTextureFontString,
};
const GraphFontCalls *GraphFonts = &FontGraphCalls;
