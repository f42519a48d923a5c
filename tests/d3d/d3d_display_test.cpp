// Direct3D on the real display under Wine (wined3d on llvmpipe): start and end
// in window mode and full screen, boxes read back from the back screen against
// the pixel rules, the front screen, the viewport, and a lost device.
#include "core/memory.h"
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include "display_fixture.h"
#include "draw_primitive_count.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/present.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "window/message_step.h"
#include <d3d.h>
#include <string>
#include <string.h>

static bool Has(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }

struct Rgb {
    int r, g, b;
};

class D3DDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        InstallDrawPrimitiveCount();
    }
    void TearDown() override
    {
        DisplayTest::TearDown();
        RemoveDrawPrimitiveCount();
    }
    // Started, the back screen the draw screen of both renderers, cleared to the background.
    void StartOnBack(int windowMode = 1, int depth = 16)
    {
        ASSERT_EQ(0, Start(windowMode, 640, 480, depth));
        ASSERT_EQ(1, D3D.Started);
        ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
        ASSERT_EQ(0, G_D3D_SelectDrawScreen(DrawScreenBack));
        ASSERT_EQ(0, G_D3D_SetViewportFromRect(&Draw.DrawClipRect));
        ASSERT_EQ(0, ClearDrawTarget());
    }
    void Mode(int mode, int parameter) { ChangeBlendMode(mode, parameter); }
    // The back screen's colour at a point, read after the scene ends.
    Rgb Back(int x, int y)
    {
        G_D3D_EndScene();
        Rgb c = {};
        DecodeScreenColor(SurfacePixel(Screen.BackSurface, x, y), &c.r, &c.g, &c.b);
        return c;
    }
    void Box(int x1, int y1, int x2, int y2, Rgb c)
    {
        ASSERT_EQ(0, G_D3D_DrawFilledRect(x1, y1, x2, y2, EncodeScreenColor(c.r, c.g, c.b)));
    }
};

static ::testing::AssertionResult Within(Rgb want, Rgb got, int margin)
{
    if (abs(want.r - got.r) <= margin && abs(want.g - got.g) <= margin && abs(want.b - got.b) <= margin)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "want (" << want.r << ", " << want.g << ", " << want.b << ") got ("
                                         << got.r << ", " << got.g << ", " << got.b << ")";
}

TEST_F(D3DDisplayTest, StartAndEndInWindowModeAndFullScreen)
{
    for (int windowMode : {1, 0}) {
        SCOPED_TRACE(windowMode ? "window mode" : "full screen");
        ASSERT_EQ(0, Start(windowMode, 640, 480, windowMode ? 16 : 32));
        std::string log = Log->File();
        size_t begin = log.find("Direct3D 関連の初期化を行います"),
               end = log.find("Direct3D 関連の初期化は正常に終了しました");
        ASSERT_NE(std::string::npos, begin);
        ASSERT_NE(std::string::npos, end);
        std::string report = log.substr(begin, end - begin);
        EXPECT_TRUE(Has(report, "Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました"));
        EXPECT_TRUE(Has(report, "デバイスを発見しました"));
        EXPECT_TRUE(Has(report, "３Ｄデバイスを作成します... ３Ｄデバイスの作成に成功しました"));
        EXPECT_TRUE(Has(report, "テクスチャ最大幅:"));
        EXPECT_TRUE(Has(report, "描画制限: D3DPTEXTURECAPS_POW2 = "));
        EXPECT_TRUE(Has(report, "\tアルファチャンネル付きグラフィック用\r\n"));
        EXPECT_EQ(1, D3D.Started);
        EXPECT_EQ(GetFrontSurface(), D3D.Devices[D3D.CurrentDevice].CreationSurface);
        EXPECT_NE(0, D3D.TextureFormats[0].Format.ColorBitDepth);

        EXPECT_EQ(-1, G_D3D_InitSystem());

        // Our own references show whether the end let go of all of its.
        IDirect3DDevice7 *device = G_D3D_GetCurrentDeviceInterface();
        IDirect3D7 *d3d = D3D.Direct3D;
        ASSERT_NE(nullptr, device);
        device->AddRef();
        d3d->AddRef();
        Stop();
        EXPECT_TRUE(Has(Log->File(), "Direct3D 関連の終了処理は正常に終了しました"));
        EXPECT_EQ(0u, device->Release());
        EXPECT_EQ(nullptr, D3D.Direct3D);
        EXPECT_EQ(0, D3D.Started);
        EXPECT_EQ(nullptr, G_D3D_GetCurrentDeviceInterface());
        EXPECT_EQ(0u, d3d->Release());  // the last reference of the DirectDraw object
        EXPECT_EQ(LiveBlocksAtStart, TrackedBlockCount());
        Log->Clear();
    }
}

TEST_F(D3DDisplayTest, BoxesFollowThePixelRules)
{
    SetBackground(100, 150, 200);
    StartOnBack(1, 32);
    const Rgb d = {100, 150, 200};
    const Rgb s = {200, 60, 40};
    struct Case {
        int Mode, Parameter;
        Rgb Want;
        int Margin;
    } cases[] = {
        {BlendNone, 255, s, 0},
        {BlendNone, 20, s, 0},
        {BlendAlpha, 128, {d.r + (s.r - d.r) * 128 / 255, d.g + (s.g - d.g) * 128 / 255, d.b + (s.b - d.b) * 128 / 255}, 2},
        {BlendAlpha, 255, s, 2},
        {BlendAdd, 100, {std::min(255, d.r + s.r * 100 / 255), d.g + s.g * 100 / 255, d.b + s.b * 100 / 255}, 2},
        {BlendAdd, 255, {255, 210, 240}, 2},
        {BlendMultiply, 255, {d.r * s.r / 255, d.g * s.g / 255, d.b * s.b / 255}, 2},
    };
    int x = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " parameter " << c.Parameter);
        Mode(c.Mode, c.Parameter);
        Box(x, 10, x + 20, 30, s);
        EXPECT_TRUE(Within(c.Want, Back(x + 10, 20), c.Margin));
        // The edges are exact: nothing left or right of the box changes.
        EXPECT_TRUE(Within(d, Back(x + 20, 20), 0));
        EXPECT_TRUE(Within(d, Back(x + 10, 30), 0));
        x += 40;
    }

    // Reversed corners draw the same pixels.
    Mode(BlendNone, 255);
    Box(300, 100, 280, 80, s);
    EXPECT_TRUE(Within(s, Back(280, 80), 0));
    EXPECT_TRUE(Within(s, Back(299, 99), 0));
    EXPECT_TRUE(Within(d, Back(300, 99), 0));
    EXPECT_TRUE(Within(d, Back(299, 100), 0));

    // A bright of 128 gives the vertex colour 128.
    SetBrightPacked(0x808080);
    Box(400, 100, 420, 120, {255, 255, 255});
    EXPECT_TRUE(Within({128, 128, 128}, Back(410, 110), 0));
    SetBrightPacked(0xFFFFFF);
}

TEST_F(D3DDisplayTest, SubtractInThreePasses)
{
    SetBackground(100, 150, 200);
    StartOnBack(1, 32);
    const Rgb d = {100, 150, 200};
    struct Case {
        Rgb Source;
        int Parameter;
    } cases[] = {{{60, 200, 20}, 255}, {{60, 200, 20}, 128}, {{255, 255, 255}, 64}, {{0, 0, 0}, 255}};
    int x = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Parameter);
        // The inverting box, the source added, the inverting box again.
        Mode(BlendSubtract, 255);
        Box(x, 0, x + 20, 20, {255, 255, 255});
        Mode(BlendAddPass, c.Parameter);
        Box(x, 0, x + 20, 20, c.Source);
        Mode(BlendSubtract, 255);
        Box(x, 0, x + 20, 20, {255, 255, 255});
        int p = c.Parameter;
        Rgb want = {std::max(0, d.r - c.Source.r * p / 255), std::max(0, d.g - c.Source.g * p / 255),
                    std::max(0, d.b - c.Source.b * p / 255)};
        EXPECT_TRUE(Within(want, Back(x + 10, 10), 2));
        x += 40;
    }
}

TEST_F(D3DDisplayTest, RunsOfBoxesAndTheirClip)
{
    SetBackground(0, 0, 0);
    StartOnBack(1, 32);
    Mode(BlendNone, 255);
    // One state: one DrawPrimitive for the whole run, sent at the end of the scene.
    DrawPrimitiveCalls = 0;
    for (int i = 0; i < 50; i++) Box(i * 10, 0, i * 10 + 5, 5, {255, 0, 0});
    EXPECT_EQ(0, DrawPrimitiveCalls);
    G_D3D_EndScene();
    EXPECT_EQ(1, DrawPrimitiveCalls);
    EXPECT_TRUE(Within({255, 0, 0}, Back(490, 2), 0));

    // A box outside the clip queues nothing.
    SetDrawClipRect(100, 100, 200, 200);
    G_D3D_SetViewportFromRect(&Draw.DrawClipRect);
    Box(0, 0, 100, 100, {0, 255, 0});
    Box(200, 150, 300, 160, {0, 255, 0});
    EXPECT_EQ(0, D3D.Devices[D3D.CurrentDevice].Batch.Count);
    // A box across it fills only the inside.
    Box(50, 50, 150, 150, {0, 255, 0});
    EXPECT_TRUE(Within({0, 255, 0}, Back(100, 100), 0));
    EXPECT_TRUE(Within({0, 0, 0}, Back(99, 120), 0));

    // A clip of zero width: -1, the viewport kept, boxes still clipped by it.
    const D3DViewportRecord kept = D3D.Devices[D3D.CurrentDevice].Viewport;
    IntRect zero = {120, 100, 120, 200};
    EXPECT_EQ(-1, G_D3D_SetViewportFromRect(&zero));
    EXPECT_EQ(kept.Width, D3D.Devices[D3D.CurrentDevice].Viewport.Width);
    EXPECT_EQ(kept.X, D3D.Devices[D3D.CurrentDevice].Viewport.X);
    Draw.DrawClipRect = {0, 0, 640, 480};
    Box(300, 300, 310, 310, {0, 0, 255});
    EXPECT_TRUE(Within({0, 0, 0}, Back(305, 305), 0)) << "outside the viewport";
    G_D3D_SetViewportFromRect(&Draw.DrawClipRect);
    Box(300, 300, 310, 310, {0, 0, 255});
    EXPECT_TRUE(Within({0, 0, 255}, Back(305, 305), 0));

    // A Z-write change sends what is pending before the new state.
    Box(0, 400, 10, 410, {255, 255, 0});
    DrawPrimitiveCalls = 0;
    EXPECT_EQ(0, G_D3D_FlushBeforeZStateChange(1));
    EXPECT_EQ(1, DrawPrimitiveCalls);
    EXPECT_EQ(0, D3D.Devices[D3D.CurrentDevice].Batch.Count);
}

TEST_F(D3DDisplayTest, OnTheFrontScreenEachBoxShowsAtOnce)
{
    SetBackground(0, 0, 80);
    ASSERT_EQ(0, Start(1, 640, 480, 32));
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenFront));
    ASSERT_EQ(0, G_D3D_SelectDrawScreen(DrawScreenFront));
    EXPECT_EQ(1, D3D.EndSceneAfterDrawFlag);
    ASSERT_EQ(0, G_D3D_SetViewportFromRect(&Draw.DrawClipRect));
    ASSERT_EQ(0, ClearDrawTarget());
    EXPECT_TRUE(WindowShows(320, 240, RGB(0, 0, 80)));
    Mode(BlendNone, 255);
    ASSERT_EQ(0, G_D3D_DrawFilledRect(300, 200, 340, 260, EncodeScreenColor(250, 250, 0)));
    // The draw ended the scene itself: nothing is pending.
    EXPECT_EQ(0, D3D.Devices[D3D.CurrentDevice].InScene);
    EXPECT_EQ(0, D3D.Devices[D3D.CurrentDevice].Batch.Count);
    // The pixels are in the front surface at once. (Wine shows Direct3D's
    // drawing on a window-mode primary only once DirectDraw next writes
    // there, so the surface is read, not the window.)
    RECT client;
    GetClientRectOnScreen(&client);
    uint32_t yellow = EncodeScreenColor(250, 250, 0) & 0xFFFFFF, blue = EncodeScreenColor(0, 0, 80) & 0xFFFFFF;
    EXPECT_EQ(yellow, SurfacePixel(Screen.PrimarySurface, client.left + 320, client.top + 240) & 0xFFFFFF);
    EXPECT_EQ(yellow, SurfacePixel(Screen.PrimarySurface, client.left + 300, client.top + 200) & 0xFFFFFF);
    EXPECT_EQ(blue, SurfacePixel(Screen.PrimarySurface, client.left + 299, client.top + 240) & 0xFFFFFF);
    EXPECT_EQ(blue, SurfacePixel(Screen.PrimarySurface, client.left + 320, client.top + 260) & 0xFFFFFF);

    // Back again: the flag goes and the boxes stay in the batch.
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    ASSERT_EQ(0, G_D3D_SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, D3D.EndSceneAfterDrawFlag);
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    EXPECT_EQ(6, D3D.Devices[D3D.CurrentDevice].Batch.Count);
}

// A graph's colour at a point, through its surface data's lock.
static Rgb GraphColour(int graph, int x, int y)
{
    G_D3D_EndScene();
    Rgb c = {-1, -1, -1};
    GraphRecord *g = GetGraphRecord(graph);
    Surface2DRecord *part = g ? GetSurface2D(g->Parts[0]) : nullptr;
    int pitch;
    void *pixels;
    const PixelFormat *format;
    if (!part || LockSurfaceData(part->Data, &pitch, &pixels, 0, nullptr, &format) != 0) return c;
    const uint8_t *p = (const uint8_t *)pixels + (intptr_t)(part->YInData + y) * pitch +
                       (intptr_t)(part->XInData + x) * format->PixelByte;
    uint32_t v = 0;
    memcpy(&v, p, format->PixelByte);
    UnlockSurfaceData(part->Data, nullptr);
    DecodePixel(format, v, &c.r, &c.g, &c.b, nullptr);
    return c;
}

// A drawable 2D graph in video memory takes the device's draws; one in system
// memory cannot, and its boxes go to the software fill; neither touches the
// screen.
TEST_F(D3DDisplayTest, GraphsAsDrawTargets)
{
    SetBackground(0, 0, 0);
    StartOnBack(1, 32);
    Mode(BlendNone, 255);
    SetNewGraphDrawable(1);
    SetNewGraphSystemMemory(0);
    int video = CreateBlankGraph(64, 48, 1);
    SetNewGraphSystemMemory(1);
    int system = CreateBlankGraph(64, 48, 1);
    ASSERT_GT(video, 0);
    ASSERT_GT(system, 0);

    for (int graph : {video, system}) {
        SCOPED_TRACE(graph == video ? "video memory" : "system memory");
        ASSERT_EQ(0, SelectDrawScreen(graph));
        SetBackground(0, 0, 0);
        ASSERT_EQ(0, ClearDrawTarget());
        EXPECT_EQ(graph == video ? 0 : -1, G_D3D_SelectDrawScreen(graph));
        EXPECT_EQ(graph == video ? 0 : 1, D3D.NotRenderable);
        EXPECT_EQ(0, D3D.EndSceneAfterDrawFlag);
        G_D3D_SetViewportFromRect(&Draw.DrawClipRect);
        Box(10, 10, 30, 20, {0, 200, 100});
        EXPECT_TRUE(Within({0, 200, 100}, GraphColour(graph, 10, 10), 0));
        EXPECT_TRUE(Within({0, 200, 100}, GraphColour(graph, 29, 19), 0));
        EXPECT_TRUE(Within({0, 0, 0}, GraphColour(graph, 30, 15), 0));
        EXPECT_TRUE(Within({0, 0, 0}, GraphColour(graph, 20, 20), 0));
    }
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    ASSERT_EQ(0, G_D3D_SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, D3D.NotRenderable);
    EXPECT_TRUE(Within({0, 0, 0}, Back(15, 15), 0));
    EXPECT_EQ(-1, G_D3D_SelectDrawScreen(0x7FFFFFF0));  // no such graph
    DestroyGraph(video, 0);
    DestroyGraph(system, 0);
}

TEST_F(D3DDisplayTest, ALostDeviceIsReleasedAndAcquiredAgain)
{
    SetBackground(40, 40, 40);
    StartOnBack(1, 32);
    Mode(BlendNone, 255);
    // Boxes queued before the loss never reach the new device.
    Box(0, 0, 100, 100, {255, 255, 255});
    ASSERT_EQ(6, D3D.Devices[D3D.CurrentDevice].Batch.Count);
    IDirectDrawSurface7 *back = Screen.BackSurface;
    Seam.Answer = [back](DDCall *c) -> HRESULT {
        return c->Id == DDCallIsLost && c->Object == back ? DDERR_SURFACELOST : DD_OK;
    };
    DrawPrimitiveCalls = 0;
    Log->Clear();
    ASSERT_EQ(0, RestoreGraphicsDevice());
    Seam.Answer = nullptr;
    EXPECT_EQ(0, DrawPrimitiveCalls);
    std::string log = Log->File();
    const char *lines[] = {"Ｄｉｒｅｃｔ３Ｄデバイスを削除しました", "Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します",
                           "Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました", "Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します",
                           "Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました",
                           "３Ｄデバイスを作成します... ３Ｄデバイスの作成に成功しました"};
    size_t at = 0;
    for (const char *line : lines) {
        size_t found = log.find(line, at);
        EXPECT_NE(std::string::npos, found) << line;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(1, D3D.Started);
    EXPECT_EQ(GetFrontSurface(), D3D.Devices[D3D.CurrentDevice].CreationSurface);
    EXPECT_EQ(Screen.BackSurface, D3D.Devices[D3D.CurrentDevice].RenderTarget);

    // Later boxes show on the new back screen.
    ASSERT_EQ(0, ClearDrawTarget());
    EXPECT_TRUE(Within({40, 40, 40}, Back(50, 50), 0));
    Box(200, 200, 220, 220, {0, 200, 100});
    EXPECT_TRUE(Within({0, 200, 100}, Back(210, 210), 0));
    EXPECT_TRUE(Within({40, 40, 40}, Back(50, 50), 0));
}
