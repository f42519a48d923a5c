// Writing images into graphs, which records where the pixels came from so that
// the graph restore handler can read them again, and the restore of graphs'
// surfaces after a loss.
#include "core/handle.h"
#include "d3d/d3d_entries.h"
#include "graphics/dd_graph.h"
#include "graphics/dd_seam.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_surfaces.h"
#include "image/image_graph.h"
#include "movie/movie_service.h"
#include <ddraw.h>

int TransferImageToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const char *fileName,
                         int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage, int sourceX,
                         int sourceY, int handle, int reloadOption)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    StoreGraphSourceName(handle, fileName);
    g->SourceX = sourceX;
    g->SourceY = sourceY;
    g->ReloadOption = reloadOption;
    if (g->Format.Texture)
        return G_D3D_TransferImageToGraph(format, bitmap, alphaBitmap, sourceX, sourceY, g, bitmapFlag, image,
                                          alphaImage);
    return G_DD_TransferImageToGraph(format, bitmap, alphaBitmap, sourceX, sourceY, g, bitmapFlag, image, alphaImage);
}

int TransferImageRectToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const char *fileName,
                             int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage,
                             const IntRect *source, int destX, int destY, int handle, int reloadOption)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    StoreGraphSourceName(handle, fileName);
    g->SourceX = source->left;
    g->SourceY = source->top;
    g->ReloadOption = reloadOption;
    if (g->Format.Texture)
        return G_D3D_TransferImageRectToGraph(format, bitmap, alphaBitmap, source, destX, destY, g, bitmapFlag, image,
                                              alphaImage);
    return G_DD_TransferImageRectToGraph(format, bitmap, alphaBitmap, source, destX, destY, g, bitmapFlag, image,
                                         alphaImage);
}

int RestoreGraphSurfaces(int handle)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    if (g->Format.Texture)
        G_D3D_RestoreGraphSurface(g);
    else
        G_DD_RestoreGraphSurface(g);
    if (MovieRecord *m = GetMovieRecord(g->Movie)) {
        if (m->Surface7 && DDIsLost(m->Surface7) != DD_OK) DDRestore(m->Surface7);
        if (m->Surface4 && DDIsLost(m->Surface4) != DD_OK) DDRestore(m->Surface4);
    }
    return 0;
}

int RestoreAllGraphSurfaces()
{
    if (!IsGraphManagementStarted() || Draw.GraphicsSuspended) return 0;
    RestoreLostScreenSurfaces();
    for (int slot = 0; slot < GraphTable.Mark; slot++)
        if (GraphRecord *g = GraphRecordAt(slot))
            RestoreGraphSurfaces(MakeResourceHandle(slot, g->Counter, HandleKindGraph));
    return 0;
}
