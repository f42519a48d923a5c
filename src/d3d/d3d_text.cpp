// Text on Direct3D: the glyphs of a font's texture cache drawn through the
// graph draws. A font without a texture cache goes to the back end's twin.
#include "d3d/d3d_entries.h"
#include "d3d/d3d_state.h"
#include "font/font_entries.h"
#include "graphics/draw_state.h"
#include "graphics/renderer.h"
#include <string.h>

int G_D3D_DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical)
{
    const FontRecord *f = LookupFontRecord(font);
    if (!f || !f->UsesTextureCache) return SoftRenderer.DrawFontString(x, y, text, colour, font, edgeColour, vertical);
    if (D3D.NotRenderable) return -1;
    PrepareTextCacheSurfaces(font);
    const IntRect clip = Draw.DrawClipRect;
    // The draw itself may fail (graphics suspended): the string is still taken as drawn.
    DrawGlyphString(1, x, y, 0, 1.0, 1.0, text, colour, nullptr, &clip, 1, font, edgeColour,
                    text ? (int)strlen(text) : 0, vertical, nullptr);
    return 0;
}
