// Texture-graph pieces: a rectangle of a texture graph placed on a texture,
// with its four corners prebuilt as ScreenVertexes. Until texture graphs are
// made the table stays empty; the draws and the device restore walk it.
#pragma once
#include "core/handle.h"
#include "graphics/screen_vertex.h"
#include <stdint.h>

struct Surface3DData : HandleRecordHead {
    int16_t X, Y;                  // place in the graph
    uint16_t TextureX, TextureY;   // place in the texture
    int16_t SourceX, SourceY;      // top-left in the image the graph is filled from
    int16_t Width, Height;
    ScreenVertex Corners[4];       // top-left, top-right, bottom-left, bottom-right
    uint8_t DiagonalFlags[4];      // 1: the corner lies on or above the graph's rising diagonal
    int Owner;                     // the graph's handle
    int Data;                      // the SurfaceData handle of the texture
};

enum { CornerTopLeft = 0, CornerTopRight = 1, CornerBottomLeft = 2, CornerBottomRight = 3 };

// Null for anything that is not a live piece's handle.
Surface3DData *GetSurface3DData(int handle);
int EndSurface3DDataAccess();
// The pieces' graph system: -1 while texture graphs are not made, so that new
// graphs stay 2D.
int G_D3D_InitGraphSystem();
