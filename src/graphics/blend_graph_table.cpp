/*
 * Fills BlendGraphAlphaTable with a clamped ramp: borderRange 255 and borderParam 128 give s 256,
 * c 0, entry i = i.
 */
#include "graphics/blend_graph_table.h"
#include "memimg/blend_tables.h"

int BuildBlendGraphAlphaTable(const GraphRecord *, int borderParam, int borderRange)
{
    int n = borderRange + 1;
    int s = 65536 / n;
    int c = 256 - (s + 256) * borderParam / 256;
    for (int i = 0; i < 256; i++) {
        int v = i * 256 / n + c;
        BlendGraphAlphaTable[i] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return 0;
}
