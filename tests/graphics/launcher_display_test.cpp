// End to end: the launcher started by a Windows-side driver shows its frames
// in window mode and in full screen until its window is closed, exits 0 and
// leaves nothing live in the log's dump.
#include "launcher_driver.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool Has(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }

// A client pixel as the screen shows it.
COLORREF ScreenPixel(HWND w, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(w, &p);
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return c;
}

}  // namespace

TEST(LauncherDisplay, WindowModePresentsFramesUntilClosed)
{
    Launched l = StartLauncher(MORVA_LAUNCHER_PATH, RunDir("display-window"));
    HWND main = ChooseInLauncher(l, false);
    ASSERT_NE(nullptr, main);
    // The window's background brush is empty: only presented frames paint it
    // in the background colour, black.
    bool black = false;
    for (int i = 0; i < 100 && !black; i++) {
        Sleep(50);
        black = ScreenPixel(main, 320, 240) == RGB(0, 0, 0) && ScreenPixel(main, 639, 479) == RGB(0, 0, 0);
    }
    EXPECT_TRUE(black);
    // The desktop under the window may be black already: close only once the
    // start has opened the display, not while it still needs the window.
    for (int i = 0; i < 200 && !Has(ReadLog(l), "DirectDraw 関連の初期化は正常に終了しました"); i++) Sleep(50);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitForExit(l));
    std::string log = ReadLog(l);
    EXPECT_TRUE(Has(log, "ウインドウモードにします"));
    EXPECT_TRUE(Has(log, "DirectDraw 関連の初期化は正常に終了しました"));
    EXPECT_TRUE(Has(log, "DirectDraw 関連の終了処理は正常に終了しました"));
    EXPECT_TRUE(Has(log, "Total size:0(0.000kb)  Alloc num:0"));
}

TEST(LauncherDisplay, FullScreenPresentsFramesUntilClosed)
{
    Launched l = StartLauncher(MORVA_LAUNCHER_PATH, RunDir("display-full"));
    HWND main = ChooseInLauncher(l, true);
    ASSERT_NE(nullptr, main);
    bool shown = false;
    for (int i = 0; i < 100 && !shown; i++) {
        Sleep(50);
        shown = GetSystemMetrics(SM_CXSCREEN) == 640 && ScreenPixel(main, 320, 240) == RGB(0, 0, 0);
    }
    EXPECT_TRUE(shown);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitForExit(l));
    std::string log = ReadLog(l);
    EXPECT_TRUE(Has(log, "画面解像度を変更します... 成功しました"));
    EXPECT_TRUE(Has(log, "DirectDraw 関連の終了処理は正常に終了しました"));
    EXPECT_TRUE(Has(log, "Total size:0(0.000kb)  Alloc num:0"));
    // The desktop's own size comes back; this process learns it by message.
    for (int i = 0; i < 60 && GetSystemMetrics(SM_CXSCREEN) != 1024; i++) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(50);
    }
    EXPECT_EQ(1024, GetSystemMetrics(SM_CXSCREEN));
}
