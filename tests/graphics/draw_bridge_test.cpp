// The software-draw bridge on DirectDraw screens, seen through the DirectDraw
// seam: what is locked, when a draw is a plain blit, the fall-backs, and
// screens whose layout is not the software renderer's.
#include "draw_fixture.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/filled_box.h"
#include "graphics/image_graph.h"
#include "graphics/present.h"
#include "graphics/screen_surfaces.h"
#include "graphics/soft_bridge.h"

namespace {

class Bridge : public DrawTest {
protected:
    int Picture = -1;
    void SetUp() override
    {
        DrawTest::SetUp();
        StartIn(Render::DirectDraw);
        ResetDrawing();
        TestImage image(32, 24);
        image.FillPattern(5);
        Picture = GraphOf(image.g);
        ASSERT_GT(Picture, 0);
        Seam.Calls.clear();
    }
    int Locks() const { return Seam.Count(DDCallLock); }
};

}  // namespace

TEST_F(Bridge, DrawsOutsideTheClipLockNothing)
{
    ChangeBlendMode(BlendAlpha, 100);
    EXPECT_EQ(0, DrawGraphAtPoint(-500, -500, Picture, 0));
    EXPECT_EQ(0, DrawGraphAtPoint(700, 10, Picture, 1));
    EXPECT_EQ(-1, DrawGraphStretched(-300, -300, -100, -100, Picture, 0));
    EXPECT_EQ(-1, RenderFilledBox(650, 0, 700, 20, EncodeScreenColor(255, 0, 0)));
    SetDrawClipRect(100, 100, 200, 200);
    EXPECT_EQ(0, DrawGraphAtPoint(10, 10, Picture, 0));
    EXPECT_EQ(0, Locks());
    EXPECT_EQ(0, Seam.Count(DDCallBltFast) + Seam.Count(DDCallBlt));
}

// A memory-image graph as draw screen, with a memory-image source: the
// software renderer draws on the graph's own pixels.
TEST_F(Bridge, MemoryImageTargetsLockNothing)
{
    SetNewGraphSystemMemory(1);
    SetNewGraphDrawable(1);
    int target = CreateBlankGraph(64, 64, 0);
    SetNewGraphDrawable(0);
    TestImage image(16, 16);
    image.FillPattern(9);
    int source = GraphOf(image.g);
    SetNewGraphSystemMemory(0);
    ASSERT_EQ(1, DataOf(target)->MemImgFlag);
    ASSERT_EQ(1, DataOf(source)->MemImgFlag);
    ASSERT_EQ(0, SelectDrawScreen(target));
    Seam.Calls.clear();
    EXPECT_EQ(0, DrawGraphAtPoint(4, 4, source, 0));
    EXPECT_EQ(image.Rgb(0, 0), GraphRgb(target, 4, 4));
    ChangeBlendMode(BlendAdd, 200);
    EXPECT_EQ(0, DrawGraphAtPoint(4, 4, source, 0));
    ChangeBlendMode(BlendNone, 0);
    EXPECT_EQ(0, RenderFilledBox(30, 30, 40, 40, EncodeScreenColor(10, 20, 30)));
    EXPECT_EQ(Kept(target, 0x0A141E), GraphRgb(target, 35, 35));
    EXPECT_EQ(0, Locks());
}

// A plain blit needs a surface source, no blending, no bright and source and
// target in the same kind of memory (both in video memory here).
TEST_F(Bridge, PlainBlitExactlyWhenNothingNeedsTheRenderer)
{
    TestImage alphaImage(32, 24, true);
    alphaImage.FillPattern(2);
    SetNewGraphAlphaChannel(1);
    int alpha = CreateGraphForGraphImage(&alphaImage.g, nullptr, 0);
    TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &alphaImage.g, nullptr, 0, 0, alpha, 0);
    SetNewGraphAlphaChannel(0);
    TestImage blendImage(32, 24);
    blendImage.FillPattern(4);
    int blend = BlendGraphOf(blendImage.g);
    ASSERT_EQ(0, DataOf(Picture)->MemImgFlag);
    struct Case {
        const char *Name;
        int Mode, Param;
        uint32_t Bright;
        int Source, BlendGraph;
        bool Plain;
    } cases[] = {
        {"mode 0", BlendNone, 0, BrightWhite, Picture, -1, true},
        {"mode 0 with a parameter", BlendNone, 17, BrightWhite, Picture, -1, true},
        {"alpha at 255", BlendAlpha, 255, BrightWhite, Picture, -1, true},
        {"alpha at 254", BlendAlpha, 254, BrightWhite, Picture, -1, false},
        {"add", BlendAdd, 255, BrightWhite, Picture, -1, false},
        {"multiply", BlendMultiply, 255, BrightWhite, Picture, -1, false},
        {"bright", BlendNone, 0, 0xFFFFFE, Picture, -1, false},
        {"blend graph", BlendNone, 0, BrightWhite, Picture, blend, false},
        {"alpha channel source", BlendNone, 0, BrightWhite, alpha, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ChangeBlendMode(c.Mode, c.Param);
        SetBrightPacked(c.Bright);
        SelectBlendGraph(c.BlendGraph, 0, 0);
        Seam.Calls.clear();
        EXPECT_EQ(0, DrawGraphAtPoint(10, 10, c.Source, 1));
        int blitsToBack = 0;
        for (const DDCall &call : Seam.Calls) blitsToBack += call.Id == DDCallBltFast && call.Object == Screen.BackSurface;
        if (c.Plain) {
            EXPECT_EQ(0, Locks());
            EXPECT_EQ(1, blitsToBack);
        } else {
            EXPECT_GT(Locks(), 0);
        }
    }
}

// BltFast refuses clipped targets: the draw falls back to Blt and shows.
TEST_F(Bridge, ARefusedBltFastFallsBackToBlt)
{
    Seam.Answer = [](DDCall *c) { return c->Id == DDCallBltFast ? DDERR_INVALIDRECT : DD_OK; };
    EXPECT_EQ(0, DrawGraphAtPoint(10, 10, Picture, 0));
    EXPECT_EQ(1, Seam.Count(DDCallBlt));
    Seam.Answer = nullptr;
    EXPECT_EQ(GraphRgb(Picture, 0, 0), BackAt(10, 10));
    EXPECT_EQ(GraphRgb(Picture, 31, 23), BackAt(41, 33));
}

// A copy into a work surface that fails is a failed lock: nothing is drawn.
// The copy is by BltFast or by GDI, whichever start measured faster (under
// load either can win), so both are taken in turn, each seen to take its own
// path, and start's choice is put back for the tests after this one.
TEST_F(Bridge, AFailedWorkCopyDrawsNothing)
{
    Seam.Answer = [](DDCall *c) {
        bool copy = c->Id == DDCallBltFast || c->Id == DDCallBlt || c->Id == DDCallSurfaceGetDC;
        return copy && c->Object == Screen.WorkSurface1 ? DDERR_GENERIC : DD_OK;
    };
    auto intoWork = [](DDCallId id) {
        int n = 0;
        for (const DDCall &c : Seam.Calls) n += c.Id == id && c.Object == Screen.WorkSurface1;
        return n;
    };
    ChangeBlendMode(BlendAlpha, 128);
    uint32_t before = BackAt(12, 12);
    const int32_t measured = Screen.PreferBitBlt;
    for (int preferBitBlt : {0, 1}) {
        SCOPED_TRACE(preferBitBlt ? "copy by GDI" : "copy by BltFast");
        Screen.PreferBitBlt = preferBitBlt;
        Seam.Calls.clear();
        EXPECT_EQ(-1, DrawGraphAtPoint(10, 10, Picture, 0));
        EXPECT_EQ(-1, RenderFilledBox(0, 0, 50, 50, EncodeScreenColor(255, 255, 255)));
        EXPECT_EQ(0, Locks());
        if (preferBitBlt) {
            EXPECT_GE(intoWork(DDCallSurfaceGetDC), 2);  // once for the draw, once for the box
            EXPECT_EQ(0, intoWork(DDCallBltFast) + intoWork(DDCallBlt));
            EXPECT_EQ(0, Seam.Count(DDCallBitBlt));
        } else {
            EXPECT_GE(intoWork(DDCallBltFast), 2);
            EXPECT_EQ(0, Seam.Count(DDCallSurfaceGetDC));
        }
    }
    Screen.PreferBitBlt = measured;
    Seam.Answer = nullptr;
    EXPECT_EQ(before, BackAt(12, 12));
}

namespace {

// A colour as RGB555 keeps it.
uint32_t Through555(uint32_t rgb)
{
    auto level = [](uint32_t v) { return (v >> 3 << 3) | v >> 5; };
    return level(rgb >> 16 & 0xFF) << 16 | level(rgb >> 8 & 0xFF) << 8 | level(rgb & 0xFF);
}

// DirectDraw screens of a layout other than the renderer's, through the
// screen-format seam.
class ForcedLayout : public DrawTest {
protected:
    DDPIXELFORMAT Format = {};
    void Force(DWORD flags, DWORD bits, DWORD red, DWORD green, DWORD blue)
    {
        Format.dwSize = sizeof Format;
        Format.dwFlags = flags;
        Format.dwRGBBitCount = bits;
        Format.dwRBitMask = red;
        Format.dwGBitMask = green;
        Format.dwBBitMask = blue;
        ForcedScreenFormat = &Format;
    }
    void TearDown() override
    {
        Stop();  // the next start must not take this one's layout
        DrawTest::TearDown();
        ForcedScreenFormat = nullptr;
    }
    // A box colour whose RGB565 form is the same from 8 bits as from RGB555,
    // through the value conversion (green shifted) too.
    uint32_t Box() { return Through555(0xF06050); }
    // Blended draws and boxes of colours that RGB555 keeps exactly, with and
    // without bright, in every mode, on a drawable graph: graphs take the
    // screen's layout, where the back screen keeps the desktop's.
    RgbPixels DrawScene()
    {
        ResetDrawing();
        SetNewGraphDrawable(1);
        int target = CreateBlankGraph(220, 170, 0);
        SetNewGraphDrawable(0);
        uint32_t background = Through555(0x2040A0);
        SetBackground(background >> 16, background >> 8 & 0xFF, background & 0xFF);
        EXPECT_EQ(0, SelectDrawScreen(target));
        ClearDrawTarget();
        // Green levels whose RGB565 form is the same from 8 bits as from
        // RGB555 (its lowest bit repeats the old lowest bit there).
        const int greens[] = {0, 2, 4, 6, 8, 10, 12, 14, 17, 19, 21, 23, 25, 27, 29, 31};
        TestImage image(30, 30);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 30; x++)
                image.Set(x, y, Through555((uint32_t)(x * 8) << 16 | (uint32_t)greens[(x + y) % 16] << 11 | 0x90));
        int picture = GraphOf(image.g);
        uint32_t box = Box();
        for (int mode = 0; mode <= 4; mode++) {
            int x = 10 + 40 * mode;
            ChangeBlendMode(mode, 150);
            DrawGraphAtPoint(x, 10, picture, 0);
            RenderFilledBox(x, 90, x + 30, 120, EncodeScreenColor(box >> 16, box >> 8 & 0xFF, box & 0xFF));
            SetBrightRGB(200, 255, 120);
            DrawGraphAtPoint(x, 50, picture, 0);
            RenderFilledBox(x, 130, x + 30, 160, EncodeScreenColor(box >> 16, box >> 8 & 0xFF, box & 0xFF));
            SetBrightPacked(BrightWhite);
        }
        return GraphPixels(target);
    }
};

}  // namespace

TEST_F(ForcedLayout, Rgb555ScreensDrawAsTheSoftwareScreensDo)
{
    StartIn(Render::Software, 16);
    RgbPixels expected = DrawScene();
    Force(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F);
    StartIn(Render::DirectDraw, 16);
    ASSERT_EQ(1, Screen.ScreenFormatClass);
    Seam.Calls.clear();
    RgbPixels drawn = DrawScene();
    // The five bits of each channel that RGB555 keeps.
    for (uint32_t &p : expected) p &= 0xF8F8F8;
    for (uint32_t &p : drawn) p &= 0xF8F8F8;
    PixelDiff d = ComparePixels(expected, drawn, 220);
    EXPECT_EQ(0, d.Count) << d.First;
    // Blended and bright draws were converted in the work surface.
    int workLocks = 0;
    for (const DDCall &c : Seam.Calls) workLocks += c.Id == DDCallLock && c.Object == Screen.WorkSurface1;
    EXPECT_GE(workLocks, 9);
}

// A palette screen has no Direct3D device: a start with hardware rendering
// ends in software rendering, where the software draws work.
TEST_F(ForcedLayout, PaletteScreensEndInSoftwareRendering)
{
    Force(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0);
    StartIn(Render::DirectDraw);
    EXPECT_EQ(1, Screen.SoftwareRendering);
    ResetDrawing();
    TestImage image(16, 16);
    image.FillPattern(3);
    int picture = GraphOf(image.g);
    ChangeBlendMode(BlendAlpha, 128);
    EXPECT_EQ(0, DrawGraphAtPoint(0, 0, picture, 0));
    EXPECT_EQ(0, RenderFilledBox(0, 0, 10, 10, 1));
}
