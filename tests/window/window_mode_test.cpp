// Window mode and full screen: the switch in both directions, the style table,
// and the wait for the display change that never lasts forever.
#include "window_fixture.h"
#include "graphics/display.h"
#include "window/window_mode.h"
#include "fake_clock.h"

namespace {

int ScreenModeResult, ScreenModeChanged, ScreenModePosts, ScreenModeCalls;
int FakeApplyScreenMode(int, int, int, int force, int, int *changed)
{
    ScreenModeCalls++;
    EXPECT_EQ(force, 1);
    *changed = ScreenModeChanged;
    if (ScreenModePosts) PostMessageA(Sys.MainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480));
    return ScreenModeResult;
}

}  // namespace

TEST(WindowModeBeforeStart, StoresTheModeOnly)
{
    ResetSystemSettings();
    LogCapture log;
    EXPECT_EQ(ChangeWindowMode(1), 0);
    EXPECT_EQ(Sys.WindowMode, 1);
    EXPECT_EQ(ChangeWindowMode(1), 0);
    EXPECT_EQ(log.File(), "ChangeWindowMode実行 \r\nウインドウモードフラグが立てられました\r\nChangeWindowMode実行 \r\n");
    EXPECT_EQ(ChangeWindowMode(0), 0);
    EXPECT_EQ(Sys.WindowMode, 0);
    EXPECT_NE(log.File().find("ウインドウモードフラグが倒されました\r\n"), std::string::npos);
}

TEST(WindowStyles, IndexOutsideTheTableIsRefused)
{
    ResetSystemSettings();
    EXPECT_EQ(SelectWindowStyle(7), -1);
    EXPECT_EQ(SelectWindowStyle(-1), -1);
    EXPECT_EQ(Sys.WindowStyle, 0);
    EXPECT_EQ(SelectWindowStyle(6), 0);  // full screen: stored only
    EXPECT_EQ(Sys.WindowStyle, 6);
    Sys.WindowScale = 0;
    Sys.WindowMode = 1;
    EXPECT_DOUBLE_EQ(GetWindowScale(), 1.0);
    Sys.WindowScale = 2.0;
    Sys.WindowMode = 0;
    EXPECT_DOUBLE_EQ(GetWindowScale(), 1.0);
}

struct WindowModeSwitch : WindowTest {
    decltype(ApplyScreenModeHook) SavedHook = ApplyScreenModeHook;
    void TearDown() override
    {
        ApplyScreenModeHook = SavedHook;
        WindowTest::TearDown();
    }
};

TEST_F(WindowModeSwitch, SwitchesStylesAndSizeBothWays)
{
    Drain();
    RECT before;
    GetWindowRect(Sys.MainWindow, &before);

    EXPECT_EQ(ChangeWindowMode(0), 0);
    EXPECT_EQ(Sys.WindowMode, 0);
    EXPECT_EQ(WindowStyleWord(Sys.MainWindow), 0x80000000u | WS_VISIBLE);
    EXPECT_EQ(WindowExStyleWord(Sys.MainWindow), (DWORD)WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(Sys.MainWindow, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_EQ(Sys.ClientRectOnScreen.right, 640);
    EXPECT_EQ(Sys.MouseShownState, 0);

    EXPECT_EQ(ChangeWindowMode(1), 0);
    EXPECT_EQ(WindowStyleWord(Sys.MainWindow), 0x80CA0000u | WS_VISIBLE);
    EXPECT_EQ(WindowExStyleWord(Sys.MainWindow), 0x300u);
    RECT c = ClientOnScreen();
    EXPECT_EQ(c.right - c.left, 640);
    EXPECT_EQ(c.bottom - c.top, 480);
    GetWindowRect(Sys.MainWindow, &r);
    EXPECT_TRUE(EqualRect(&r, &before));
    EXPECT_EQ(Sys.MouseShownState, 1);
    EXPECT_EQ(Sys.ChangingWindowMode, 0);
    std::string text = log->File();
    EXPECT_NE(text.find("ウインドウスタイルをフルスクリーンモード用に変更します... 完了\r\n"), std::string::npos);
    EXPECT_NE(text.find("ウインドウスタイルをウインドウモード用に変更します... 完了\r\n"), std::string::npos);
}

TEST_F(WindowModeSwitch, StyleIndexSixAppliesInWindowMode)
{
    EXPECT_EQ(SelectWindowStyle(6), 0);
    EXPECT_EQ(WindowStyleWord(Sys.MainWindow), 0x80CA0000u | WS_VISIBLE);
    EXPECT_EQ(WindowExStyleWord(Sys.MainWindow) & ~(DWORD)WS_EX_WINDOWEDGE, 0u);
    RECT c = ClientOnScreen();
    EXPECT_EQ(c.right - c.left, 640);
    SelectWindowStyle(0);
}

TEST_F(WindowModeSwitch, NeverWaitsForeverForTheDisplayChange)
{
    ApplyScreenModeHook = FakeApplyScreenMode;
    // The wait counted in the library's own clock, here one that also moves on
    // by a millisecond at each reading: the bounded wait ends after at most
    // its length in passes, and a call that did not wait stays far below it.
    FakeClock clock(1);
    struct Case {
        int Result, Changed, Posts;
        int AtLeastMs, BelowMs;
    } cases[] = {
        {-1, 1, 0, 0, DisplayChangeWaitMs},                        // refused: no wait
        {0, 0, 0, 0, DisplayChangeWaitMs},                         // no display mode changed: no wait
        {-2, 1, 1, 0, DisplayChangeWaitMs},                        // the message arrives: the wait ends at once
        {0, 1, 0, DisplayChangeWaitMs, DisplayChangeWaitMs + 5000},  // it never comes: bounded
    };
    int mode = 0;
    for (const Case &k : cases) {
        ScreenModeResult = k.Result;
        ScreenModeChanged = k.Changed;
        ScreenModePosts = k.Posts;
        int t0 = FakeClock::Now();
        EXPECT_EQ(ChangeWindowMode(mode), k.Result);
        int ms = FakeClock::Now() - t0;
        EXPECT_GE(ms, k.AtLeastMs) << k.Result << k.Changed << k.Posts;
        EXPECT_LT(ms, k.BelowMs) << k.Result << k.Changed << k.Posts;
        EXPECT_EQ(Sys.WindowMode, mode);  // the new value stays, whatever the display said
        EXPECT_EQ(Sys.ChangingWindowMode, 0);
        mode = !mode;
    }
    EXPECT_EQ(ScreenModeCalls, 4);
}
