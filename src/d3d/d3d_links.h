// What the renderer's computing part asks of its neighbours. The target build
// takes each from its own subsystem; the host build from the host forms in
// src/d3d/host.
#pragma once
#include "d3d/d3d_records.h"
#include "graphics/filled_box.h"
#include "graphics/screen_surfaces.h"
#include <stdint.h>

struct GraphRecord;
struct Surface3DData;

// The main window is gone or a quit message arrived (the message step).
int IsQuitRequested();

// A piece's texture, as its surface data holds it.
struct PieceTexture {
    IDirectDrawSurface7 *Surface;
    int AlphaTest, AlphaChannel;  // the bytes of the surface data's graph format
    int Width, Height;            // the texture's size
};
// 0, or -1 when the piece's surface data is gone.
int GetPieceTexture(const Surface3DData *piece, PieceTexture *out);

// What the graph draws read of a graph record: its parts (texture pieces)
// and its size.
struct GraphPieces {
    const int *Parts;
    int PartCount;
    int Width, Height;
};
void GetGraphPieces(const GraphRecord *graph, GraphPieces *out);

// Texture-graph pieces' textures. A new texture of the size in the format, or
// (share >= 0) another reference to that texture: its SurfaceData handle and
// actual size, or -1.
struct GraphFormat;
int AcquirePieceTexture(int width, int height, const GraphFormat *format, int share, int *textureWidth,
                        int *textureHeight);
// Drops one reference; the texture goes with its last one.
void ReleasePieceTexture(int data);
// The screen width the piece planner takes for both axes.
int PieceScreenWidth();

// A scene ended on the window's primary surface: what Direct3D drew there is
// shown in the window (Wine shows it only once DirectDraw writes the primary).
void ShowDirect3DFront();

// Around a lost device (G_D3D_ReleaseDevice and G_D3D_RecreateDevice in
// d3d_start.cpp, the rows of window/restore_steps.cpp): every piece's texture
// is released, then made again (empty) with its colour key. After an
// activation RestoreAllSurface3DData (here too) restores the lost ones.
void ReleaseAllPieceTextures();
void RecreateAllPieceTextures();
