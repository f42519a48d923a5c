// The back end's triangle twins: the deformed graph draw as two flat
// triangles, one flat triangle, and polygon lists through the perspective
// triangle.
#include "graphics/renderer.h"
#include "graphics/dd_draw.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "memimg/triangle3d.h"
#include <math.h>

int G_DD_DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       GraphRecord *graph, int transparent)
{
    // Coordinates are truncated toward zero, not rounded: 10.9 becomes 10 and -0.5 becomes 0.
    return G_DD_DrawGraphQuadInt((int)x1, (int)y1, (int)x2, (int)y2, (int)x3, (int)y3, (int)x4, (int)y4, graph,
                                 transparent);
}

int G_DD_DrawGraphQuadInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, GraphRecord *graph,
                          int transparent)
{
    // Corner 1 maps to texel (0,0), 2 to (w,0), 3 to (0,h) and 4 to (w,h). The triangles share
    // edge 2-3, so corners come in the order top-left, top-right, bottom-left, bottom-right, not
    // around the outline.
    int w = graph->Width, h = graph->Height;
    TexturedTriangle2D first = {{{x1, y1, 0, 0}, {x2, y2, w, 0}, {x3, y3, 0, h}}};
    TexturedTriangle2D second = {{{x2, y2, w, 0}, {x3, y3, 0, h}, {x4, y4, w, h}}};
    G_DD_DrawTexturedTriangle(&first, graph, transparent, 0);
    G_DD_DrawTexturedTriangle(&second, graph, transparent, 0);
    // Returns 0 even when either triangle fails.
    return 0;
}

int G_DD_DrawTexturedTriangle(const TexturedTriangle2D *triangle, GraphRecord *graph, int transparent, int colour)
{
    if (!DDDrawReady()) return -1;
    Surface2DRecord *part = nullptr;
    SurfaceData *data = nullptr;
    // A null graph draws untextured: part and data stay null and the triangle is filled with
    // colour.
    if (graph && !GraphPart(graph, &part, &data)) return -1;
    const MEMIMG *blend = GetBlendGraphImage();
    MEMIMG view;
    // With MemImg screens the triangle goes straight into the software target and no surface is
    // locked. A missing target still returns 0.
    if (Screen.MemImgScreens) {
        MEMIMG *target = SoftwareDrawTarget();
        if (target)
            RenderMEMIMGTriangle2D(target, data ? PartImage(part, data, &view) : nullptr, triangle, transparent,
                                   blend, colour);
        return 0;
    }
    // Pending Direct3D work is finished before the surface is taken for software drawing.
    EndDirect3DWork();
    // The spans fill the right column and the bottom row of the corners too,
    // and a texel is read at the largest u and v: both rectangles reach one
    // past the largest corner.
    IntRect dest = {1000000, 1000000, -1000000, -1000000}, source = dest;
    for (const TriangleVertex2D &v : triangle->v) {
        if (v.x < dest.left) dest.left = v.x;
        if (v.y < dest.top) dest.top = v.y;
        if (v.x > dest.right) dest.right = v.x;
        if (v.y > dest.bottom) dest.bottom = v.y;
        if (v.u < source.left) source.left = v.u;
        if (v.v < source.top) source.top = v.v;
        if (v.u > source.right) source.right = v.u;
        if (v.v > source.bottom) source.bottom = v.v;
    }
    dest.right++;
    dest.bottom++;
    source.right++;
    source.bottom++;
    // The source is clipped to the part. For example, u reaching 64 in a part 64 wide gives right
    // 65, which is clipped back to 64. An empty result draws nothing and returns 0.
    if (part) {
        IntRect inPart = {0, 0, part->Width, part->Height};
        ClipRectByRect(&source, &inPart);
        if (source.left >= source.right || source.top >= source.bottom) return 0;
    }
    uint32_t flat = (uint32_t)colour;
    // flat is passed by address and read again afterwards, so the colour drawn is whatever
    // BeginSoftwareDraw leaves in it.
    if (BeginSoftwareDraw(part, 0, part ? &source : nullptr, &dest, 0, part ? nullptr : &flat, nullptr) < 0)
        return -1;
    RenderMEMIMGTriangle2D(Screen.SoftDraw.DestImage, Screen.SoftDraw.SourceImage, triangle, transparent, blend,
                           (int)flat);
    EndSoftwareDraw();
    return 0;
}

int G_DD_DrawPolygonList(const ScreenVertex *triangles, int count, GraphRecord *graph, int transparent, int plain,
                         int zFlag)
{
    if (!DDDrawReady()) return -1;
    Surface2DRecord *part = nullptr;
    SurfaceData *data = nullptr;
    if (graph && !GraphPart(graph, &part, &data)) return -1;
    const MEMIMG *blend = GetBlendGraphImage();
    // Z is tested against the target's Z image only when zFlag is 1. Any other value draws with no
    // Z image.
    MEMIMG *zImage = zFlag == 1 ? Screen.TargetZImage : nullptr;
    MEMIMG view;
    if (Screen.MemImgScreens) {
        MEMIMG *target = SoftwareDrawTarget();
        if (!target) return 0;
        const MEMIMG *texture = data ? PartImage(part, data, &view) : nullptr;
        // Each triangle takes three consecutive vertices, so triangles must hold 3*count entries.
        for (int i = 0; i < count; i++) {
            if (plain == 1)
                RenderMEMIMGTriangle3D(target, zImage, texture, triangles + 3 * i, transparent, blend, 0, 0, 0, 0);
            else
                RenderMEMIMGTriangle3D(target, zImage, texture, triangles + 3 * i, transparent, blend, Draw.ZWrite,
                                       1, 1, 0);
        }
        return 0;
    }
    EndDirect3DWork();
    // The perspective spans can reach the column and row one past the
    // largest corner's whole pixel.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < count * 3; i++) {
        minX = fminf(minX, triangles[i].x);
        minY = fminf(minY, triangles[i].y);
        maxX = fmaxf(maxX, triangles[i].x);
        maxY = fmaxf(maxY, triangles[i].y);
    }
    // Truncating, then subtracting 1 and adding 2, leaves a margin: x from 10.5 to 40.2 gives left
    // 9 and right 42.
    IntRect dest = {(int)minX - 1, (int)minY - 1, (int)maxX + 2, (int)maxY + 2};
    // The whole part is offered as the source rather than a box built from the vertices.
    IntRect source = {0, 0, part ? part->Width : 0, part ? part->Height : 0};
    if (BeginSoftwareDraw(part, 0, part ? &source : nullptr, &dest, 0, nullptr, nullptr) < 0) return -1;
    for (int i = 0; i < count; i++) {
        if (plain == 1)
            RenderMEMIMGTriangle3D(Screen.SoftDraw.DestImage, zImage, Screen.SoftDraw.SourceImage,
                                   triangles + 3 * i, transparent, blend, 0, 0, 0, 1);
        else
            RenderMEMIMGTriangle3D(Screen.SoftDraw.DestImage, zImage, Screen.SoftDraw.SourceImage,
                                   triangles + 3 * i, transparent, blend, 1, 1, 0, 1);
    }
    EndSoftwareDraw();
    return 0;
}
