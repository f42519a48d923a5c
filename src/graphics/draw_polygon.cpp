// Polygon draws: the caller's vertices weighed by the bright and the blend
// parameter, cut into triangles and handed to a back end; the thick line as a
// strip of two triangles.
#include "core/memory.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_clients.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/soft_bridge.h"
#include <math.h>
#include <stdint.h>

int DrawPolygonPrimitive(const PolygonVertex *vertices, int count, int kind, int graph, int transparent)
{
    if (Draw.GraphicsSuspended || Draw.DrawingOff) return 0;
    GraphRecord *g = nullptr;
    bool direct3D;
    if (graph == UntexturedPolygon) {
        // An untextured polygon goes to Direct3D only when new graphs are textures, Direct3D is
        // usable and rendering is not software. For a real graph, its own format decides.
        direct3D = Draw.NewGraph.Texture && Draw.Direct3DUsable && !Screen.SoftwareRendering;
    } else {
        g = GetGraphRecord(graph);
        if (!g) return -1;
        direct3D = g->Format.Texture != 0;
    }
    int triangles = PolygonTriangleCount(count, kind);
    // The triangle list holds up to three vertices for each one given.
    if (triangles < 0 || !vertices || (int64_t)count * 3 * (int64_t)sizeof(ScreenVertex) > INT32_MAX) return -1;
    WindowView.WaitWhileInactive();
    if (g && g->Movie != -1) GraphMovies->RefreshFrame(graph, 0);

    GraphDraw d = {g, {0, 0, 0, 0}, Screen.SoftwareRendering && Draw.DrawScreen == DrawScreenFront,
                   Draw.BlendMode == BlendSubtract && direct3D};
    if (DrawNeedsRect(d)) {
        // The rectangle is the vertex bounds widened by one pixel on each side and truncated to
        // int.
        float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
        for (int i = 0; i < count; i++) {
            minX = fminf(minX, vertices[i].x - 1);
            minY = fminf(minY, vertices[i].y - 1);
            maxX = fmaxf(maxX, vertices[i].x + 1);
            maxY = fmaxf(maxY, vertices[i].y + 1);
        }
        d.Rect = {(int)minX, (int)minY, (int)maxX, (int)maxY};
    }

    // built holds the weighed vertices in the caller's order; list holds them expanded to three
    // per triangle, which is what the renderer takes.
    ScreenVertex *built = (ScreenVertex *)MV_ALLOC(count * (int)sizeof(ScreenVertex));
    if (!built) return -1;
    ScreenVertex *list = (ScreenVertex *)MV_ALLOC(triangles * 3 * (int)sizeof(ScreenVertex));
    if (!list) {
        MV_FREE(built);
        return -1;
    }
    BuildScreenVertices(vertices, count, built, Draw.Bright, Draw.BlendMode, Draw.BlendParam,
                        Draw.DrawOffsetRect.left, Draw.DrawOffsetRect.top);
    ExpandPolygonTriangles(built, count, kind, list);

    BeginGraphDraw(d);
    const Renderer *renderer = direct3D ? &Direct3DRenderer : &SoftRenderer;
    // The renderer call sits between BeginGraphDraw and EndGraphDraw, and both buffers are freed
    // only after EndGraphDraw.
    int result = EndGraphDraw(d, renderer->DrawPolygonList(list, triangles, g, transparent, 0, 0));
    MV_FREE(list);
    MV_FREE(built);
    return result;
}

int DrawWideLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness)
{
    if (thickness <= 0) thickness = 1;
    // (nx, ny) is the line's normal, scaled below to half the thickness.
    double nx = (double)y2 - y1, ny = -((double)x2 - x1), length = sqrt(nx * nx + ny * ny);
    // A line of no length has no direction to be thick in.
    if (length == 0) return 0;
    nx *= thickness / 2.0 / length;
    ny *= thickness / 2.0 / length;
    int r, g, b;
    DecodeScreenColor(colour, &r, &g, &b);
    PolygonVertex v[4];
    // Example: (0,0) to (10,0) at thickness 4 gives the normal (0, −2). The corners (0,−2),
    // (10,−2), (0,2), (10,2) then make a strip of two triangles 4 pixels wide.
    const double corners[4][2] = {{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x1 - nx, y1 - ny}, {x2 - nx, y2 - ny}};
    for (int i = 0; i < 4; i++)
        v[i] = {(float)corners[i][0], (float)corners[i][1], 0, 0, (uint8_t)b, (uint8_t)g, (uint8_t)r, 255};
    // The polygon's result is not passed on; a line with length always returns 0.
    DrawPolygonPrimitive(v, 4, PolygonTriangleStrip, UntexturedPolygon, 0);
    return 0;
}
