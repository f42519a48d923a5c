// Text on Direct3D: the fonts draw the glyphs of a font's texture cache
// through the graph draws.
#include "d3d/d3d.h"
#include "graphics/graph_clients.h"

int G_D3D_DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical)
{
    return GraphFonts->DrawTextureString(x, y, text, colour, font, edgeColour, vertical);
}
