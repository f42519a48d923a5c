/*
 * Picks a graph's texture format from its alpha, alpha-test, DrawValid and colour-depth settings,
 * as an index or as that index's pixel format.
 */
#include "d3d/d3d_texture_format.h"
#include "graphics/graph_table.h"

int G_D3D_ChooseTextureFormat(const GraphFormat *format)
{
    return ChooseTextureFormatIndex(format->AlphaChFlag, format->AlphaTestFlag, format->DrawValid,
                                    format->ColorBitDepth);
}

const PixelFormat *G_D3D_GetGraphTexturePixelFormat(const GraphFormat *format)
{
    return G_D3D_GetTexturePixelFormat(G_D3D_ChooseTextureFormat(format));
}
