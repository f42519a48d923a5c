// The draw operations' own rules: what they check, what they hand the twins
// and the triangle renderers, and the mends, in software rendering unless a
// case needs DirectDraw screens.
#include "core/memory.h"
#include "d3d/d3d.h"
#include "d3d/d3d_state.h"
#include "draw_fixture.h"
#include "font/font.h"
#include "font/font_state.h"
#include "graphics/dd_draw.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/filled_box.h"
#include "graphics/screen_surfaces.h"
#include "memimg/blend_tables.h"
#include "memimg/blit.h"
#include "memimg/triangle2d.h"
#include "memimg/triangle3d.h"
#include <string.h>

namespace {

int Triangles3D = 0;
void CountTriangle3D(int) { Triangles3D++; }

class DrawOps : public DrawTest {
protected:
    int Picture = -1;
    TestImage Image{32, 24};
    void SetUp() override
    {
        DrawTest::SetUp();
        StartIn(Render::Software);
        ResetDrawing();
        Image.FillPattern(13);
        Picture = GraphOf(Image.g);
        ASSERT_GT(Picture, 0);
        Triangles3D = 0;
        Triangle3DLoopTrace = CountTriangle3D;
    }
    void TearDown() override
    {
        Triangle3DLoopTrace = nullptr;
        DrawTest::TearDown();
    }
    static PolygonVertex V(float x, float y, float u = 0, float v = 0, uint32_t rgb = 0xFFFFFF, int a = 255)
    {
        return {x, y, u, v, (uint8_t)rgb, (uint8_t)(rgb >> 8), (uint8_t)(rgb >> 16), (uint8_t)a};
    }
    RgbPixels Whole() { return BackRgb({0, 0, 320, 240}); }
};

}  // namespace

TEST_F(DrawOps, PolygonKindsAndCounts)
{
    // Seven vertices along a zigzag: every strip and fan triangle is large.
    PolygonVertex v[7];
    for (int i = 0; i < 7; i++) v[i] = V(20.0f + 30 * i, i % 2 ? 120.0f : 20.0f);
    RgbPixels before = Whole();
    EXPECT_EQ(-1, DrawPolygonPrimitive(v, 7, PolygonTriangleList, UntexturedPolygon, 0));
    EXPECT_EQ(0, Triangles3D);
    EXPECT_EQ(before, Whole());
    EXPECT_EQ(-1, DrawPolygonPrimitive(v, 2, PolygonTriangleStrip, UntexturedPolygon, 0));
    EXPECT_EQ(-1, DrawPolygonPrimitive(v, 7, 3, UntexturedPolygon, 0));
    EXPECT_EQ(-1, DrawPolygonPrimitive(v, 6, PolygonTriangleList, Picture + 0x10000, 0));
    EXPECT_EQ(0, Triangles3D);
    EXPECT_EQ(0, DrawPolygonPrimitive(v, 7, PolygonTriangleStrip, UntexturedPolygon, 0));
    EXPECT_EQ(5, Triangles3D);
    EXPECT_EQ(0, DrawPolygonPrimitive(v, 6, PolygonTriangleList, UntexturedPolygon, 0));
    EXPECT_EQ(7, Triangles3D);
    // The polygon draw's buffers go on every path.
    EXPECT_EQ(0, Draw.DrawingOff);
}

TEST_F(DrawOps, PolygonsMoveByTheDrawOffset)
{
    RECT offset = {100, 50, 740, 530};
    SetDrawOffsetRect(&offset);
    PolygonVertex v[3] = {V(0, 0, 0, 0, 0xFF0000), V(40, 0, 0, 0, 0xFF0000), V(0, 40, 0, 0, 0xFF0000)};
    EXPECT_EQ(0, DrawPolygonPrimitive(v, 3, PolygonTriangleList, UntexturedPolygon, 0));
    RECT none = {0, 0, 0, 0};
    SetDrawOffsetRect(&none);
    // The white texel weighed by the vertex colour: 255 becomes 254.
    EXPECT_EQ(0xFE0000u, BackAt(105, 55));
    EXPECT_EQ(0x1E3C5Au, BackAt(5, 5));
}

// The quad is two flat triangles and the polygon list perspective triangles,
// exactly as drawing them by hand gives.
TEST_F(DrawOps, QuadsAndPolygonsAreTheirTriangles)
{
    TestImage big(64, 64);
    big.FillPattern(21);
    int g = GraphOf(big.g);
    const MEMIMG *texture = &DataOf(g)->Image;
    MEMIMG *back = &Screen.BackImage;
    ChangeBlendMode(BlendAlpha, 170);
    SetBrightRGB(250, 200, 150);

    ASSERT_EQ(0, DrawGraphQuad(10.6f, 12.2f, 150.f, 20.f, 140.3f, 130.f, 5.f, 110.9f, g, 1));
    RgbPixels quad = Whole();
    ClearDrawTarget();
    TexturedTriangle2D first = {{{10, 12, 0, 0}, {150, 20, 64, 0}, {5, 110, 0, 64}}};
    TexturedTriangle2D second = {{{150, 20, 64, 0}, {5, 110, 0, 64}, {140, 130, 64, 64}}};
    RenderMEMIMGTriangle2D(back, texture, &first, 1, nullptr, 0);
    RenderMEMIMGTriangle2D(back, texture, &second, 1, nullptr, 0);
    EXPECT_EQ(quad, Whole());

    ClearDrawTarget();
    PolygonVertex v[6] = {V(20, 20, 0, 0, 0xFF8040, 200),   V(200, 30, 1, 0, 0x40FF80, 90),
                          V(30, 200, 0, 1, 0x8040FF, 255),  V(200, 30, 1, 0, 0xFFFFFF, 10),
                          V(30, 200, 0, 1, 0x808080, 128),  V(210, 220, 1, 1, 0x102030, 255)};
    ASSERT_EQ(0, DrawPolygonPrimitive(v, 6, PolygonTriangleList, g, 0));
    RgbPixels polygon = Whole();
    ClearDrawTarget();
    ScreenVertex s[6];
    for (int i = 0; i < 6; i++) {
        s[i] = {v[i].x, v[i].y, 0.0f, 1.0f, (uint8_t)Mul255Table[150][v[i].b], (uint8_t)Mul255Table[200][v[i].g],
                (uint8_t)Mul255Table[250][v[i].r], (uint8_t)Mul255Table[170][v[i].a], v[i].u, v[i].v};
    }
    RenderMEMIMGTriangle3D(back, nullptr, texture, s, 0, nullptr, 0, 1, 1, 0);
    RenderMEMIMGTriangle3D(back, nullptr, texture, s + 3, 0, nullptr, 0, 1, 1, 0);
    EXPECT_EQ(polygon, Whole());
    EXPECT_NE(polygon, quad);
}

TEST_F(DrawOps, PartsNarrowTheClipOnlyForTheDraw)
{
    SetDrawClipRect(5, 6, 300, 200);
    IntRect kept = Draw.DrawClipRect;
    EXPECT_EQ(-1, DrawGraphPart(10, 10, 4, 4, 8, 8, Picture + 0x10000, 0, 0));
    EXPECT_EQ(0, memcmp(&kept, &Draw.DrawClipRect, sizeof kept));
    EXPECT_EQ(0, DrawGraphPart(50, 60, 4, 3, 8, 6, Picture, 0, 0));
    EXPECT_EQ(0, memcmp(&kept, &Draw.DrawClipRect, sizeof kept));
    EXPECT_EQ(Image.Rgb(4, 3), BackAt(50, 60));
    EXPECT_EQ(Image.Rgb(11, 8), BackAt(57, 65));
    EXPECT_EQ(0x1E3C5Au, BackAt(58, 60));
    EXPECT_EQ(0x1E3C5Au, BackAt(49, 60));
    // Mirrored: the part's left column shows on the right.
    EXPECT_EQ(0, DrawGraphPart(100, 60, 4, 3, 8, 6, Picture, 0, 1));
    EXPECT_EQ(Image.Rgb(4, 3), BackAt(107, 60));
    EXPECT_EQ(Image.Rgb(11, 3), BackAt(100, 60));
    EXPECT_FLOAT_EQ(5.0f, Draw.DrawClipRectF[0]);
    EXPECT_FLOAT_EQ(200.0f, Draw.DrawClipRectF[3]);
}

TEST_F(DrawOps, MirroredDrawsTheReversedRectangle)
{
    // A 32 × 24 graph at (10, 20) covers (42, 20) to (10, 44) reversed.
    EXPECT_EQ(0, DrawGraphMirrored(10, 20, Picture, 0));
    EXPECT_EQ(Image.Rgb(0, 0), BackAt(41, 20));
    EXPECT_EQ(Image.Rgb(31, 23), BackAt(10, 43));
    EXPECT_EQ(0x1E3C5Au, BackAt(42, 20));
    EXPECT_EQ(-1, DrawGraphMirrored(10, 20, Picture + 0x10000, 0));
}

TEST_F(DrawOps, ABlendGraphSmallerThanTheGraphRefusesTheDraw)
{
    TestImage small(16, 16);
    small.FillPattern(1);
    int blend = BlendGraphOf(small.g);
    ASSERT_EQ(0, SelectBlendGraph(blend, 0, 0));
    RgbPixels before = Whole();
    EXPECT_EQ(-1, DrawGraphAtPoint(0, 0, Picture, 0));
    EXPECT_EQ(-1, DrawGraphStretched(0, 0, 100, 100, Picture, 0));
    EXPECT_EQ(-1, DrawGraphQuad(0, 0, 50, 0, 50, 50, 0, 50, Picture, 0));
    // The polygon draw does not look, but the renderer refuses it.
    PolygonVertex v[3] = {V(0, 0, 0, 0), V(100, 0, 1, 0), V(0, 100, 0, 1)};
    EXPECT_EQ(0, DrawPolygonPrimitive(v, 3, PolygonTriangleList, Picture, 0));
    EXPECT_EQ(before, Whole());
    SelectBlendGraph(-1, 0, 0);
}

TEST_F(DrawOps, TextChecksItsFontOnlyForAString)
{
    EXPECT_EQ(0, DrawFontString(0, 0, "", 0xFFFFFF, 12345, 0, 0));
    EXPECT_EQ(0, DrawFontString(0, 0, nullptr, 0xFFFFFF, 12345, 0, 0));
    EXPECT_EQ(std::string::npos, Log->File().find("フォントハンドル値が異常です"));
    EXPECT_EQ(-1, DrawFontString(0, 0, "abc", 0xFFFFFF, 12345, 0, 0));
    EXPECT_NE(std::string::npos, Log->File().find("フォントハンドル値が異常です\r\n"));
}

TEST_F(DrawOps, SuspendedOrClippedAwayDrawsDoNothing)
{
    SetDrawClipRect(10, 10, 10, 50);
    ASSERT_EQ(1, Draw.DrawingOff);
    RgbPixels before = Whole();
    EXPECT_EQ(0, DrawGraphAtPoint(0, 0, Picture + 0x10000, 0));
    EXPECT_EQ(0, DrawGraphStretched(0, 0, 9, 9, Picture, 0));
    PolygonVertex v[3] = {V(0, 0), V(100, 0), V(0, 100)};
    EXPECT_EQ(0, DrawPolygonPrimitive(v, 3, PolygonTriangleList, UntexturedPolygon, 0));
    EXPECT_EQ(before, Whole());
    SetDrawClipRect(0, 0, 640, 480);
    Screen.DrawingRefused = 1;
    EXPECT_EQ(-1, DrawGraphAtPoint(0, 0, Picture, 0));
    EXPECT_EQ(-1, RenderFilledBox(0, 0, 10, 10, 0));
    Screen.DrawingRefused = 0;
    EXPECT_EQ(before, Whole());
}

TEST_F(DrawOps, FillsAndCapturesAddressTheGraphsOwnPart)
{
    EXPECT_EQ(-1, FillGraphColor(Picture + 0x10000, 1, 2, 3, 255));
    int part = DeriveSubGraph(8, 4, 10, 10, Picture);
    ASSERT_GT(part, 0);
    EXPECT_EQ(0, FillGraphColor(part, 255, 0, 0, 255));
    EXPECT_EQ(0xFF0000u, GraphRgb(Picture, 8, 4));
    EXPECT_EQ(0xFF0000u, GraphRgb(Picture, 17, 13));
    EXPECT_EQ(Image.Rgb(18, 13), GraphRgb(Picture, 18, 13));
    EXPECT_EQ(Image.Rgb(7, 4), GraphRgb(Picture, 7, 4));

    RenderFilledBox(0, 0, 10, 10, EncodeScreenColor(0, 255, 0));
    EXPECT_EQ(-1, GetDrawScreenGraph(0, 0, 9, 10, part, 0));
    EXPECT_EQ(-1, GetDrawScreenGraph(-1, 0, 9, 10, part, 0));
    EXPECT_EQ(-1, GetDrawScreenGraph(631, 0, 641, 10, part, 0));
    EXPECT_EQ(0, GetDrawScreenGraph(0, 0, 10, 10, part, 0));
    EXPECT_EQ(0x00FF00u, GraphRgb(Picture, 8, 4));
    EXPECT_EQ(Image.Rgb(18, 13), GraphRgb(Picture, 18, 13));
}

TEST_F(DrawOps, ThickLines)
{
    RgbPixels before = Whole();
    EXPECT_EQ(0, DrawWideLine(50, 50, 50, 50, EncodeScreenColor(255, 255, 255), 6));
    // One pixel thick along an axis is below the triangle's least size.
    EXPECT_EQ(0, DrawWideLine(10, 10, 100, 10, EncodeScreenColor(255, 255, 255), 1));
    EXPECT_EQ(before, Whole());
    EXPECT_EQ(0, DrawWideLine(10, 100, 200, 100, EncodeScreenColor(255, 255, 255), 8));
    EXPECT_EQ(0xFEFEFEu, BackAt(100, 99));
    EXPECT_EQ(0xFEFEFEu, BackAt(100, 102));
    EXPECT_EQ(0x1E3C5Au, BackAt(100, 90));
}

// Untextured polygons with Direct3D in use go to the Direct3D twin;
// subtraction runs as three passes around it and leaves the mode as it was.
TEST_F(DrawOps, Direct3DPolygonsAndTheSubtractPasses)
{
    StartIn(Render::DirectDraw);
    ResetDrawing();
    Draw.Direct3DUsable = 1;
    Draw.NewGraph.Texture = 1;
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    PolygonVertex v[3] = {V(0, 0), V(100, 0), V(0, 100)};
    EXPECT_EQ(0, DrawPolygonPrimitive(v, 3, PolygonTriangleList, UntexturedPolygon, 0));
    G_D3D_EndScene();
    EXPECT_EQ(0xFFFFFFu, BackAt(10, 10));
    EXPECT_EQ(0x1E3C5Au, BackAt(90, 90));
    // White less 0x402010 at 99 / 255.
    const PolygonVertex dark[3] = {V(0, 0, 0, 0, 0x402010), V(100, 0, 0, 0, 0x402010), V(0, 100, 0, 0, 0x402010)};
    ChangeBlendMode(BlendSubtract, 99);
    EXPECT_EQ(0, DrawPolygonPrimitive(dark, 3, PolygonTriangleList, UntexturedPolygon, 0));
    G_D3D_EndScene();
    uint32_t seen = BackAt(10, 10);
    const int expected[3] = {255 - 0x40 * 99 / 255, 255 - 0x20 * 99 / 255, 255 - 0x10 * 99 / 255};
    for (int c = 0; c < 3; c++) EXPECT_NEAR(expected[c], (int)(seen >> (16 - 8 * c) & 0xFF), 2) << c;
    EXPECT_EQ(0x1E3C5Au, BackAt(90, 90));
    EXPECT_EQ(BlendSubtract, Draw.BlendMode);
    EXPECT_EQ(99, Draw.BlendParam);
    Draw.Direct3DUsable = 0;
    Draw.NewGraph.Texture = 0;
}

namespace {

class WarmUp : public DrawTest, public testing::WithParamInterface<Render> {};
INSTANTIATE_TEST_SUITE_P(Software, WarmUp, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, WarmUp, testing::Values(Render::DirectDraw));

}  // namespace

// Start ends with draws of a black graph, keyed by its own colour (so that
// nothing shows): the software blits run; with DirectDraw screens Direct3D is
// in use, the graphs are textures and the draw on the front surface is shown
// through a lock of it. The end leaves no block of its own alive.
int WarmUpBlits = 0;
// Fonts made while texture graphs are in use (the default font, the on-screen
// log's) keep their glyphs in graphs of their own: the only graphs a start leaves.
int FontCacheGraphCount()
{
    int n = 0;
    for (int slot = 0; slot < FontTableSize; slot++)
        if (const FontRecord *f = (const FontRecord *)Fonts.Records[slot])
            n += (f->CacheGraph >= 0) + (f->EdgeGraph >= 0);
    return n;
}
void CountWarmUpBlit(int) { WarmUpBlits++; }

TEST_P(WarmUp, StartDrawsAndEndLeavesNothingLive)
{
    Stop();  // a start of this test's own
    DisplayTest::TearDown();
    DisplayTest::SetUp();
    int before = TrackedBlockCount();
    WarmUpBlits = 0;
    BlitKernelTrace = CountWarmUpBlit;
    StartIn(GetParam());
    BlitKernelTrace = nullptr;
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(DrawScreenFront, Draw.DrawScreen);
    EXPECT_EQ(FontCacheGraphCount(), GraphTable.Count);
    if (GetParam() == Render::Software) {
        // Two draws at a point (one subtracting on the back screen) and one
        // stretched over the front screen.
        EXPECT_EQ(3, WarmUpBlits);
    } else {
        int frontLocks = 0;
        for (const DDCall &c : Seam.Calls) frontLocks += c.Id == DDCallLock && c.Object == Screen.PrimarySurface;
        EXPECT_EQ(1, Draw.Direct3DUsable);
        EXPECT_GE(frontLocks, 1);
        EXPECT_EQ(0, WarmUpBlits);
    }
    Stop();
    EXPECT_EQ(before, TrackedBlockCount());
    EXPECT_NE(std::string::npos, Log->Debugger().find("Alloc memory dump"));
}
