// Helpers of the perspective-triangle tests: vertices, the draw state of a
// draw, quads of two triangles, and textures whose texels encode their own
// coordinates.
#pragma once
#include "graphics/draw_state.h"
#include "core/kernel_settings.h"
#include "memimg/triangle3d.h"
#include "memimg/triangle3d_decision.h"
#include "tables.h"
#include "test_image.h"
#include <vector>

// colour: 0xAARRGGBB.
inline ScreenVertex Vtx(float x, float y, float u = 0.0f, float v = 0.0f, float z = 0.5f, float rhw = 1.0f,
                        uint32_t colour = 0xFFFFFFFF)
{
    ScreenVertex s;
    s.x = x, s.y = y, s.z = z, s.rhw = rhw;
    s.b = (uint8_t)colour, s.g = (uint8_t)(colour >> 8), s.r = (uint8_t)(colour >> 16), s.a = (uint8_t)(colour >> 24);
    s.u = u, s.v = v;
    return s;
}

inline void SetTriangleDrawState(int mode, int param, uint32_t bright, IntRect clip)
{
    Draw.BlendMode = mode;
    Draw.BlendParam = param;
    Draw.Bright = bright;
    Draw.DrawClipRect = clip;
}

// The flags of one draw after the texture: transparency, blend graph, depth
// write, pieces' depth write, vertex colours, clip.
struct TriangleFlags {
    int Trans = 0;
    const MEMIMG *Blend = nullptr;
    int ZWrite = 0, PieceZWrite = 0, VertexColour = 0, Clip = 0;
};

inline void DrawTriangle(MEMIMG *dst, MEMIMG *z, const MEMIMG *tex, const ScreenVertex *v, const TriangleFlags &f = {})
{
    RenderMEMIMGTriangle3D(dst, z, tex, v, f.Trans, f.Blend, f.ZWrite, f.PieceZWrite, f.VertexColour, f.Clip);
}

// The quad (x0, y0)–(x1, y1) with u and v from 0 to 1, as two triangles.
inline void DrawQuad(MEMIMG *dst, MEMIMG *z, const MEMIMG *tex, float x0, float y0, float x1, float y1,
                     const TriangleFlags &f = {}, float depth = 0.5f, float rhw = 1.0f, uint32_t colour = 0xFFFFFFFF)
{
    const ScreenVertex a[3] = {Vtx(x0, y0, 0, 0, depth, rhw, colour), Vtx(x1, y0, 1, 0, depth, rhw, colour),
                               Vtx(x0, y1, 0, 1, depth, rhw, colour)};
    const ScreenVertex b[3] = {Vtx(x1, y0, 1, 0, depth, rhw, colour), Vtx(x1, y1, 1, 1, depth, rhw, colour),
                               Vtx(x0, y1, 0, 1, depth, rhw, colour)};
    DrawTriangle(dst, z, tex, a, f);
    DrawTriangle(dst, z, tex, b, f);
}

// A 32-bit texture whose texel (u, v) holds 0x00vvuu00 | 1: u in byte 1, v in
// byte 2, and never 0.
inline void FillCoordinateTexture(TestImage &t)
{
    for (int y = 0; y < t.m.Height; y++)
        for (int x = 0; x < t.m.Width; x++) t.Set(x, y, (uint32_t)y << 16 | (uint32_t)x << 8 | 1);
}

// The drawn pixels (those that differ from `blank`) as (x, y) pairs.
inline std::vector<std::pair<int, int>> DrawnPixels(const TestImage &img, uint32_t blank)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < img.m.Height; y++)
        for (int x = 0; x < img.m.Width; x++)
            if (img.At(x, y) != blank) out.push_back({x, y});
    return out;
}

class Triangle3DTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureBlendTables();
        ResetDrawState();
        for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)i;
        Kernels.Reference = 0;
    }
    void TearDown() override
    {
        Kernels.Reference = 0;
        Triangle3DLoopTrace = nullptr;
        Triangle3DPieceTrace = nullptr;
        MemImgAllocHook = nullptr;
    }
};
