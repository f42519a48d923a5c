// End to end: a Windows-side driver starts the launcher, answers its chooser,
// watches Morva's main window and ends it, as a user would.
#include "launcher_driver.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Start has ended once its last logged step (the text input) is in the log.
void WaitForStartToEnd(const std::string &dir)
{
    // Polls every 50 ms for at most 30000 ms, which is 600 reads; on timeout it returns quietly,
    // so a start that never ends shows up only in the checks that follow.
    for (int waited = 0; waited < 30000; waited += 50) {
        // Rereads the whole log file on each pass and looks for the text input's completion line,
        // the last step that start logs.
        if (ReadFileBytes(dir + "\\Log.txt").find("文字コードバッファの初期化を行います... 完了しました") != std::string::npos)
            return;
        Sleep(50);
    }
}

// Finds only a direct child of class BUTTON with exactly this caption, which covers both the radio
// buttons and the start button; gives null when there is none.
HWND ChildByText(HWND parent, const char *text) { return FindWindowExA(parent, nullptr, "BUTTON", text); }

// Gives the child's rectangle in the parent's client coordinates, the frame that the layout
// numbers below are measured in.
RECT ChildRect(HWND parent, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // A RECT is laid out as two POINTs, so a count of 2 maps both corners in one call.
    MapWindowPoints(nullptr, parent, (POINT *)&r, 2);
    return r;
}

// Each part is searched from the end of the previous match, so the parts must appear in this
// order; a missing part fails the test but leaves the search point where it was, so later parts
// are still checked.
void ExpectInOrder(const std::string &text, const std::vector<std::string> &parts)
{
    size_t at = 0;
    for (const std::string &p : parts) {
        size_t found = text.find(p, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << p;
        if (found != std::string::npos) at = found + p.size();
    }
}

}  // namespace

TEST(Launcher, ChooserThenWindowModeUntilTheWindowIsClosed)
{
    Launched l = StartLauncher(MORVA_LAUNCHER_PATH, RunDir("closed"));
    HWND dialog = WaitForWindow("RadioButtonChooser", l);
    ASSERT_NE(dialog, nullptr);

    char title[64];
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_STREQ(title, "タイトル");
    RECT d;
    GetWindowRect(dialog, &d);
    // Outer size 180 by 110 and the child positions below pin the chooser's layout for its two
    // default choices.
    EXPECT_EQ(d.right - d.left, 180);
    EXPECT_EQ(d.bottom - d.top, 110);
    HWND full = ChildByText(dialog, "フルスクリーン"), window = ChildByText(dialog, "ウィンドウモード");
    HWND start = ChildByText(dialog, "ゲーム起動");
    ASSERT_TRUE(full && window && start);
    EXPECT_EQ(ChildRect(dialog, full).top, 23);
    EXPECT_EQ(ChildRect(dialog, window).top, 38);
    RECT s = ChildRect(dialog, start);
    EXPECT_EQ(s.left, 49);
    EXPECT_EQ(s.top, 58);
    EXPECT_EQ(s.right - s.left, 76);
    EXPECT_EQ(s.bottom - s.top, 24);
    EXPECT_EQ(SendMessageA(window, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(full, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // GetGUIThreadInfo needs cbSize set first; without it the call fails and hwndFocus stays null,
    // failing the focus check.
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui);
    EXPECT_EQ(gui.hwndFocus, start);

    // A key-up of Return on the start button is enough to start; the chooser test sends it the
    // same way.
    PostMessageA(start, WM_KEYUP, VK_RETURN, 0);
    HWND main = WaitForWindow("M552604V", l);
    ASSERT_NE(main, nullptr);
    RECT c;
    GetClientRect(main, &c);
    EXPECT_EQ(c.right, 640);
    EXPECT_EQ(c.bottom, 480);
    GetWindowTextA(main, title, sizeof title);
    EXPECT_STREQ(title, "Morva");
    WaitForStartToEnd(l.Dir);
    // The pause gives the frame loop time to run; IsWindow then shows that the main window
    // survived it.
    Sleep(500);  // the frame loop runs
    EXPECT_TRUE(IsWindow(main));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(l), 0u);
    std::string log = ReadFileBytes(l.Dir + "\\Log.txt");
    // The log must hold startup, the window's close and destroy, COM shutdown and the memory dump,
    // in that order.
    ExpectInOrder(log, {"システムの情報を出力します\r\n", "ＣＯＭの初期化... 成功しました\r\n",
                        "ソフトの二重起動検査... 二重起動はされていませんでした\r\n",
                        "ウインドウモード起動用のウインドウを作成します\r\n",
                        "文字コードバッファの初期化を行います... 完了しました\r\n",
                        "ウインドウを閉じようとしています\r\n", "ウインドウが破棄されようとしています\r\n",
                        "ＣＯＭを終了... 完了\r\n", "Alloc memory dump"});
}

TEST(Launcher, TheFrameLoopEndsWhileReturnIsDown)
{
    Launched l = StartLauncher(MORVA_LAUNCHER_PATH, RunDir("return"));
    HWND main = ChooseInLauncher(l, false);
    ASSERT_NE(main, nullptr);
    Sleep(300);
    // SendInput goes to the foreground window, so the main window is brought forward before Return
    // is pressed.
    SetForegroundWindow(main);
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_RETURN;
    SendInput(1, &in, sizeof in);
    DWORD code = WaitForExit(l);
    // The key-up is sent only after the process has exited, so Return stays down for the whole
    // wait and is not left pressed afterwards.
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    EXPECT_EQ(code, 0u);
    EXPECT_NE(ReadFileBytes(l.Dir + "\\Log.txt").find("ＣＯＭを終了... 完了\r\n"), std::string::npos);
}

TEST(Launcher, ClosingTheChooserStartsNothing)
{
    Launched l = StartLauncher(MORVA_LAUNCHER_PATH, RunDir("chooser-closed"));
    HWND dialog = WaitForWindow("RadioButtonChooser", l);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(l), 0u);
    // No Log.txt in the run folder shows that the log is created only after a choice is made.
    EXPECT_EQ(GetFileAttributesA((l.Dir + "\\Log.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Launcher, ASecondInstanceIsRefusedAndLeavesTheFirstLogAlone)
{
    std::string dir = RunDir("twice");
    Launched first = StartLauncher(MORVA_LAUNCHER_PATH, dir);
    HWND main = ChooseInLauncher(first, false);
    ASSERT_NE(main, nullptr);
    WaitForStartToEnd(dir);
    Sleep(300);
    // The snapshot is taken after start has ended and after a pause, so the first instance has
    // stopped writing start lines.
    std::string before = ReadFileBytes(dir + "\\Log.txt");
    ASSERT_FALSE(before.empty());

    Launched second = StartLauncher(MORVA_LAUNCHER_PATH, dir);
    HWND dialog = WaitForWindow("RadioButtonChooser", second);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(ChildByText(dialog, "ゲーム起動"), WM_KEYUP, VK_RETURN, 0);
    // 0xFFFFFFFF is -1 as a DWORD exit code; the byte-for-byte compare next shows the refused
    // instance wrote nothing to the shared log.
    EXPECT_EQ(WaitForExit(second), 0xFFFFFFFFu);
    EXPECT_EQ(ReadFileBytes(dir + "\\Log.txt"), before);
    EXPECT_TRUE(IsWindow(main));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(first), 0u);
}
