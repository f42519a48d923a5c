// The software text path: the pixel table by depth and type, clipping on
// every side in both directions, the loops against the plain reference, and
// targets whose pixel size is not the layout's.
#include "font/soft_text.h"
#include "font/soft_text_avx2.h"
#include "core/kernel_settings.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

struct Image {
    MEMIMG M = {};
    Image(int kind, int alpha, int w = 16, int h = 16, int palette = 0, int pitch = -1)
    {
        EXPECT_EQ(SetupMEMIMG(&M, w, h, pitch, 0, kind, palette, alpha, 0), 0);
        memset(M.Pixels, 0x5A, (size_t)M.Pitch * h);
    }
    ~Image() { FreeMEMIMG(&M); }
    uint32_t Bytes(int x, int y, int n) const
    {
        uint32_t v = 0;
        memcpy(&v, M.Pixels + (size_t)y * M.Pitch + (size_t)x * n, n);
        return v;
    }
};

// The target image of a layout: 1, 2 or 4 bytes a pixel.
Image *TargetFor(int depth, int type)
{
    if (depth == 8) return new Image(MemImgColor16, 0, 16, 16, 1);
    if (depth == 16) return new Image(MemImgColor16, type >= 2 ? 1 : 0);
    return new Image(MemImgColor32, type >= 2 ? 1 : 0);
}

TEST(SoftText, PixelTable)
{
    const uint32_t White16 = 0xFFFF, White32 = 0xFFFFFF;
    struct Case {
        int Depth, Type, Value, Trans;
        uint32_t C, E, Want;
    } cases[] = {
        {8, 0, 0x80, 1, 0x1F7, 0, 0xF7},          {8, 1, 2, 1, 1, 0x123, 0x23},
        {8, 0, 0x00, 0, 0x1F7, 0, 0x00},          {8, 1, 0, 1, 1, 2, 0x5A},
        {16, 0, 0x80, 1, White16, 0, White16},    {16, 0, 0x00, 1, White16, 0, 0x5A5A},
        {16, 0, 0x00, 0, White16, 0, 0},          {16, 1, 1, 1, 0x1111, 0x2222, 0x1111},
        {16, 1, 2, 1, 0x1111, 0x2222, 0x2222},    {16, 1, 7, 1, 0x1111, 0x2222, 0x2222},
        {16, 1, 0, 0, 0x1111, 0x2222, 0},         {32, 0, 0x80, 1, 0xAB123456, 0, 0xAB123456},
        {32, 1, 2, 1, 0, 0xAB123456, 0x00123456}, {32, 1, 0, 1, 0, 0, 0x5A5A5A5A},
        // Anti-aliased: the alpha of type 2 reaches 240, type 3 writes 255.
        {16, 2, 15, 1, White16, 0, 0x00F0FFFF},   {16, 2, 1, 1, White16, 0, 0x0010FFFF},
        {32, 2, 15, 1, White32, 0, 0xF0FFFFFF},   {16, 2, 0, 0, White16, 0, 0},
        {16, 3, 0x0F, 1, White16, 0, 0x00FFFFFF}, {32, 3, 0x3F, 1, White32, 0, 0xFFFFFFFF},
        // b = 7, e = 15, white over black: A = 232, t = 123, red 14 of 31.
        {16, 3, 0xF7, 1, White16, 0, 0x5AE873CE}, {32, 3, 0xF7, 1, White32, 0, 0xE87A7A7A},
        {16, 3, 0x50, 1, 0, 0x1234, 0x00501234},  {32, 3, 0x50, 1, 0, 0xAB123456, 0x50123456},
        {16, 3, 0x00, 1, White16, 0, 0x5A5A5A5A}, {32, 3, 0x00, 0, White32, 0, 0},
    };
    for (const Case &c : cases) {
        Image *t = TargetFor(c.Depth, c.Type);
        const uint8_t cell[4] = {(uint8_t)c.Value, 0, 0, 0};
        const SoftGlyph g = {cell, 4, 1, 1, c.Type};
        DrawSoftwareGlyph(&t->M, nullptr, c.Depth, 0, c.Trans, g, 3, 2, c.C, c.E);
        const int n = SoftTextPixelBytes(c.Depth, c.Type);
        EXPECT_EQ(t->Bytes(3, 2, n), c.Want) << c.Depth << " " << c.Type << " " << c.Value << " " << c.Trans;
        EXPECT_EQ(t->Bytes(2, 2, n), 0x5A5A5A5Au & (n == 4 ? ~0u : (1u << 8 * n) - 1));
        delete t;
    }
}

// 8-bit screens draw no anti-aliased text; unknown depths draw nothing; a
// target whose pixel size is not the layout's is left alone.
TEST(SoftText, NothingWithoutItsLayout)
{
    const uint8_t cell[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        int Depth, Type, Kind, Alpha, Palette;
    } cases[] = {
        {8, 2, MemImgColor16, 0, 1}, {8, 3, MemImgColor16, 0, 1}, {24, 0, MemImgColor32, 0, 0},
        {32, 0, MemImgColor16, 0, 0}, {32, 2, MemImgColor16, 0, 0}, {16, 0, MemImgColor16, 1, 0},
        {16, 2, MemImgColor16, 0, 0}, {16, 1, MemImgColor32, 0, 0}, {8, 0, MemImgColor32, 0, 0},
    };
    for (const Case &c : cases) {
        Image t(c.Kind, c.Alpha, 4, 4, c.Palette);
        const size_t bytes = (size_t)t.M.Pitch * 4;
        DrawSoftwareGlyph(&t.M, nullptr, c.Depth, 0, 0, {cell, 1, 4, 4, c.Type}, 0, 0, 0x12345678, 0x9ABCDEF0);
        DrawSoftwareGlyph(&t.M, nullptr, c.Depth, 1, 0, {cell, 1, 4, 4, c.Type}, 3, 0, 0x12345678, 0x9ABCDEF0);
        for (size_t i = 0; i < bytes; i++) ASSERT_EQ(t.M.Pixels[i], 0x5A) << c.Depth << " " << c.Type << " " << i;
    }
}

// Type 2 at depth 32 makes every pixel's alpha its own (16 × its number), so
// the pixel that lands on each target pixel can be read back.
struct Numbered {
    enum { W = 4, H = 3 };
    uint8_t Cell[H][W];
    Numbered()
    {
        for (int r = 0; r < H; r++)
            for (int i = 0; i < W; i++) Cell[r][i] = (uint8_t)(1 + r * W + i);
    }
};

TEST(SoftText, ClippingOnEverySideInBothDirections)
{
    const Numbered n;
    const SoftGlyph g = {&n.Cell[0][0], Numbered::W, Numbered::W, Numbered::H, 2};
    const IntRect clip = {4, 4, 12, 12};
    struct Case {
        int X, Y;  // horizontal: top-left; vertical: the column of row 0 and the top
    } cases[] = {{2, 6}, {10, 6}, {6, 2}, {6, 10}, {2, 2}, {11, 11}, {-8, 6}, {6, 6}};
    for (int vertical = 0; vertical < 2; vertical++)
        for (const Case &c : cases) {
            Image t(MemImgColor32, 1);
            DrawSoftwareGlyph(&t.M, &clip, 32, vertical, 1, g, c.X, c.Y, 0xFFFFFF, 0);
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++) {
                    // The glyph pixel over (x, y): (x - X, y - Y), or turned, (y - Y, X - x).
                    const int i = vertical ? y - c.Y : x - c.X, r = vertical ? c.X - x : y - c.Y;
                    const bool inGlyph = i >= 0 && i < Numbered::W && r >= 0 && r < Numbered::H;
                    const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    const uint32_t want = inGlyph && inClip ? (uint32_t)(16 * n.Cell[r][i]) << 24 | 0xFFFFFF : 0x5A5A5A5A;
                    ASSERT_EQ(t.Bytes(x, y, 4), want) << vertical << " at " << c.X << "," << c.Y << ": " << x << "," << y;
                }
        }
}

// Every loop against the plain reference on random glyphs, clips and
// positions, into targets of random bytes with spare bytes at the row ends.
TEST(SoftText, LoopsMatchTheReference)
{
    uint32_t s = 12345;
    auto next = [&s] { return s ^= s << 13, s ^= s >> 17, s ^= s << 5, s; };
    const int depths[3] = {8, 16, 32};
    for (int round = 0; round < 3000; round++) {
        const int depth = depths[next() % 3], type = (int)(next() % (depth == 8 ? 2 : 4));
        const int vertical = next() % 2, trans = next() % 2;
        const int w = 1 + next() % 19, h = 1 + next() % 19;
        const int pitch = type == 0 ? (w + 7) / 8 + (int)(next() % 3) : w + (int)(next() % 3);
        std::vector<uint8_t> cell((size_t)pitch * h);
        for (uint8_t &b : cell) {
            const uint32_t v = next();
            b = (uint8_t)(type == 1 ? v % 3 : type == 2 ? v % 16 : v);
        }
        const SoftGlyph g = {cell.data(), pitch, w, h, type};
        IntRect clip = {(int)(next() % 24) - 4, (int)(next() % 24) - 4, 0, 0};
        clip.right = clip.left + (int)(next() % 28);
        clip.bottom = clip.top + (int)(next() % 28);
        const int x = (int)(next() % 40) - 12, y = (int)(next() % 40) - 12;
        const uint32_t c = next(), e = next();
        const int bytes = SoftTextPixelBytes(depth, type);
        const int kind = depth == 32 ? MemImgColor32 : MemImgColor16;
        Image a(kind, type >= 2, 20, 18, depth == 8, (20 + 3) * bytes), b(kind, type >= 2, 20, 18, depth == 8, (20 + 3) * bytes);
        // The same noise under both, so that every kept byte shows.
        for (size_t k = 0; k < (size_t)a.M.Pitch * 18; k++) a.M.Pixels[k] = b.M.Pixels[k] = (uint8_t)next();
        const IntRect *clipUsed = next() % 4 ? &clip : nullptr;
        // Where the processor has AVX2, every other round takes the SSE2 loops.
        const int level = Kernels.SimdLevel;
        Kernels.SimdLevel = round % 2 ? level : std::min(level, 1);
        Kernels.Reference = 0;
        DrawSoftwareGlyph(&a.M, clipUsed, depth, vertical, trans, g, x, y, c, e);
        Kernels.SimdLevel = level;
        Kernels.Reference = 1;
        DrawSoftwareGlyph(&b.M, clipUsed, depth, vertical, trans, g, x, y, c, e);
        Kernels.Reference = 0;
        ASSERT_EQ(memcmp(a.M.Pixels, b.M.Pixels, (size_t)a.M.Pitch * 18), 0)
            << "round " << round << " depth " << depth << " type " << type << " vertical " << vertical << " trans " << trans;
    }
}

}  // namespace
