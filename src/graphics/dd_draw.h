// The DirectDraw and software back end's twins of the draw operations: every
// draw of a 2D graph, a filled triangle, a polygon, text, a capture of the
// draw screen and a graph fill. In software rendering a twin runs the software
// renderer on the target MEMIMG (the mask work image while the mask is on);
// on DirectDraw it first ends the Direct3D work, then blits directly where the
// software-draw bridge allows it, or draws on the bridge's views.
#pragma once
#include "graphics/graph_table.h"
#include "memimg/memimg.h"
#include "memimg/screen_vertex.h"
#include "memimg/triangle2d.h"
#include <stdint.h>

struct SurfaceData;
struct Surface2DRecord;

// One 2D surface unscaled with its top-left at (x, y).
int G_DD_DrawSurface2D(int x, int y, int surface, int transparent);
// coordKind 1: x and y are ints; otherwise they carry float bits.
int G_DD_DrawGraphAtPoint(int x, int y, GraphRecord *graph, int transparent, int coordKind);
// Reversed corners mirror. surface -1 draws the graph's own part.
int G_DD_DrawGraphStretched(int x1, int y1, int x2, int y2, GraphRecord *graph, int transparent, int coordKind,
                            int surface);
// Corners top-left, top-right, bottom-left, bottom-right. Always 0.
int G_DD_DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       GraphRecord *graph, int transparent);
int G_DD_DrawGraphQuadInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, GraphRecord *graph,
                          int transparent);
// Without a graph the triangle is filled with colour, a screen pixel value.
int G_DD_DrawTexturedTriangle(const TexturedTriangle2D *triangle, GraphRecord *graph, int transparent,
                              int colour);
// count triangles of three vertices; graph null draws them untextured.
int G_DD_DrawPolygonList(const ScreenVertex *triangles, int count, GraphRecord *graph, int transparent, int plain,
                         int zFlag);
// Copies the draw-screen rectangle, of the graph's size, into the graph.
int G_DD_GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphRecord *graph);
int G_DD_FillGraphColor(GraphRecord *graph, int red, int green, int blue, int alpha);
int G_DD_DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                        int vertical);
// The mask screen's capture and write-back around a draw on the current target.
int G_DD_BeginMaskedDraw(int x1, int y1, int x2, int y2);
int G_DD_EndMaskedDraw(int x1, int y1, int x2, int y2);

// Shared by the twins.
// Drawing is allowed: not refused, and the display started.
bool DDDrawReady();
// The MEMIMG the software renderer draws into in software rendering.
MEMIMG *SoftwareDrawTarget();
// Ends the Direct3D scene and sends its batch before DirectDraw touches a surface.
void EndDirect3DWork();
// The part's pixels as the software renderer reads them: the data's image,
// or a view of the part's rectangle when the part covers less than the data.
const MEMIMG *PartImage(const Surface2DRecord *part, SurfaceData *data, MEMIMG *view);
// The graph's first part and its data; false when either is missing.
bool GraphPart(const GraphRecord *graph, Surface2DRecord **part, SurfaceData **data);
