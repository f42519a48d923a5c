/*
 * Runs every graph draw through one sequence. CheckGraphDraw validates the graph and the draw
 * state, and the caller fills the rectangle only when DrawNeedsRect asks for it. PlaceOverlayMovie
 * refreshes a movie frame and may place an overlay instead of drawing. BeginGraphDraw opens the
 * mask, software-front and subtract steps, the graph's renderer draws, and EndGraphDraw closes
 * those steps in reverse order. Part draws narrow the shared draw clip with NarrowedClip and draw
 * the whole graph shifted, so the clip does the cutting.
 */
#include "graphics/draw_ops.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_clients.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include <math.h>

// 1 when the draw goes on; else the result to return (0 while drawing is
// off, -1 for an invalid graph or a blend graph smaller than it).
static int CheckGraphDraw(int graph, GraphDraw *d)
{
    // Suspension and drawing-off are checked before the graph, so an invalid handle still gives 0
    // while either holds.
    if (Draw.GraphicsSuspended || Draw.DrawingOff) return 0;
    d->Graph = GetGraphRecord(graph);
    if (!d->Graph) return -1;
    // A blend graph, when one is set, must cover the graph in both width and height.
    if (Draw.BlendGraph != -1) {
        GraphRecord *blend = GetGraphRecord(Draw.BlendGraph);
        if (!blend || blend->Width < d->Graph->Width || blend->Height < d->Graph->Height) return -1;
    }
    WindowView.WaitWhileInactive();
    d->SoftFront = Screen.SoftwareRendering && Draw.DrawScreen == DrawScreenFront;
    d->Subtract = Draw.BlendMode == BlendSubtract && d->Graph->Format.Texture;
    // The rectangle starts empty; callers set it only when some step needs it.
    d->Rect = {0, 0, 0, 0};
    return 1;
}

bool DrawNeedsRect(const GraphDraw &d) { return d.Subtract || Draw.MaskActive || d.SoftFront; }

// The graph's movie frame before the draw; true when the movie is an overlay,
// which is placed instead of drawn.
static bool PlaceOverlayMovie(int graph, const GraphDraw &d, int x, int y, int scale, bool overlayAllowed)
{
    // The movie frame is refreshed whether or not the movie is an overlay; only a placement result
    // of 1 skips the draw.
    if (d.Graph->Movie == -1) return false;
    GraphMovies->RefreshFrame(graph, 0);
    return GraphMovies->PlaceOverlay(d.Graph->Movie, overlayAllowed, x, y, scale) == 1;
}

void BeginGraphDraw(const GraphDraw &d)
{
    const IntRect &r = d.Rect;
    // Runs the mask first, then the stale software front image, then subtraction. EndGraphDraw
    // undoes these in the opposite order, so the two calls pair around the renderer call.
    if (Draw.MaskActive) SoftRenderer.BeginMaskedDraw(r.left, r.top, r.right, r.bottom);
    if (d.SoftFront && Screen.FrontImageStale) RefreshSoftFrontImage();
    if (d.Subtract) BeginSubtractiveBlend(&d.Rect);
}

int EndGraphDraw(const GraphDraw &d, int result)
{
    const IntRect &r = d.Rect;
    if (d.Subtract) EndSubtractiveBlend(&d.Rect);
    if (Draw.MaskActive) SoftRenderer.EndMaskedDraw(r.left, r.top, r.right, r.bottom);
    if (d.SoftFront) PresentSoftFrontRect(&d.Rect);
    return result;
}

int DrawGraphAtPoint(int x, int y, int graph, int transparent)
{
    GraphDraw d;
    int go = CheckGraphDraw(graph, &d);
    if (go != 1) return go;
    if (DrawNeedsRect(d)) d.Rect = {x, y, x + d.Graph->Width, y + d.Graph->Height};
    // A placed overlay returns -1 without the Begin and End steps or the renderer call.
    if (PlaceOverlayMovie(graph, d, x, y, 1, true)) return -1;
    BeginGraphDraw(d);
    int result = GraphRenderer(d.Graph)->DrawGraphAtPoint(x, y, d.Graph, transparent, 1);
    return EndGraphDraw(d, result);
}

int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent)
{
    GraphDraw d;
    int go = CheckGraphDraw(graph, &d);
    if (go != 1) return go;
    if (DrawNeedsRect(d)) {
        d.Rect = {x1, y1, x2, y2};
        // Reversed corners mirror the draw, so the rectangle is ordered for the mask and
        // front-screen steps.
        OrderRectCorners(&d.Rect);
    }
    // The overlay scale is the whole-number width ratio: 250 pixels for a 100-wide graph gives 2.
    // A zero-width graph uses 1, so nothing divides by zero.
    if (PlaceOverlayMovie(graph, d, x1, y1, d.Graph->Width ? (x2 - x1) / d.Graph->Width : 1, true)) return -1;
    BeginGraphDraw(d);
    int result = GraphRenderer(d.Graph)->DrawGraphStretched(x1, y1, x2, y2, d.Graph, transparent, 1);
    return EndGraphDraw(d, result);
}

int DrawGraphMirrored(int x, int y, int graph, int transparent)
{
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return -1;
    // Swapping the x corners mirrors the graph: at x 10, a 32-wide graph is stretched from 42 back
    // to 10.
    return DrawGraphStretched(x + g->Width, y, x, y + g->Height, graph, transparent);
}

int DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                  int transparent)
{
    GraphDraw d;
    int go = CheckGraphDraw(graph, &d);
    if (go != 1) return go;
    if (DrawNeedsRect(d)) {
        // Takes the bounds of the four corners truncated to int, starting from a large left and
        // top and from zero right and bottom.
        IntRect r = {0xFFFFFF, 0xFFFFFF, 0, 0};
        const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
        for (int i = 0; i < 4; i++) {
            int x = (int)xs[i], y = (int)ys[i];
            if (x < r.left) r.left = x;
            if (x > r.right) r.right = x;
            if (y < r.top) r.top = y;
            if (y > r.bottom) r.bottom = y;
        }
        d.Rect = r;
    }
    // A quad never places an overlay and ignores the result, but it still refreshes the movie
    // frame.
    PlaceOverlayMovie(graph, d, 0, 0, 0, false);
    BeginGraphDraw(d);
    // The twins take the corners top-left, top-right, bottom-left, bottom-right.
    int result = GraphRenderer(d.Graph)->DrawGraphQuad(x1, y1, x2, y2, x4, y4, x3, y3, d.Graph, transparent);
    return EndGraphDraw(d, result);
}

// Truncated toward zero and kept inside int.
static int TruncToInt(double v)
{
    // For example, 3e9 gives 2147483647 and -7.9 gives -7.
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? (int)-2147483647 - 1 : (int)v;
}

// The clip narrowed for the length of one draw, put back on every return.
struct NarrowedClip {
    IntRect Kept;
    // The requested rectangle is cut by the current clip, so the clip can only narrow. The
    // destructor restores the old clip on every return, including the early -1 below.
    explicit NarrowedClip(IntRect r) : Kept(Draw.DrawClipRect)
    {
        ClipRectByRect(&r, &Kept);
        PutDrawClipRect(&r);
    }
    ~NarrowedClip() { PutDrawClipRect(&Kept); }
};

int DrawGraphPart(int x, int y, int sourceX, int sourceY, int width, int height, int graph, int transparent,
                  int mirror)
{
    NarrowedClip clip({x, y, x + width, y + height});
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return -1;
    // The graph is mirrored at x + sourceX + width − its width, which puts source column sourceX +
    // width − 1 at x and column sourceX at x + width − 1.
    if (mirror) return DrawGraphMirrored(x + sourceX + width - g->Width, y - sourceY, graph, transparent);
    // The whole graph is drawn shifted so that source pixel (sourceX, sourceY) lands on (x, y):
    // with x 100 and sourceX 20 it starts at 80, and the clip cuts it down to the part.
    return DrawGraphAtPoint(x - sourceX, y - sourceY, graph, transparent);
}

int DrawGraphPartStretched(int x1, int y1, int x2, int y2, int sourceX, int sourceY, int width, int height,
                           int graph, int transparent)
{
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return -1;
    if (width <= 0 || height <= 0) return 0;
    // Reversed corners ask for mirroring on that axis; the ordered rectangle becomes the clip.
    bool mirrorX = x2 < x1, mirrorY = y2 < y1;
    IntRect dest = {x1, y1, x2, y2};
    OrderRectCorners(&dest);
    NarrowedClip clip(dest);
    double sx = ((double)dest.right - dest.left) / width, sy = ((double)dest.bottom - dest.top) / height;
    // The whole graph's rectangle, scaled and placed so that the source
    // rectangle lands on the destination; conversions truncate toward zero.
    auto span = [](int from, int sign, int before, int after, double scale, int *lo, int *hi) {
        *lo = TruncToInt(from - sign * trunc(before * scale));
        *hi = TruncToInt(from + sign * trunc(after * scale));
    };
    int left, right, top, bottom;
    // Example: dest 0..200 showing a part 50 wide from sourceX 10 of a 100-wide graph gives sx =
    // 4, so the whole graph spans −40..360 and the clip shows source columns 10..60. Mirrored, the
    // span runs backwards from the right edge, and the reversed corners make DrawGraphStretched
    // mirror.
    if (!mirrorX)
        span(dest.left, 1, sourceX, g->Width - sourceX, sx, &left, &right);
    else
        span(dest.right, -1, sourceX, g->Width - sourceX, sx, &left, &right);
    if (!mirrorY)
        span(dest.top, 1, sourceY, g->Height - sourceY, sy, &top, &bottom);
    else
        span(dest.bottom, -1, sourceY, g->Height - sourceY, sy, &top, &bottom);
    return DrawGraphStretched(left, top, right, bottom, graph, transparent);
}

int FillGraphColor(int graph, int red, int green, int blue, int alpha)
{
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return -1;
    // Hands the fill to the graph's renderer without the draw-state checks of the other draws.
    return GraphRenderer(g)->FillGraph(g, red, green, blue, alpha);
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph, int flag)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return -1;
    WindowView.WaitWhileInactive();
    // The Direct3D scene is ended before the capture, whichever renderer serves the graph;
    // drawing-off does not stop the capture.
    Direct3DRenderer.EndScene();
    return GraphRenderer(g)->CaptureDrawScreen(x1, y1, x2, y2, g, flag);
}
