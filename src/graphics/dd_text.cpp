// The back end's text twin: the fonts draw the string.
#include "graphics/dd_draw.h"
#include "graphics/graph_clients.h"

int G_DD_DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                        int vertical)
{
    return GraphFonts->DrawSoftwareString(x, y, text, colour, font, edgeColour, vertical);
}
