// Texture-graph pieces: a rectangle of a texture graph placed on a texture,
// with its four corners prebuilt as ScreenVertexes. The graph's part list
// holds the pieces' handles; the draws and the device restore walk the table.
#pragma once
#include "core/handle.h"
#include "memimg/screen_vertex.h"
#include <stdint.h>

struct GraphFormat;

struct Surface3DData : HandleRecordHead {
    int16_t X, Y;                  // place in the graph
    uint16_t TextureX, TextureY;   // place in the texture
    int16_t SourceX, SourceY;      // top-left in the image the graph is filled from
    int16_t Width, Height;
    // The graph's part of the texture, from the texture's top-left: a piece's
    // own size, or its parent's part for a derived piece. What lies beyond it
    // repeats its last column and row.
    int16_t UsedWidth, UsedHeight;
    ScreenVertex Corners[4];       // top-left, top-right, bottom-left, bottom-right
    uint8_t DiagonalFlags[4];      // 1: the corner lies on or above the graph's rising diagonal
    int Owner;                     // the graph's handle
    int Data;                      // the SurfaceData handle of the texture
};

enum { CornerTopLeft = 0, CornerTopRight = 1, CornerBottomLeft = 2, CornerBottomRight = 3 };

// Most pieces one graph lists.
const int PieceListLimit = 64;

// Null for anything that is not a live piece's handle.
Surface3DData *GetSurface3DData(int handle);
int EndSurface3DDataAccess();

// A new piece: with a parent it shares the parent's texture, its texture and
// source positions counted from the parent's; else a new texture of the size.
// The handle, or -1 with a log line.
int AddSurface3DData(int textureWidth, int textureHeight, int x, int y, int width, int height, int sourceX,
                     int sourceY, int owner, const Surface3DData *parent, int textureX, int textureY,
                     const GraphFormat *format);
// 0; -1 for an invalid handle. The texture goes with its last piece.
int DeleteSurface3DData(int handle);
// Deletes every piece. 0; -1 when Direct3D is not started.
int DeleteAllSurface3DData();
// Marks each corner on or above the rising diagonal of a graph of width × height.
void SetPieceDiagonalFlags(Surface3DData *piece, int width, int height);

// The piece sizes along one axis of the given length, at most `capacity` of
// them: their number, or -1 when Direct3D is not started or more would be needed.
int G_D3D_PlanPieceSizes(int length, int *sizes, int capacity, int single);

// One piece of a graph's plan: its place in the graph and its texture size.
struct PiecePlace {
    int X, Y, TextureWidth, TextureHeight;
};
// The pieces of a width × height graph, row by row, cut into squares on a
// device that takes square textures only (squares wholly past the graph's edge
// are left out). Their number; -1 when Direct3D is not started, -2 when more
// than PieceListLimit would be needed.
int PlanGraphPieces(int width, int height, int single, PiecePlace *out);

// The pieces' graph system: deletes every piece; -1 when Direct3D is not
// started, and graphs then stay 2D.
int G_D3D_InitGraphSystem();
