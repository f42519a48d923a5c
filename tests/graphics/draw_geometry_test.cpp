#include "graphics/draw_geometry.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

TEST(PolygonTriangles, CountsByKind)
{
    struct Case {
        int count, kind, triangles;
    } cases[] = {
        {6, PolygonTriangleList, 2}, {7, PolygonTriangleList, -1}, {3, PolygonTriangleList, 1},
        {7, PolygonTriangleStrip, 5}, {3, PolygonTriangleStrip, 1}, {2, PolygonTriangleStrip, -1},
        {7, PolygonTriangleFan, 5},   {2, PolygonTriangleFan, -1},   {0, PolygonTriangleList, -1},
        {6, 3, -1},                   {6, 7, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.triangles, PolygonTriangleCount(c.count, c.kind)) << c.count << " of kind " << c.kind;
}

// Each vertex is named by its x; the triangles are read back as names.
static std::vector<int> Expand(int count, int kind)
{
    std::vector<ScreenVertex> in(count), out(PolygonTriangleCount(count, kind) * 3);
    for (int i = 0; i < count; i++) in[i].x = (float)i;
    ExpandPolygonTriangles(in.data(), count, kind, out.data());
    std::vector<int> names;
    for (const ScreenVertex &v : out) names.push_back((int)v.x);
    return names;
}

TEST(PolygonTriangles, StripsAlternateTheirWindingAndFansTurnAroundTheFirst)
{
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 2, 1, 4, 2, 3, 5, 4, 3}), Expand(6, PolygonTriangleStrip));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0, 2, 4, 0, 3}), Expand(5, PolygonTriangleFan));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), Expand(6, PolygonTriangleList));
}

TEST(PolygonTriangles, VerticesTakeBrightAlphaAndOffset)
{
    BuildBlendTables();
    PolygonVertex in[2] = {{1.5f, 2.5f, 0.25f, 0.75f, 200, 100, 50, 80}, {-3, 4, 1, 0, 255, 255, 255, 255}};
    ScreenVertex out[2];
    // Bright bytes: blue 0x40, green 0x80, red 0xFF.
    BuildScreenVertices(in, 2, out, 0x00FF8040, BlendAlpha, 100, 100, 50);
    EXPECT_FLOAT_EQ(101.5f, out[0].x);
    EXPECT_FLOAT_EQ(52.5f, out[0].y);
    EXPECT_FLOAT_EQ(0.0f, out[0].z);
    EXPECT_FLOAT_EQ(1.0f, out[0].rhw);
    EXPECT_FLOAT_EQ(0.25f, out[0].u);
    EXPECT_FLOAT_EQ(0.75f, out[0].v);
    EXPECT_EQ(Mul255Table[0x40][200], out[0].b);
    EXPECT_EQ(Mul255Table[0x80][100], out[0].g);
    EXPECT_EQ(50, out[0].r);
    EXPECT_EQ(Mul255Table[100][80], out[0].a);
    EXPECT_FLOAT_EQ(97.0f, out[1].x);
    // Mode 0 keeps the vertex alpha whatever the parameter.
    BuildScreenVertices(in, 1, out, 0x00FFFFFF, BlendNone, 100, 0, 0);
    EXPECT_EQ(80, out[0].a);
    EXPECT_EQ(200, out[0].b);
    EXPECT_FLOAT_EQ(1.5f, out[0].x);
}

TEST(StretchSource, StaysInsideTheSourceForEverySize)
{
    // (source width, drawn width): the rounded-up end passes the source for
    // some, and a mirrored start falls below 0.
    const int sizes[][2] = {{7, 3}, {100, 37}, {33, 100}, {5, 3}, {64, 64}, {1, 9}, {9, 1}};
    for (const auto &s : sizes) {
        for (int mirror = 0; mirror < 2; mirror++) {
            IntRect dest = {10, 20, 10 + s[1], 20 + s[1]};
            IntRect r = StretchSourceRect(&dest, &dest, s[0], s[0], mirror, mirror);
            EXPECT_GE(r.left, 0) << s[0] << "->" << s[1];
            EXPECT_LE(r.right, s[0]) << s[0] << "->" << s[1];
            EXPECT_LT(r.left, r.right) << s[0] << "->" << s[1];
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.bottom, s[0]);
        }
    }
    // 7 drawn 3 wide reads columns 0, 2 and 4.
    IntRect dest = {0, 0, 3, 3};
    IntRect r = StretchSourceRect(&dest, &dest, 7, 7, 0, 0);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(5, r.right);
    r = StretchSourceRect(&dest, &dest, 7, 7, 1, 1);
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(7, r.right);
    // 40 rows drawn 120 high, clipped to rows 5 to 110 from the edge: the
    // last row shown is row 36.
    IntRect tall = {0, 10, 10, 130}, clip = {0, 15, 10, 120};
    r = StretchSourceRect(&tall, &clip, 10, 40, 0, 0);
    EXPECT_EQ(1, r.top);
    EXPECT_EQ(37, r.bottom);
}

TEST(StretchSource, AClippedMirroredLeftReadsTheRightEnd)
{
    IntRect dest = {0, 0, 100, 10}, clip = {0, 0, 20, 10};
    IntRect plain = StretchSourceRect(&dest, &clip, 50, 5, 0, 0);
    IntRect mirrored = StretchSourceRect(&dest, &clip, 50, 5, 1, 0);
    EXPECT_EQ(0, plain.left);
    EXPECT_EQ(10, plain.right);
    EXPECT_EQ(40, mirrored.left);
    EXPECT_EQ(50, mirrored.right);
    // A clip that starts inside moves the start by whole source pixels.
    IntRect inner = {30, 0, 60, 10};
    IntRect r = StretchSourceRect(&dest, &inner, 50, 5, 0, 0);
    EXPECT_EQ(15, r.left);
    EXPECT_EQ(30, r.right);
}

TEST(MaskMarking, MarksWhereDrawingIsNotAllowedAndNothingPastTheRectangle)
{
    // Rows of 8 pixels of 4 bytes, the rectangle 5 wide: the mask is read in
    // groups of four, and the fifth pixel is marked, the sixth not.
    for (int bytes : {1, 2, 4}) {
        std::vector<uint8_t> pixels(8 * 8 * 4, 0xEE), mask(8 * 3, 0);
        int marked = MarkMaskedPixels(pixels.data(), 8 * bytes, bytes, mask.data(), 8, 5, 3, 0x11223344, 0);
        EXPECT_EQ(15, marked) << bytes;
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 8; x++) {
                uint8_t first = pixels[y * 8 * bytes + x * bytes];
                EXPECT_EQ(x < 5 ? 0x44 : 0xEE, first) << bytes << " bytes at " << x << "," << y;
            }
        EXPECT_EQ(0xEE, pixels[3 * 8 * bytes]);
    }
    std::vector<uint8_t> pixels(64, 0xEE), mask(64, 1);
    EXPECT_EQ(0, MarkMaskedPixels(pixels.data(), 8, 1, mask.data(), 8, 5, 3, 0, 0));
    // Reversed, a byte that is not 0 forbids drawing.
    EXPECT_EQ(15, MarkMaskedPixels(pixels.data(), 8, 1, mask.data(), 8, 5, 3, 0, 1));
    // Other pixel sizes mark nothing.
    std::vector<uint8_t> zero(64, 0);
    EXPECT_EQ(0, MarkMaskedPixels(pixels.data(), 24, 3, zero.data(), 8, 5, 3, 0, 0));
}

TEST(MaskData, CopiesInsideTheClipByMode)
{
    Draw.DrawClipRect = {2, 1, 6, 3};
    const uint8_t src[4 * 3] = {1, 0, 3, 4, 5, 6, 0, 8, 9, 10, 11, 12};  // 4 × 3 at (1, 0)
    for (int mode : {0, 1, 2}) {
        uint8_t dest[8 * 4];
        memset(dest, 0xAA, sizeof dest);
        EXPECT_EQ(0, CopyMaskData(1, 0, dest, 8, 4, 3, src, mode));
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 8; x++) {
                bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                uint8_t s = inside ? src[(y - 0) * 4 + (x - 1)] : 0;
                uint8_t expected = !inside || mode == 1 || (mode == 0 && s == 0) ? 0xAA : s;
                EXPECT_EQ(expected, dest[y * 8 + x]) << "mode " << mode << " at " << x << "," << y;
            }
    }
    Draw.DrawClipRect = {0, 0, 0, 0};
    uint8_t dest[4] = {7, 7, 7, 7};
    EXPECT_EQ(0, CopyMaskData(0, 0, dest, 4, 4, 1, src, 2));
    EXPECT_EQ(7, dest[0]);
}
