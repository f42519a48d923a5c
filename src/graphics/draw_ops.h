// The draw operations of the graph side: a graph at a point, stretched,
// mirrored, in part, onto four free corners, triangles of coloured vertices,
// a graph fill, a string, a capture of the draw screen, a thick line. Each
// checks its graph and the draw state, does what both back ends share (movie
// frame, mask, software front screen, subtract emulation) and hands the draw
// to the Direct3D twin for texture graphs, else to the DirectDraw and
// software twin. All positions are draw-screen pixels.
#pragma once
#include "graphics/draw_geometry.h"
#include <stdint.h>

struct GraphRecord;

// 0 or -1; while graphics are suspended or the clip is empty 0 without drawing.
int DrawGraphAtPoint(int x, int y, int graph, int transparent);
// Reversed corners mirror.
int DrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawGraphMirrored(int x, int y, int graph, int transparent);
// Corners top-left, top-right, bottom-right, bottom-left.
int DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                  int transparent);
// The (sourceX, sourceY, width, height) rectangle of the graph at (x, y);
// mirror flips it left to right.
int DrawGraphPart(int x, int y, int sourceX, int sourceY, int width, int height, int graph, int transparent,
                  int mirror);
int DrawGraphPartStretched(int x1, int y1, int x2, int y2, int sourceX, int sourceY, int width, int height,
                           int graph, int transparent);
// kind: PolygonKind; graph UntexturedPolygon draws the vertex colours alone.
const int UntexturedPolygon = -5;
int DrawPolygonPrimitive(const PolygonVertex *vertices, int count, int kind, int graph, int transparent);
int FillGraphColor(int graph, int red, int green, int blue, int alpha);
// Copies the draw-screen rectangle into the graph; flag goes to Direct3D only.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph, int flag);
// colour: a screen pixel value; thickness 0 or less counts as 1.
int DrawWideLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness);

// What the draws share around their twin: the rectangle that the mask and the
// software front screen work on, and subtraction on Direct3D in two passes.
struct GraphDraw {
    GraphRecord *Graph;
    IntRect Rect;
    bool SoftFront;   // software rendering onto the front screen
    bool Subtract;    // blend mode 3 on the Direct3D path
};
// Whether the draw needs its rectangle.
bool DrawNeedsRect(const GraphDraw &d);
void BeginGraphDraw(const GraphDraw &d);
// Returns result, after the draw's own steps.
int EndGraphDraw(const GraphDraw &d, int result);
