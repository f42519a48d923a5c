// The DirectDraw and software back end's record of the renderer operations,
// and the choice of a graph's renderer.
#include "graphics/dd_backend.h"
#include "graphics/dd_draw.h"
#include "graphics/dd_graph.h"
#include "graphics/graph_table.h"
#include "graphics/renderer.h"

// Casts the table's untyped bitmap handles to the HBITMAP the DirectDraw transfer takes. Every
// other argument passes through unchanged.
static int TransferImage(const PixelFormat *format, void *bitmap, void *alphaBitmap, int sourceX, int sourceY,
                         GraphRecord *graph, int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage)
{
    return G_DD_TransferImageToGraph(format, (HBITMAP)bitmap, (HBITMAP)alphaBitmap, sourceX, sourceY, graph,
                                     bitmapFlag, image, alphaImage);
}

static int TransferImageRect(const PixelFormat *format, void *bitmap, void *alphaBitmap, const IntRect *source,
                             int destX, int destY, GraphRecord *graph, int bitmapFlag, const GraphImage *image,
                             const GraphImage *alphaImage)
{
    return G_DD_TransferImageRectToGraph(format, (HBITMAP)bitmap, (HBITMAP)alphaBitmap, source, destX, destY, graph,
                                         bitmapFlag, image, alphaImage);
}

// The capture copies the graph's size whatever the flag.
static int CaptureDrawScreen(int x1, int y1, int x2, int y2, GraphRecord *graph, int)
{
    return G_DD_GetDrawScreenGraph(x1, y1, x2, y2, graph);
}

static int DrawGraphStretched(int x1, int y1, int x2, int y2, GraphRecord *graph, int transparent, int coordKind)
{
    // Fills the back end call's extra last argument with -1, which the table's entry does not
    // carry.
    return G_DD_DrawGraphStretched(x1, y1, x2, y2, graph, transparent, coordKind, -1);
}

static int DrawPolygonList(ScreenVertex *triangles, int count, GraphRecord *graph, int transparent, int uvMode,
                           int zFlag)
{
    // uvMode becomes the back end's plain argument, where a value of 1 picks a different set of
    // arguments for RenderMEMIMGTriangle3D.
    return G_DD_DrawPolygonList(triangles, count, graph, transparent, uvMode, zFlag);
}

// Settings and pending work that only Direct3D has.
static int NothingToSet(int) { return 0; }
// Also fills the two later slots of the table that need no work in this back end.
static int NothingToDo() { return 0; }
static int NoBlendTexture(const GraphRecord *, int, int) { return 0; }

// The initializer is positional, so entries must stay in the order of Renderer's fields. The last
// ten slots are null, so nothing may call them through this table.
const Renderer SoftRenderer = {
    G_DD_CreateGraphSurface,
    G_DD_DeriveGraphSurface,
    G_DD_DeleteGraphSurface,
    TransferImage,
    TransferImageRect,
    G_DD_RestoreGraphSurface,
    G_DD_CopyMovieFrameToGraph,
    G_DD_FillGraphColor,
    CaptureDrawScreen,

    G_DD_DrawGraphAtPoint,
    DrawGraphStretched,
    G_DD_DrawGraphQuad,
    DrawPolygonList,
    G_DD_DrawFontString,

    G_DD_SelectDrawScreen,
    G_DD_ClearDrawTarget,
    G_DD_SetViewportFromRect,
    G_DD_SetMaskTarget,
    G_DD_SetWorldTransform,
    G_DD_SetViewTransform,
    G_DD_SetProjectionTransform,
    G_DD_SetZWriteEnabled,
    G_DD_SetZCompareFunction,
    NothingToSet,
    NothingToDo,
    NoBlendTexture,

    NothingToDo,
    NothingToDo,

    G_DD_BeginMaskedDraw,
    G_DD_EndMaskedDraw,
    G_DD_DrawSurface2D,

    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// A graph whose format has Texture set goes to Direct3DRenderer and every other graph to
// SoftRenderer. graph must not be null, because its format is read unconditionally.
const Renderer *GraphRenderer(const GraphRecord *graph)
{
    return graph->Format.Texture ? &Direct3DRenderer : &SoftRenderer;
}
