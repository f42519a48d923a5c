// What the flat-triangle benchmarks draw, for Morva and for SDL2's software
// renderer alike: the blit benchmarks' images (blit_bench_images.h) mapped one
// to one onto quads of two triangles, as the deformed graph draw splits them;
// a 640×480 quad, or 300 quads of 32×32 over the screen; and for the set-up
// cost 10,000 small triangles of about 8×8 pixels. Each case is one
// comparison: Morva's side (triangle_bench.cpp) and the peers' sides
// (triangle_peers.cpp, natively only), timed in turn.
#pragma once
#include "blit_bench_images.h"
#include <vector>

namespace blitbench {

struct TriangleModeCase {
    const char *Name;
    int Mode, Param;
    bool SourceAlpha;  // the source has an alpha channel
} const TriangleModes[] = {
    {"copy", 0, 0, false}, {"alphach", 0, 0, true}, {"alpha", 1, 100, false},
    {"add", 2, 200, false}, {"subtract", 3, 200, false}, {"multiply", 4, 0, false},
};

// Variants: VariantPlain, VariantBright and VariantKey (the transparency flag:
// the key colour, or with an alpha channel the alpha test).
inline const int TriangleVariants[] = {VariantPlain, VariantBright, VariantKey};

// One corner: position and texel.
struct BenchCorner {
    int X, Y, U, V;
};

// The quads of a case as triangles: top-left, top-right, bottom-left, then
// top-right, bottom-left, bottom-right, texels (0, 0) to (side, side).
inline std::vector<BenchCorner> QuadTriangles(bool sprites)
{
    std::vector<BenchCorner> out;
    const int w = sprites ? SpriteSide : ScreenW, h = sprites ? SpriteSide : ScreenH;
    for (int i = 0; i < (sprites ? (int)Sprites : 1); i++) {
        int x = 0, y = 0;
        if (sprites) SpritePosition(i, &x, &y);
        const BenchCorner tl = {x, y, 0, 0}, tr = {x + w, y, w, 0}, bl = {x, y + h, 0, h}, br = {x + w, y + h, w, h};
        for (const BenchCorner &c : {tl, tr, bl, tr, bl, br}) out.push_back(c);
    }
    return out;
}

enum { SetupTriangles = 10000 };

// 10,000 right triangles with legs of 8 pixels (32 pixels each) over the
// screen, in both windings, each showing a corner of the 32×32 sprite.
inline std::vector<BenchCorner> SmallTriangles()
{
    std::vector<BenchCorner> out;
    for (int i = 0; i < SetupTriangles; i++) {
        const uint32_t r = Mix((uint32_t)i);
        const int x = (int)(r % (ScreenW - 8)), y = (int)(r / ScreenW % (ScreenH - 8));
        const int u = (int)(r >> 24) % 24, v = (int)(r >> 16 & 0xFF) % 24;
        if (i % 2) {
            for (const BenchCorner &c : {BenchCorner{x, y, u, v}, {x + 8, y, u + 8, v}, {x, y + 8, u, v + 8}}) out.push_back(c);
        } else {
            for (const BenchCorner &c : {BenchCorner{x + 8, y, u + 8, v}, {x + 8, y + 8, u + 8, v + 8}, {x, y + 8, u, v + 8}})
                out.push_back(c);
        }
    }
    return out;
}

// The one colour of the fills: a mid grey-green, as 0x00RRGGBB.
const uint32_t FillColour = 0x00407F30;

// One case: what a pass of every side draws.
struct TriangleCase {
    int Kind;          // MemImgColor16 or MemImgColor32
    bool SpriteQuads;  // 300 quads of 32×32, or one quad of the screen
    TriangleModeCase Mode;
    int Variant;
    bool Fill;         // one colour in the mode instead of the texture
    int SourceWidth() const { return SpriteQuads ? SpriteSide : ScreenW; }
    int SourceHeight() const { return SpriteQuads ? SpriteSide : ScreenH; }
    double Pixels() const { return SpriteQuads ? (double)Sprites * SpriteSide * SpriteSide : (double)ScreenW * ScreenH; }
};

// The peers' sides of a case, and of the small triangles of a kind (the
// 32×32 sprite copied, no blend): natively SDL2's, none in the Windows build.
void AddTrianglePeers(const TriangleCase &c, std::vector<benchcompare::Side> &sides);
void AddSetupPeers(int kind, std::vector<benchcompare::Side> &sides);

}  // namespace blitbench
