// The display under Wine: start and end in window mode, software rendering and
// full screen, clear and present read back from the surfaces and the window,
// mode fallbacks, lost surfaces and the front screen as draw screen.
#include "core/core_state.h"
#include "display_fixture.h"
#include "core/memory.h"
#include "graphics/directdraw_device.h"
#include "graphics/display_mode.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/present.h"
#include "graphics/screen_surfaces.h"
#include "fake_clock.h"
#include <math.h>
#include <string>

static bool Has(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }

static bool Near(COLORREF a, COLORREF b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -8 || d > 8) return false;
    }
    return true;
}

TEST_F(DisplayTest, WindowModeStartClearFlipEnd)
{
    SetBackground(200, 40, 90);
    ASSERT_EQ(0, Start(1));
    std::string log = Log->File();
    EXPECT_TRUE(Has(log, "DirectDraw 関連の初期化を行います"));
    EXPECT_TRUE(Has(log, "DirectDraw オブジェクトの取得を行います....  成功"));
    EXPECT_TRUE(Has(log, "引き続き初期化処理... 初期化に成功しました"));
    EXPECT_TRUE(Has(log, "\tビデオカードの情報\r\n"));
    EXPECT_TRUE(Has(log, "ウインドウモードにします"));
    EXPECT_TRUE(Has(log, "PrimaryBuffer : VIDEOMEMORY  "));
    EXPECT_TRUE(Has(log, "３Ｄグラフィック描画機能を使用します"));
    EXPECT_TRUE(Has(log, "DirectDraw 関連の初期化は正常に終了しました"));
    // Shift is up under Wine: no driver texts, 16 MB of video memory.
    EXPECT_EQ(16777216u, Core.Report.TotalVideoMemory);
    EXPECT_EQ(0, Core.Report.VideoCardDriver[0]);
    EXPECT_EQ(1, Screen.DirectDrawStarted);
    EXPECT_EQ(-1, StartDirectDraw());  // a second start changes nothing

    ASSERT_NE(nullptr, Screen.BackSurface);
    EXPECT_EQ(0, SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, ClearDrawTarget());
    EXPECT_EQ(EncodeScreenColor(200, 40, 90), SurfacePixel(Screen.BackSurface, 10, 10));
    EXPECT_EQ(EncodeScreenColor(200, 40, 90), SurfacePixel(Screen.BackSurface, 639, 479));
    uint64_t flips = GetFlipCount();
    EXPECT_EQ(0, FlipScreen());
    EXPECT_EQ(flips + 1, GetFlipCount());
    EXPECT_TRUE(WindowShows(5, 5, RGB(200, 40, 90)));
    EXPECT_TRUE(WindowShows(639, 479, RGB(200, 40, 90)));

    // Holding a reference of our own shows whether the library let go of all of its.
    IDirectDraw7 *dd = Screen.DirectDraw;
    IDirectDrawClipper *clipper = Screen.Clipper;
    dd->AddRef();
    clipper->AddRef();
    Stop();
    EXPECT_TRUE(Has(Log->File(), "DirectDraw 関連の終了処理は正常に終了しました"));
    EXPECT_EQ(0u, clipper->Release());
    EXPECT_EQ(0u, dd->Release());
    EXPECT_EQ(nullptr, Screen.DirectDraw);
    EXPECT_EQ(nullptr, Screen.PrimarySurface);
    EXPECT_EQ(nullptr, Screen.BackSurface);
    EXPECT_EQ(nullptr, Screen.ZSurface);
    EXPECT_EQ(nullptr, Screen.WorkSurface1);
    EXPECT_EQ(0, Screen.DirectDrawStarted);
    EXPECT_EQ(LiveBlocksAtStart, TrackedBlockCount());
}

TEST_F(DisplayTest, SoftwareRenderingForced)
{
    SetBackground(255, 0, 255);
    SetHardwareRendering(0);
    ASSERT_EQ(0, Start(1));
    EXPECT_EQ(1, Screen.MemImgScreens);
    EXPECT_EQ(1, Screen.GdiOutput);
    EXPECT_EQ(nullptr, Screen.PrimarySurface);
    EXPECT_EQ(16, GetGraphColorDepth());
    EXPECT_TRUE(Has(Log->File(), "PrimaryBuffer : SYSTEMMEMORY( MEMIMG ) "));
    EXPECT_GT(TrackedBlockCount(), LiveBlocksAtStart);

    // Paint the back screen green, then clear it back to the background.
    FillMEMIMGRaw(&Screen.BackImage, nullptr, EncodePixel(Screen.BackImage.Format, 0, 255, 0, 255));
    EXPECT_EQ(0, SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, ClearDrawTarget());
    const uint16_t *row = (const uint16_t *)(Screen.BackImage.Pixels + 100 * Screen.BackImage.Pitch);
    EXPECT_EQ(0xF81F, row[0]);
    EXPECT_EQ(0xF81F, row[639]);
    EXPECT_EQ(0, FlipScreen());
    EXPECT_TRUE(WindowShows(0, 0, RGB(255, 0, 255)) || Near(WindowPixel(0, 0), RGB(255, 0, 255)));
    EXPECT_TRUE(Near(WindowPixel(639, 479), RGB(255, 0, 255)));
    EXPECT_EQ(1, Screen.FrontImageStale);

    Stop();
    EXPECT_EQ(0, Screen.MemImgScreens);
    EXPECT_EQ(LiveBlocksAtStart, TrackedBlockCount());
}

// A window start stores the desktop's depth (32 bits here) as the screen's.
// The end puts back the mode the program asked for, so a start after an end
// with the same settings comes up as the first did: in software with 16-bit
// screens, also after a start in DirectDraw.
TEST_F(DisplayTest, StartAfterEndWithTheSameSettingsGivesTheSameScreens)
{
    auto softwareBits = [&] { return Screen.BackImage.Format ? (int)Screen.BackImage.Format->ColorBitDepth : 0; };
    ASSERT_EQ(0, Start(1, 640, 480, 16));
    EXPECT_EQ(32, Screen.ColorDepth);
    Stop();
    EXPECT_EQ(16, Screen.ColorDepth);

    SetHardwareRendering(0);
    ASSERT_EQ(0, StartAsSet());
    EXPECT_EQ(16, softwareBits());
    EXPECT_EQ(16, GetGraphColorDepth());
    Stop();
    ASSERT_EQ(0, StartAsSet());
    EXPECT_EQ(16, softwareBits());
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    EXPECT_EQ(640, w);
    EXPECT_EQ(480, h);
    Stop();

    // A mode asked for while started is the one the next start opens.
    ASSERT_EQ(0, StartAsSet());
    ApplyScreenMode(800, 600, 32, 0, -1);
    Stop();
    ASSERT_EQ(0, StartAsSet());
    EXPECT_EQ(32, softwareBits());
    EXPECT_EQ(800, Screen.BackImage.Width);
}

// A 16-bit software screen 642 pixels wide has 1296-byte rows; described as a
// 642-pixel DIB (1284-byte rows) every row would shift further.
TEST_F(DisplayTest, SoftwareScreenOfOddWidthShowsNoShear)
{
    SetHardwareRendering(0);
    ASSERT_EQ(0, Start(1, 642, 480, 16));
    MEMIMG &img = Screen.BackImage;
    ASSERT_EQ(642, img.Width);
    ASSERT_NE(642 * 2, img.Pitch);
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int y = 0; y < img.Height; y++) {
        uint16_t *row = (uint16_t *)(img.Pixels + y * img.Pitch);
        for (int x = 0; x < img.Width; x++) {
            COLORREF c = colours[x % 3];
            row[x] = (uint16_t)EncodePixel(img.Format, GetRValue(c), GetGValue(c), GetBValue(c), 255);
        }
    }
    EXPECT_EQ(0, FlipScreen());
    Pump(100);
    const int rows[3] = {0, 240, 479}, columns[6] = {0, 1, 2, 320, 640, 641};
    for (int y : rows)
        for (int x : columns)
            EXPECT_TRUE(Near(colours[x % 3], WindowPixel(x, y))) << x << "," << y << " " << std::hex << WindowPixel(x, y);
}

TEST_F(DisplayTest, FailedDirectDrawStartRetriesInSoftware)
{
    SetBackground(0, 0, 255);
    // A refused Z buffer fails the screens, so the first mode cannot be applied.
    Seam.Answer = [](DDCall *c) -> HRESULT {
        return c->Id == DDCallCreateSurface && (c->Flags & DDSCAPS_ZBUFFER) ? DDERR_OUTOFVIDEOMEMORY : DD_OK;
    };
    ASSERT_EQ(0, Start(1));
    std::string log = Log->File();
    EXPECT_TRUE(Has(log, "Ｚバッファの作成に失敗しました"));
    EXPECT_TRUE(Has(log, "DirectDrawSurface の初期化に失敗しました"));
    EXPECT_TRUE(Has(log, "ソフトウエアレンダリングモードに変更します"));
    EXPECT_EQ(1, Screen.SoftwareRendering);
    EXPECT_EQ(1, Screen.MemImgScreens);
    EXPECT_EQ(2, Seam.Count(DDCallCreateObject));
    EXPECT_EQ(0, SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, ClearDrawTarget());
    EXPECT_EQ(0, FlipScreen());
    EXPECT_TRUE(WindowShows(320, 240, RGB(0, 0, 255)) || Near(WindowPixel(320, 240), RGB(0, 0, 255)));
}

TEST_F(DisplayTest, FullScreenFlipsTheChain)
{
    SetBackground(10, 200, 30);
    ASSERT_EQ(0, Start(0, 800, 600, 32));
    EXPECT_TRUE(Has(Log->File(), "画面解像度を変更します... 成功しました"));
    EXPECT_EQ((uint32_t)(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), Screen.CooperativeLevel);
    EXPECT_EQ(1, Screen.DisplayModeChanged);
    EXPECT_EQ(800, GetSystemMetrics(SM_CXSCREEN));
    const DDCall *mode = Seam.Last(DDCallSetDisplayMode);
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(800, mode->Width);
    EXPECT_EQ(32, mode->Depth);

    EXPECT_EQ(0, SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, ClearDrawTarget());
    SetVSyncWait(0);
    EXPECT_EQ(0, FlipScreen());
    ASSERT_NE(nullptr, Seam.Last(DDCallFlip));
    EXPECT_EQ((uint32_t)(DDFLIP_WAIT | DDFLIP_NOVSYNC), Seam.Last(DDCallFlip)->Flags);
    EXPECT_EQ(EncodeScreenColor(10, 200, 30), SurfacePixel(Screen.PrimarySurface, 400, 300));
    SetVSyncWait(1);
    EXPECT_EQ(0, FlipScreen());
    EXPECT_EQ((uint32_t)DDFLIP_WAIT, Seam.Last(DDCallFlip)->Flags);

    // The front screen with the wait on: one vertical blank, no flip.
    EXPECT_EQ(0, SelectDrawScreen(DrawScreenFront));
    int flipsBefore = Seam.Count(DDCallFlip);
    uint64_t counted = GetFlipCount();
    EXPECT_EQ(0, FlipScreen());
    EXPECT_EQ(flipsBefore, Seam.Count(DDCallFlip));
    EXPECT_EQ(counted + 1, GetFlipCount());
    SetVSyncWait(0);
    EXPECT_EQ(0, FlipScreen());
    EXPECT_EQ(flipsBefore + 1, Seam.Count(DDCallFlip));

    Stop();
    EXPECT_TRUE(Has(Log->File(), "画面モードを元に戻す処理は正常に終了しました"));
    EXPECT_EQ(0, Screen.DisplayModeChanged);
    for (int i = 0; i < 40 && GetSystemMetrics(SM_CXSCREEN) != 1024; i++) Sleep(50);
    EXPECT_EQ(1024, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(DisplayTest, FullScreenModeFallbacksAfterStart)
{
    ASSERT_EQ(0, Start(0, 640, 480, 32));
    // 800 by 600 refused at any rate: the old mode comes back, result 0.
    Seam.Answer = [](DDCall *c) -> HRESULT {
        return c->Id == DDCallSetDisplayMode && c->Width == 800 ? DDERR_INVALIDMODE : DD_OK;
    };
    Seam.Calls.clear();
    EXPECT_EQ(0, ApplyScreenMode(800, 600, -1, 0, 75));
    std::vector<DDCall> modes;
    for (const DDCall &c : Seam.Calls)
        if (c.Id == DDCallSetDisplayMode) modes.push_back(c);
    ASSERT_EQ(3u, modes.size());
    EXPECT_EQ(75, modes[0].Refresh);
    EXPECT_EQ(0, modes[1].Refresh);
    EXPECT_EQ(640, modes[2].Width);
    EXPECT_EQ(640, Screen.Width);
    EXPECT_EQ(480, Screen.Height);

    // Only 640 by 480 by 16 is left: -2, and the screens are made for it.
    Seam.Answer = [](DDCall *c) -> HRESULT {
        return c->Id == DDCallSetDisplayMode && !(c->Width == 640 && c->Depth == 16) ? DDERR_INVALIDMODE : DD_OK;
    };
    // Mode changes start at least 2 s apart, counted from the start of the last
    // one in the library's own clock: the fake one, so that the rule is seen
    // without the platform's clock and its sleeps having to agree under load.
    {
        FakeClock clock;
        int previous = Screen.LastModeChange;
        EXPECT_EQ(-2, ApplyScreenMode(800, 600, 32, 0, -1));
        EXPECT_GE(Screen.LastModeChange - previous, 2000);
    }
    EXPECT_EQ(16, Screen.ColorDepth);
    EXPECT_EQ(640, Screen.Width);
    EXPECT_NE(nullptr, Screen.BackSurface);
    EXPECT_EQ(0, SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(0, ClearDrawTarget());
    EXPECT_EQ(0, FlipScreen());
}

TEST_F(DisplayTest, UnchangedModeLogsNothingAndEarlyModeIsRecorded)
{
    EXPECT_EQ(0, ApplyScreenMode(800, 600, 32, 0, -1));  // before start: recorded only
    EXPECT_EQ(800, Screen.Width);
    EXPECT_EQ(nullptr, Screen.DirectDraw);
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    EXPECT_EQ(600, h);
    EXPECT_EQ(0, GetScreenSize(nullptr, nullptr));

    ASSERT_EQ(0, Start(1, 320, 240, 16));
    Log->Clear();
    EXPECT_EQ(0, ApplyScreenMode(-1, -1, -1, 0, -1));
    EXPECT_EQ("", Log->File());
}

static int RestoreHandlerCalls;
static int CountingRestoreHandler() { return ++RestoreHandlerCalls, 0; }

TEST_F(DisplayTest, LostSurfacesAreRestored)
{
    SetBackground(120, 120, 0);
    ASSERT_EQ(0, Start(1));
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    IDirectDrawSurface7 *back = Screen.BackSurface;
    Seam.Answer = [back](DDCall *c) -> HRESULT {
        if (c->Id == DDCallIsLost && c->Object == back) return DDERR_SURFACELOST;
        if (c->Id == DDCallRestore) return DDSeamHandled;
        return DD_OK;
    };
    EXPECT_EQ(0, RestoreAllGraphSurfaces());
    ASSERT_EQ(1, Seam.Count(DDCallRestore));
    EXPECT_EQ(back, Seam.Last(DDCallRestore)->Object);

    Seam.Answer = nullptr;
    RestoreHandlerCalls = 0;
    RegisterGraphRestoreHandler(CountingRestoreHandler);
    Log->Clear();
    EXPECT_EQ(0, RestoreGraphicsDevice());
    EXPECT_EQ(1, RestoreHandlerCalls);
    std::string log = Log->File();
    EXPECT_TRUE(Has(log, "ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました"));
    EXPECT_TRUE(Has(log, "出力画面用の DirectDrawSurface の作成は正常に終了しました"));
    EXPECT_EQ(2, Seam.Count(DDCallCreateObject));
    ASSERT_NE(nullptr, Screen.BackSurface);
    EXPECT_EQ(Screen.BackSurface, Screen.TargetSurface);

    SetBackground(0, 120, 120);
    EXPECT_EQ(0, ClearDrawTarget());
    EXPECT_EQ(0, FlipScreen());
    EXPECT_TRUE(WindowShows(100, 100, RGB(0, 120, 120)));
    RegisterGraphRestoreHandler(nullptr);
}

TEST_F(DisplayTest, RestoreHandlerRegistration)
{
    ASSERT_EQ(0, Start(1));
    RegisterGraphRestoreHandler(nullptr);
    RegisterGraphRestoreHandler(CountingRestoreHandler);
    RegisterGraphRestoreHandler(nullptr);
    EXPECT_EQ(1, HasGraphRestoreHandler());
    RestoreHandlerCalls = 0;
    Log->Clear();
    ReloadLostGraphs();
    EXPECT_EQ(0, RestoreHandlerCalls);
    EXPECT_TRUE(Has(Log->File(), "グラフィックを復帰します"));

    Log->Clear();  // a second graph-management start does nothing
    EXPECT_EQ(0, StartGraphManagement());
    EXPECT_EQ("", Log->File());
}

TEST_F(DisplayTest, FrontScreenDrawsVisiblyAndFlipWaits)
{
    SetBackground(30, 60, 250);
    ASSERT_EQ(0, Start(1));
    EXPECT_EQ(0, SelectDrawScreen(DrawScreenFront));
    EXPECT_EQ(Screen.PrimarySurface, Screen.TargetSurface);
    RECT client;
    GetClientRect(Window, &client);
    EXPECT_EQ(Sys.ClientRectOnScreen.left, Draw.DrawOffsetRect.left);
    EXPECT_EQ(0, ClearDrawTarget());  // no present needed
    EXPECT_TRUE(WindowShows(320, 240, RGB(30, 60, 250)));

    SetVSyncWait(1);
    Seam.Calls.clear();
    uint64_t counted = GetFlipCount();
    EXPECT_EQ(0, FlipScreen());
    EXPECT_EQ(counted + 1, GetFlipCount());
    EXPECT_EQ(0, Seam.Count(DDCallBlt));
    EXPECT_GT(Seam.Count(DDCallGetVerticalBlankStatus), 0);
}

TEST_F(DisplayTest, WaitVerticalBlanksEndsAtTheStartOfABlank)
{
    ASSERT_EQ(0, Start(1));
    // A simulated raster: the blank is on for every fourth read.
    static int reads;
    reads = 0;
    Seam.Answer = [](DDCall *c) -> HRESULT {
        if (c->Id != DDCallGetVerticalBlankStatus) return DD_OK;
        *(BOOL *)c->Out = (reads++ % 4) == 0;
        return DDSeamHandled;
    };
    EXPECT_EQ(0, WaitVerticalBlanks(0));  // the blank is on at the first read
    EXPECT_EQ(1, reads);
    reads = 0;
    EXPECT_EQ(0, WaitVerticalBlanks(2));
    // Out of the first read's blank, into the next (read 4), out, into read 8.
    EXPECT_EQ(9, reads);
}

TEST_F(DisplayTest, FrameTimingWithoutRasterStatus)
{
    Seam.Answer = [](DDCall *c) -> HRESULT {
        return c->Id == DDCallGetVerticalBlankStatus || c->Id == DDCallGetScanLine ? DDERR_UNSUPPORTED : DD_OK;
    };
    ASSERT_EQ(0, Start(1));
    EXPECT_TRUE(Has(Log->File(), "１フレームの時間を正常に取得できませんでした"));
    EXPECT_EQ(-1, Screen.FrameTime);
    EXPECT_EQ(-1, Screen.VSyncThreshold);
}

TEST_F(DisplayTest, DrawClipRect)
{
    ASSERT_EQ(0, Start(1));
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    struct Case {
        int x1, y1, x2, y2;
        IntRect expected;
        int off;
    } cases[] = {
        {100, 50, 10, 5, {10, 5, 100, 50}, 0},
        {-10, -10, 9999, 9999, {0, 0, 640, 480}, 0},
        {20, 10, 20, 300, {20, 10, 20, 300}, 1},
        {700, 500, 800, 900, {640, 480, 640, 480}, 1},
    };
    for (const Case &c : cases) {
        SetDrawClipRect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(c.expected.left, Draw.DrawClipRect.left);
        EXPECT_EQ(c.expected.top, Draw.DrawClipRect.top);
        EXPECT_EQ(c.expected.right, Draw.DrawClipRect.right);
        EXPECT_EQ(c.expected.bottom, Draw.DrawClipRect.bottom);
        EXPECT_EQ(c.off, Draw.DrawingOff);
        EXPECT_EQ((float)c.expected.right, Draw.DrawClipRectF[2]);
    }
    // A screen of the same size keeps the clip; selecting it again keeps it too.
    SetDrawClipRect(5, 6, 70, 80);
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenFront));
    EXPECT_EQ(70, Draw.DrawClipRect.right);

    RECT keptClient = Sys.ClientRectOnScreen;
    // The front screen stays inside the desktop: a client area 50 pixels left
    // of it moves a smaller left edge, keeps a larger one.
    Sys.ClientRectOnScreen = {-50, 10, 590, 490};
    SetDrawClipRect(0, 0, 640, 480);
    EXPECT_EQ(50, Draw.DrawClipRect.left);
    SetDrawClipRect(100, 0, 640, 480);
    EXPECT_EQ(100, Draw.DrawClipRect.left);
    // A client area right of the desktop gives an empty clip, never negative edges.
    Sys.ClientRectOnScreen = {1100, 0, 1740, 480};
    SetDrawClipRect(0, 0, 640, 480);
    EXPECT_EQ(0, Draw.DrawClipRect.left);
    EXPECT_EQ(0, Draw.DrawClipRect.right);
    EXPECT_EQ(1, Draw.DrawingOff);
    Sys.ClientRectOnScreen = keptClient;

    // A free graph slot and a handle of no live graph are refused; the back screen stays.
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    EXPECT_EQ(-1, SelectDrawScreen(5));
    // (Slot 0 may hold a font's glyph cache: the dead handle is one made and deleted.)
    const int gone = CreateBlankGraph(8, 8, 1);
    ASSERT_GE(gone, 0);
    ASSERT_EQ(0, DestroyGraph(gone, 0));
    EXPECT_EQ(-1, SelectDrawScreen(gone));
    EXPECT_EQ(DrawScreenBack, Draw.DrawScreen);
    EXPECT_EQ(Screen.BackSurface, Screen.TargetSurface);
}

TEST_F(DisplayTest, DefaultCameraMapsPixels)
{
    ASSERT_EQ(0, Start(1));
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
    const float *p = Draw.Projection.m;
    EXPECT_NEAR(1.2990381f, p[0], 1e-5);
    EXPECT_NEAR(1.7320508f, p[5], 1e-5);
    EXPECT_NEAR(1.0029450f, p[10], 1e-5);
    EXPECT_NEAR(-4.169164f, p[14], 1e-4);
    // The camera mirrors y: (0, 0, 0) lands on (0, 480).
    const float *m = Draw.Combined.m;
    float x = m[12], y = m[13], w = m[15];
    EXPECT_NEAR(0.0f, x / w, 1e-3);
    EXPECT_NEAR(480.0f, y / w, 1e-3);
}
