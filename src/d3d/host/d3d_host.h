// Host forms of what the renderer's computing part asks of its neighbours, for
// the native build: no Direct3D until a test installs a call table, a quit flag
// and a screen format that tests set, and a software box that only counts.
#pragma once
#include "d3d/d3d_links.h"
#include "image/pixel_format.h"

extern int HostQuitRequested;
// DecodeScreenColor decodes with it; RGB565 while null.
extern const PixelFormat *HostScreenFormat;
// RenderFilledBox counts its calls and answers HostFilledBoxResult.
extern int HostFilledBoxCalls;
extern int HostFilledBoxResult;
// GetPieceTexture answers through it; -1 while null.
extern int (*HostPieceTexture)(const Surface3DData *piece, PieceTexture *out);
// Piece textures: a count of references per texture, the textures alive,
// a countdown that fails the n-th new texture (0: none fails) and the screen
// width the planner reads (640).
extern int HostPieceTexturesAlive;
extern int HostPieceTextureFailAt;
extern int HostScreenWidth;
int HostPieceTextureReferences(int data);

// The host build's graph record, what the draws read of one: tests pass its
// address as the GraphRecord.
struct HostGraph {
    int Parts[64];
    int PartCount;
    int Width, Height;
};
