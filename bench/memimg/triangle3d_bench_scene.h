// What the perspective-triangle benchmarks draw, for Morva and the other
// libraries alike: a 640×480 screen of the blit benchmarks' pixels; the
// full-screen quad at rhw 1 (what the polygon draw passes) with a texture of
// the screen's size, one texel a pixel as the flat triangles draw it; grids of
// small triangles with a 256×256 texture. The comparisons with SDL2 take
// Morva's side from triangle3d_bench.cpp and the peers' from
// triangle3d_peers.cpp (natively only).
#pragma once
#include "blit_bench_images.h"

namespace tri3dbench {

using namespace blitbench;

enum { TexSide = 256, SmallTriangles = 1000 };

// The quad over the whole screen as two triangles: (x, y, u, v) corners.
struct QuadCorner {
    float X, Y, U, V;
};
const QuadCorner Quad[2][3] = {
    {{0, 0, 0, 0}, {ScreenW, 0, 1, 0}, {0, ScreenH, 0, 1}},
    {{ScreenW, 0, 1, 0}, {ScreenW, ScreenH, 1, 1}, {0, ScreenH, 0, 1}},
};

// Small triangle i of area `pixels`: a right triangle whose legs are
// sqrt(2 × pixels), on a grid over the screen, alternately turned.
inline void SmallTriangle(int i, int pixels, QuadCorner out[3])
{
    const float leg = pixels == 8 ? 4.0f : pixels == 32 ? 8.0f : 16.0f;
    const int perRow = (int)(ScreenW / (leg + 1));
    const float x = (float)(i % perRow) * (leg + 1) + 0.25f;
    const float y = (float)((i / perRow) % (int)(ScreenH / (leg + 1))) * (leg + 1) + 0.25f;
    if (i % 2) {
        out[0] = {x, y, 0, 0}, out[1] = {x + leg, y, 1, 0}, out[2] = {x, y + leg, 0, 1};
    } else {
        out[0] = {x + leg, y, 1, 0}, out[1] = {x + leg, y + leg, 1, 1}, out[2] = {x, y + leg, 0, 1};
    }
}

// The blend parameter of a mode, as the flat-triangle and blit benchmarks use
// it (alpha 100, add and subtract 200); the vertex alpha of the vertex colours.
inline int BenchParam(int mode)
{
    return mode == 1 ? 100 : mode == 2 || mode == 3 ? 200 : 255;
}

// The peers' sides: of the screen quad in a kind and mode, drawn with
// white vertex colours whose alpha is the mode's parameter; and of the small
// triangles (32-bit, copied, with or without the texture), one call per
// triangle. Natively SDL2's SDL_RenderGeometry, none in the Windows build.
void AddQuadPeers(int kind, int mode, std::vector<benchcompare::Side> &sides);
void AddSmallTrianglePeers(int pixels, bool textured, std::vector<benchcompare::Side> &sides);

}  // namespace tri3dbench
