// Writing images into graphs, which records where the pixels came from so that
// the graph restore handler can read them again, and the restore of graphs'
// surfaces after a loss.
#include "core/handle.h"
#include "graphics/renderer.h"
#include "graphics/draw_state.h"
#include "graphics/graph_clients.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/image_graph.h"
#include "graphics/screen_surfaces.h"
#include <ddraw.h>

// Records where the pixels come from before the graph's renderer writes them, so a restore handler
// can read the same rectangle again. Returns 0 without touching the record while graphics are
// suspended, -1 for a bad handle, or the renderer's result.
int TransferImageToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const char *fileName,
                         int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage, int sourceX,
                         int sourceY, int handle, int reloadOption)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    // The name, position and option are stored even when the renderer's transfer then fails.
    StoreGraphSourceName(handle, fileName);
    g->SourceX = sourceX;
    g->SourceY = sourceY;
    g->ReloadOption = reloadOption;
    return GraphRenderer(g)->TransferImage(format, bitmap, alphaBitmap, sourceX, sourceY, g, bitmapFlag, image,
                                           alphaImage);
}

int TransferImageRectToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const char *fileName,
                             int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage,
                             const IntRect *source, int destX, int destY, int handle, int reloadOption)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    StoreGraphSourceName(handle, fileName);
    // Only the source rectangle's top-left is kept, not destX and destY; a reload writes from this
    // point into the graph at its origin.
    g->SourceX = source->left;
    g->SourceY = source->top;
    g->ReloadOption = reloadOption;
    return GraphRenderer(g)->TransferImageRect(format, bitmap, alphaBitmap, source, destX, destY, g, bitmapFlag,
                                               image, alphaImage);
}

int RestoreGraphSurfaces(int handle)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    GraphRenderer(g)->RestoreGraph(g);
    GraphMovies->RestoreSurfaces(g->Movie);
    return 0;
}

// Screen surfaces are restored first, then every occupied slot below the high-water mark. Each
// handle is rebuilt from its slot and counter so that GetGraphRecord accepts it. The per-graph
// results are ignored and 0 is returned.
int RestoreAllGraphSurfaces()
{
    if (!IsGraphManagementStarted() || Draw.GraphicsSuspended) return 0;
    RestoreLostScreenSurfaces();
    for (int slot = 0; slot < GraphTable.Mark; slot++)
        if (GraphRecord *g = GraphRecordAt(slot))
            RestoreGraphSurfaces(MakeResourceHandle(slot, g->Counter, HandleKindGraph));
    return 0;
}
