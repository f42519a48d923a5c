// The release and restore sequence, trigger by trigger: what ran, in what
// order, read from the step trace while the library runs for real under Wine.
#include "display_fixture.h"
#include "fake_clock.h"
#include "graphics/display_mode.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "window/message_step.h"
#include "window/restore_steps.h"
#include "window/step_trace.h"
#include <string>
#include <vector>

namespace {

std::vector<std::string> Steps;
void RecordStep(const char *step) { Steps.push_back(step); }

typedef std::vector<std::string> Names;

Names operator+(Names a, const Names &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The lost device's rows, with the DirectDraw object released and made again
// (no menu is shown over the screen).
const Names LostRelease = {"G_D3D_ReleaseObject",     "ReleaseMaskScreenObjects", "ReleaseScreenSurfaces",
                           "EndInput",                "ReleaseAllSurface2DData",  "ReleaseScreenClipper",
                           "ReleaseDirectDrawObjects"};
const Names LostRestoreAfterObject = {"CreateScreenSurfaces", "RecreateScreenPalette", "ReselectDrawScreen",
                                      "G_D3D_ReacquireObject", "ClearDrawTarget",      "FlipScreen",
                                      "ReloadLostGraphs",     "ReopenDirectShowMovies", "RebuildMaskScreen",
                                      "ReapplyDrawTransforms"};
const Names LostDevice = LostRelease + Names{"RecreateDirectDrawObject"} + LostRestoreAfterObject;
const Names ActivationRows = {"RestoreAllSurface2D", "RestoreAllSurface3DData"};
const Names AfterActivationRows = {"ResumeAllMovies", "ReacquireInputDevices", "ApplyJoypadVibration"};

}  // namespace

struct RestoreSteps : DisplayTest {
    void SetUp() override
    {
        DisplayTest::SetUp();
        Steps.clear();
    }
    void TearDown() override
    {
        StepTraceHook = nullptr;
        RestoreStepHook = nullptr;
        DisplayTest::TearDown();
    }
    // The steps that one call runs: the sequence's rows with the window
    // procedure's own hand-overs among them.
    template <class F> Names Trace(F run)
    {
        Steps.clear();
        StepTraceHook = RestoreStepHook = RecordStep;
        run();
        StepTraceHook = RestoreStepHook = nullptr;
        return Steps;
    }
};

TEST_F(RestoreSteps, ALostDeviceReleasesThenRestoresInTableOrder)
{
    ASSERT_EQ(0, Start(1));
    EXPECT_EQ(LostDevice, Trace([] { EXPECT_EQ(0, RestoreGraphicsDevice()); }));

    // With the menu shown the DirectDraw object is kept; its mode, 2D surfaces
    // and clipper are set again.
    Screen.ScreenMenuShown = 1;
    Names kept = Trace([] { RestoreGraphicsDevice(); });
    Screen.ScreenMenuShown = 0;
    Names release(LostRelease.begin(), LostRelease.end() - 1);
    Names objectKept = {"ReapplyDisplayMode", "RecreateAllSurface2DData", "RecreateScreenClipper"};
    EXPECT_EQ(release + objectKept + LostRestoreAfterObject, kept);

    // Without graphics only the input is ended.
    Sys.NoGraphics = 1;
    Names bare = Trace([] { RestoreGraphicsDevice(); });
    Sys.NoGraphics = 0;
    EXPECT_EQ(Names{"EndInput"}, bare);
}

TEST_F(RestoreSteps, ADisplayChangeDropsTheMoviesAroundTheLostDevice)
{
    ASSERT_EQ(0, Start(1));
    int w, h, depth;
    GetScreenSizeAndDepth(&w, &h, &depth);
    Names steps = Trace([&] { SendMessageA(Window, WM_DISPLAYCHANGE, depth, MAKELPARAM(w + 8, h + 8)); });
    EXPECT_EQ(Names{"DropDirectShowMovies"} + Names{"ReadScreenPixelFormat"} + LostDevice + Names{"ResumeAllMovies"},
              steps);
}

TEST_F(RestoreSteps, AModeChangeEndsAndStartsGraphsAndDirect3D)
{
    ASSERT_EQ(0, Start(1));
    FakeClock clock;  // no wait between mode changes
    Names steps = Trace([] { EXPECT_EQ(0, ApplyScreenMode(320, 240, -1, 0, -1)); });
    Names release = {"KeepBaseFontSize",      "DestroyAllGraphsLogged", "StopGraphManagement", "G_D3D_EndSystem",
                     "ReleaseScreenPalette", "ReleaseScreenSurfaces",  "DeleteAllSurface2D"};
    Names restore = {"CreateScreenSurfaces", "G_D3D_InitSystem", "StartGraphManagement", "ReapplyBaseFontSize",
                     "InitScreenLog",        "CreateScreenPalette"};
    EXPECT_EQ(release + restore, steps);

    // Screens that cannot be made (a refused Z buffer) end the restore at that row.
    Seam.Answer = [](DDCall *c) -> HRESULT {
        return c->Id == DDCallCreateSurface && (c->Flags & DDSCAPS_ZBUFFER) ? DDERR_OUTOFVIDEOMEMORY : DD_OK;
    };
    Log->Clear();
    steps = Trace([] { EXPECT_EQ(-1, ApplyScreenMode(640, 480, -1, 0, -1)); });
    Seam.Answer = nullptr;
    EXPECT_EQ(release + Names{"CreateScreenSurfaces"}, steps);
    EXPECT_NE(std::string::npos, Log->File().find("DirectDrawSurface の初期化に失敗しました"));
}

TEST_F(RestoreSteps, AnActivationRestoresLostSurfacesAndInFullScreenTheDevice)
{
    ASSERT_EQ(0, Start(0, 640, 480, 32));
    // Minimized, a full-screen window only restores what reports itself lost.
    EXPECT_EQ(ActivationRows + AfterActivationRows,
              Trace([&] { SendMessageA(Window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0); }));
    EXPECT_EQ(ActivationRows + Names{"RestoreGraphicsDevice"} + LostDevice + AfterActivationRows,
              Trace([&] { SendMessageA(Window, WM_ACTIVATE, WA_ACTIVE, 0); }));
}

TEST_F(RestoreSteps, TheEndOfTheInactiveWaitRestoresTheGraphSurfaces)
{
    ASSERT_EQ(0, Start(1));
    Sys.WindowActive = 0;
    Sys.AlwaysRun = 0;
    PostMessageA(Window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(ActivationRows + AfterActivationRows + Names{"RestoreAllGraphSurfaces"},
              Trace([] { WaitWhileInactive(); }));
    EXPECT_EQ(1, Sys.WindowActive);
}
