// The mode chooser, run on a thread of its own and driven from the test: its
// layout, the start button, the close box and the joystick (through the launcher's call table).
#include "app/chooser.h"
#include "app/app_calls.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct RunningChooser {
    std::atomic<int> Result{-99};
    std::thread Thread;
    HWND Dialog = nullptr;

    RunningChooser(const char *message = "ウィンドウモードを選択してください", int defaultIndex = 1, int count = 2)
    {
        static const char *const choices[3] = {"フルスクリーン", "ウィンドウモード", "third"};
        Thread = std::thread([=] {
            Result = ShowRadioButtonChooser("タイトル", "ゲーム起動", message, choices, count, defaultIndex);
        });
        for (int i = 0; i < 400 && !Dialog; i++) {
            Dialog = FindWindowA("RadioButtonChooser", "タイトル");
            if (!Dialog || !IsWindowVisible(Dialog)) {
                Dialog = nullptr;
                Sleep(25);
            }
        }
    }
    int Join()
    {
        Thread.join();
        return Result;
    }
    HWND Radio(int i) { return Chooser.RadioWindows[i]; }
    int Checked()
    {
        for (int i = 0; Chooser.RadioWindows[i]; i++)
            if (SendMessageA(Chooser.RadioWindows[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
        return -1;
    }
};

// A scripted stick: reading k returns Script[k] and first records what the
// previous poll left (choice and remembered direction); then no joystick.
struct Reading {
    DWORD Y, Buttons;
};
std::vector<Reading> Script;
std::vector<std::pair<int, int>> AfterPoll;
MMRESULT WINAPI ScriptedStick(UINT, JOYINFOEX *info)
{
    EXPECT_EQ(info->dwSize, 52u);
    EXPECT_EQ(info->dwFlags, (DWORD)JOY_RETURNALL);
    if (AfterPoll.size() <= Script.size()) AfterPoll.push_back({Chooser.Choice, Chooser.JoystickDirection});
    size_t k = AfterPoll.size() - 1;
    if (k >= Script.size()) return JOYERR_UNPLUGGED;
    info->dwYpos = Script[k].Y;
    info->dwButtons = Script[k].Buttons;
    return JOYERR_NOERROR;
}
MMRESULT WINAPI NoJoystick(UINT, JOYINFOEX *) { return JOYERR_UNPLUGGED; }

// A copy of the launcher's call table in place for each test, with no joystick
// unless the test scripts one; the table that was in place comes back at the end.
struct ChooserTest : testing::Test {
    AppCallTable Calls = *AppCalls;
    const AppCallTable *Kept = AppCalls;
    void SetUp() override
    {
        Calls.JoyGetPosEx = NoJoystick;
        AppCalls = &Calls;
    }
    void TearDown() override { AppCalls = Kept; }
};

}  // namespace

TEST_F(ChooserTest, ReturnOnTheStartButtonStartsWithTheCheckedChoice)
{
    RunningChooser c;
    ASSERT_NE(c.Dialog, nullptr);
    EXPECT_EQ(c.Checked(), 1);
    SendMessageA(Chooser.StartButton, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(c.Join(), 1);
    EXPECT_EQ(Chooser.Choice, -2);  // free again
    EXPECT_EQ(FindWindowA("RadioButtonChooser", nullptr), nullptr);
}

TEST_F(ChooserTest, ClickingARadioButtonThenStartReturnsItsIndex)
{
    RunningChooser c;
    ASSERT_NE(c.Dialog, nullptr);
    SendMessageA(c.Radio(0), BM_CLICK, 0, 0);
    EXPECT_EQ(c.Checked(), 0);
    SendMessageA(Chooser.StartButton, BM_CLICK, 0, 0);
    EXPECT_EQ(c.Join(), 0);
}

TEST_F(ChooserTest, TheCloseBoxGivesMinusOne)
{
    RunningChooser c;
    ASSERT_NE(c.Dialog, nullptr);
    PostMessageA(c.Dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(c.Join(), -1);
    EXPECT_EQ(Chooser.Choice, -2);
}

TEST_F(ChooserTest, TwoLineBreaksInARowAddALineButPaintNone)
{
    RunningChooser c("one\n\ntwo");
    ASSERT_NE(c.Dialog, nullptr);
    RECT d;
    GetWindowRect(c.Dialog, &d);
    EXPECT_EQ(d.bottom - d.top, (2 + 3) * 15 + 65);
    RECT r;
    GetWindowRect(c.Radio(0), &r);
    MapWindowPoints(nullptr, c.Dialog, (POINT *)&r, 2);
    EXPECT_EQ(r.top, 3 * 15 + 8);
    PostMessageA(c.Dialog, WM_CLOSE, 0, 0);
    c.Join();
}

TEST_F(ChooserTest, TheStickMovesTheChoiceOnEverySecondPollAndWraps)
{
    const DWORD up = 0, down = 0xFFFF;
    // Up from the first choice wraps to the last; down from the last to the first;
    // then button 1 with the stick up ends the dialog and still moves the choice.
    Script = {{up, 0}, {up, 0}, {up, 0}, {up, 0}, {up, 0}, {down, 0}, {down, 0}, {down, 0},
              {down, 0}, {down, 0}, {up, 1}};
    AfterPoll.clear();
    Calls.JoyGetPosEx = ScriptedStick;
    RunningChooser c("m", 0, 3);
    ASSERT_NE(c.Dialog, nullptr);
    EXPECT_EQ(c.Join(), 2);
    std::vector<std::pair<int, int>> want = {{0, 0},  {2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1},
                                             {1, -1}, {1, 0}, {2, -1}, {2, 0}, {0, -1}};
    AfterPoll.resize(want.size());
    EXPECT_EQ(AfterPoll, want);
}
