// The software renderer's perspective triangle: one triangle of transformed
// vertices into a MEMIMG, perspective-correct from a texture (or white), with
// an optional 16-bit Z test and write, the vertex colours or the draw bright,
// the five blend modes, a blend graph, the texture's alpha and the transparent
// colour. The polygon draws of the software path call it once per triangle.
#pragma once
#include "memimg/memimg.h"
#include "memimg/screen_vertex.h"

// Draws vertices[0..2] into dest, clipped to PixelDraw.DrawClipRect, under
// PixelDraw.BlendMode, its parameter and PixelDraw.Bright. zBuffer: a depth image of
// dest's size, or null. texture: of dest's kind, or null for an 8 × 8 white
// texture made for the call. trans: transparent colour and alpha tests.
// blendGraph: a Mono8 image at least the texture's size, read at texel
// coordinates, or null. zWrite: depth written where the test passes.
// pieceZWrite: the zWrite of the pieces that near and far clipping draws.
// vertexColour: the vertex colours weigh the texels (else the draw bright).
// clip: exactly 1 cuts the triangle at depths 0 and 1 first.
// Nothing is reported; a refused triangle leaves dest and zBuffer untouched.
void RenderMEMIMGTriangle3D(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *vertices,
                            int trans, const MEMIMG *blendGraph, int zWrite, int pieceZWrite, int vertexColour,
                            int clip);

// Test seams: each span loop run, by key (triangle3d_decision.h); each piece
// of a cut triangle as it is handed on, with the nesting depth of the call
// that draws it (1 for the pieces of the caller's triangle).
extern void (*Triangle3DLoopTrace)(int keyIndex);
extern void (*Triangle3DPieceTrace)(int depth, const ScreenVertex *piece);

// The renderer at a nesting depth: the clip path hands its pieces on at depth
// + 1, and from depth Triangle3DClipLevels on a piece is drawn without a
// further cut (its depths then saturate), so that the re-entry always ends.
enum { Triangle3DClipLevels = 4 };
void DrawTriangle3DAtDepth(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *vertices,
                           int trans, const MEMIMG *blendGraph, int zWrite, int pieceZWrite, int vertexColour,
                           int clip, int depth);
// The near and far clip path: 0 when every depth lies in 0 to 1 (the triangle
// goes on unchanged), else 1 once it is dropped or its pieces are drawn.
int ClipTriangle3D(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *vertices, int trans,
                   const MEMIMG *blendGraph, int pieceZWrite, int depth);
