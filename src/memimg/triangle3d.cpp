// The triangle's entry: the clip path, the checks, the white texture of an
// untextured triangle, the set-up, the choice of one span loop and the exit.
#include "memimg/triangle3d.h"
#include "core/kernel_settings.h"
#include "core/memory.h"
#include "core/routines.h"
#include "memimg/memimg_state.h"
#include "memimg/triangle3d_decision.h"
#include "memimg/triangle3d_loops.h"

void (*Triangle3DLoopTrace)(int keyIndex);
void (*Triangle3DPieceTrace)(int depth, const ScreenVertex *piece);

namespace {

// Everything after the texture is known; returns without drawing on any refusal.
// untextured: the texture is the call's white one, drawn by the loops that
// never read it.
void DrawTextured(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *v, int trans,
                  const MEMIMG *blendGraph, int zWrite, int vertexColour, int untextured)
{
    if (texture->Kind != dest->Kind || dest->PaletteFlag == 1 || dest->AlphaFlag == 1) return;
    // Every write relies on the clip lying inside the destination (and so the Z buffer).
    const IntRect clip = PixelDraw.DrawClipRect;
    if (clip.left < 0 || clip.top < 0 || clip.left >= clip.right || clip.top >= clip.bottom ||
        clip.right > dest->Width || clip.bottom > dest->Height)
        return;
    // The blend graph is read at texel coordinates: it must cover the texture.
    if (blendGraph && (blendGraph->Width < texture->Width || blendGraph->Height < texture->Height)) return;

    const int p = DrawBlendParam();
    TriangleSetup ts;
    // The vertex weights are read under the vertex colours alone.
    const int planes = vertexColour ? TriInterpolants : TriZ + 1;
    if (!SetupTriangle3D(&ts, v, clip, dest, zBuffer, texture, blendGraph, p, PixelDraw.Bright, planes)) return;
    const int key = ChooseTriangle3DLoop(vertexColour, texture->Kind, texture->PaletteFlag, texture->AlphaFlag,
                                         (uint32_t)PixelDraw.BlendMode, p, blendGraph != nullptr, PixelDraw.Bright, trans);
    if (key < 0) return;
    if (Triangle3DLoopTrace) Triangle3DLoopTrace(key);
    if (Kernels.Reference) ReferenceTriangle3DLoop(key, ts, zBuffer != nullptr, zWrite != 0);
    else (untextured ? Triangle3DUntexturedLoop(key) : Triangle3DLoop(key))(ts, zBuffer != nullptr, zWrite != 0);
}

// An untextured triangle draws on a white texture of its own, made and
// freed per call: 8 × 8 texels of the destination's kind with every bit set,
// key 0, no palette and no alpha channel, in rows of the pitch an image set
// up for its width has. Its record lives in the call
// with the fields the draw reads set in place; its pixels come from the image
// allocator, as any image's do, and a triangle whose texture cannot be made
// (no memory) draws nothing. Destinations of the other kinds never draw, so
// they make none.
void DrawUntextured(MEMIMG *dest, MEMIMG *zBuffer, const ScreenVertex *v, int trans, const MEMIMG *blendGraph,
                    int zWrite, int vertexColour)
{
    if (dest->Kind != MemImgColor16 && dest->Kind != MemImgColor32) return;
    MEMIMG white;
    white.Width = white.Height = 8;
    white.Pitch = DefaultImagePitch(8, dest->Kind == MemImgColor16 ? 2 : 4);
    white.TransColor = 0;
    white.Kind = dest->Kind;
    white.PaletteFlag = white.AlphaFlag = 0;
    white.Palette = white.PaletteStore;
    white.Pixels = AllocImageBlock(white.Pitch * white.Height);
    if (!white.Pixels) return;
    // Every bit of every texel set: the whole block, rows and their padding at once.
    FillBytes(white.Pixels, 0xFF, white.Pitch * white.Height);
    DrawTextured(dest, zBuffer, &white, v, trans, blendGraph, zWrite, vertexColour, 1);
    FreeTrackedMemory(white.Pixels);
}

}  // namespace

void DrawTriangle3DAtDepth(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *v, int trans,
                           const MEMIMG *blendGraph, int zWrite, int pieceZWrite, int vertexColour, int clip, int depth)
{
    if (clip == 1 && depth < Triangle3DClipLevels &&
        ClipTriangle3D(dest, zBuffer, texture, v, trans, blendGraph, pieceZWrite, depth))
        return;
    // A Z buffer of another size, or with rows too short for two bytes a pixel.
    if (zBuffer && (zBuffer->Width != dest->Width || zBuffer->Height != dest->Height || zBuffer->Pitch < 2 * zBuffer->Width))
        return;

    if (!texture) {
        DrawUntextured(dest, zBuffer, v, trans, blendGraph, zWrite, vertexColour);
        return;
    }
    DrawTextured(dest, zBuffer, texture, v, trans, blendGraph, zWrite, vertexColour, 0);
}

void RenderMEMIMGTriangle3D(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *vertices,
                            int trans, const MEMIMG *blendGraph, int zWrite, int pieceZWrite, int vertexColour, int clip)
{
    DrawTriangle3DAtDepth(dest, zBuffer, texture, vertices, trans, blendGraph, zWrite, pieceZWrite, vertexColour, clip, 0);
}
