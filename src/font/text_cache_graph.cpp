#include "font/text_cache_graph.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/renderer.h"

int TextureGraphsInUse() { return CanCreateTextureGraphs(); }

const PixelFormat *TextureCacheGraphFormat(int alphaChannel, int alphaTest)
{
    return Direct3DRenderer.SelectTexturePixelFormat(alphaChannel, alphaTest, 0, 0);
}

// The graph is made with the font's own new-graph settings (16 bits, alpha
// for grey glyphs, an alpha test for mono ones, a texture), whatever the
// program has set; its settings are put back afterwards.
int MakeTextCacheGraph(FontRecord *f, int *notify)
{
    const int antialias = f->FontType & FontTypeAntialias ? 1 : 0;
    const bool edged = (f->FontType & FontTypeEdge) != 0;
    const int alphaChannel = GetNewGraphAlphaChannel(), transparent = GetNewGraphTransparent();
    const int depth = GetNewGraphColorDepth(), texture = CanCreateTextureGraphs();
    SetNewGraphAlphaChannel(antialias);
    SetNewGraphTransparent(!antialias);
    SetNewGraphColorDepth(16);
    SetNewGraphTexture(1);
    // An edge graph left from a cache graph deleted on its own goes with it.
    if (f->EdgeGraph >= 0) DestroyGraph(f->EdgeGraph, 0);
    f->CacheGraph = CreateBlankGraph(f->CacheWidth * (edged ? 2 : 1), f->CacheHeight, 0);
    f->EdgeGraph = -1;
    // The derivation clips the width to the right half.
    if (edged && f->CacheGraph >= 0)
        f->EdgeGraph = DeriveSubGraph(f->CacheWidth, 0, 2 * f->CacheWidth, f->CacheHeight, f->CacheGraph);
    SetNewGraphTransparent(transparent);
    SetNewGraphAlphaChannel(alphaChannel);
    SetNewGraphColorDepth(depth);
    SetNewGraphTexture(texture);
    if (f->CacheGraph < 0) return -1;
    SetGraphNotifyFlag(f->CacheGraph, notify);
    FillGraphColor(f->CacheGraph, 255, 255, 255, 0);
    return 0;
}

int TransferToTextCacheGraph(FontRecord *f, const IntRect *rect, int x, int y)
{
    return TransferImageRectToGraph(&f->Scratch.Format, nullptr, nullptr, nullptr, 0, &f->Scratch, nullptr, rect, x,
                                    y, f->CacheGraph, 0);
}

void DeleteTextCacheGraph(int graph) { DestroyGraph(graph, 0); }
