// The message step: passes of at most five messages, the parking of the
// application thread while the window is inactive, quit and destroy, and the
// inactive waits of the drawing operations.
#include "window_fixture.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const UINT TestMessage = WM_APP + 7;
std::string Trace;

int RecordTestMessages(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == TestMessage) Trace += 'm';
    return 0;
}
void RecordPass() { Trace += 'P'; }

double MillisecondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void Deactivate() { SendMessageA(Sys.MainWindow, WM_ACTIVATE, WA_INACTIVE, 0); }

// Re-activates the window from another thread after a while; the message sent
// is delivered when the application thread next looks at its queue.
std::thread ActivateLater(int ms)
{
    HWND w = Sys.MainWindow;
    return std::thread([w, ms] {
        Sleep(ms);
        SendMessageA(w, WM_ACTIVATE, WA_ACTIVE, 0);
    });
}

}  // namespace

struct MessageStep : WindowTest {
    void SetUp() override
    {
        WindowTest::SetUp();
        Drain();
        Trace.clear();
    }
    void TearDown() override
    {
        Sys.MessageHookCallback = nullptr;
        MessagePassHook = nullptr;
        WindowTest::TearDown();
    }
};

TEST_F(MessageStep, SevenMessagesGoInPassesOfFiveTwoAndNone)
{
    for (int i = 0; i < 7; i++) PostMessageA(Sys.MainWindow, TestMessage, 0, 0);
    Sys.MessageHookCallback = RecordTestMessages;
    MessagePassHook = RecordPass;
    EXPECT_EQ(ProcessMessage(), 0);
    // Only the test's own messages are counted; the system may add its own.
    EXPECT_EQ(Trace.substr(0, 11), "PmmmmmPmmP");
    EXPECT_EQ(std::count(Trace.begin(), Trace.end(), 'm'), 7);
}

TEST_F(MessageStep, AQuitMessageGivesMinusOneNowAndLater)
{
    PostQuitMessage(0);
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(Sys.QuitRequested, 1);
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(MessageStep, ADestroyedWindowGivesMinusOneNowAndLater)
{
    DestroyWindow(Sys.MainWindow);
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(ProcessMessage(), -1);
    std::string text = log->File();
    EXPECT_NE(text.find("ウインドウが破棄されようとしています\r\n"), std::string::npos);
    EXPECT_NE(text.find("ソフトを終了する準備が整いました\r\n"), std::string::npos);
}

TEST_F(MessageStep, ParksTheApplicationThreadWhileInactive)
{
    Deactivate();
    ASSERT_EQ(Sys.WindowActive, 0);
    auto t0 = std::chrono::steady_clock::now();
    std::thread other = ActivateLater(400);
    EXPECT_EQ(ProcessMessage(), 0);
    double ms = MillisecondsSince(t0);
    other.join();
    EXPECT_GE(ms, 300);
    EXPECT_EQ(Sys.WindowActive, 1);
}

TEST_F(MessageStep, AlwaysRunDoesNotPark)
{
    Deactivate();
    Sys.AlwaysRun = 1;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_LT(MillisecondsSince(t0), 250);
    Sys.AlwaysRun = 0;
    SendMessageA(Sys.MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
}

TEST_F(MessageStep, AnotherThreadRunsOnePassWhileInactive)
{
    Deactivate();
    MessagePassHook = RecordPass;
    int result = 1;
    auto t0 = std::chrono::steady_clock::now();
    std::thread([&] { result = ProcessMessage(); }).join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(MillisecondsSince(t0), 250);
    EXPECT_EQ(Trace, "P");
    SendMessageA(Sys.MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
}

TEST_F(MessageStep, TheInactiveWaitReturnsAtOnceOffTheApplicationThreadAndInsideTheStep)
{
    Deactivate();
    auto t0 = std::chrono::steady_clock::now();
    std::thread([] { WaitWhileInactive(); }).join();
    EXPECT_LT(MillisecondsSince(t0), 250);

    // A draw made from a handler that the step dispatched.
    static double insideMs;
    insideMs = -1;
    Sys.MessageHookCallback = [](HWND, UINT message, WPARAM, LPARAM) -> int {
        if (message == TestMessage) {
            auto t = std::chrono::steady_clock::now();
            WaitWhileInactive();
            insideMs = MillisecondsSince(t);
        }
        return 0;
    };
    PostMessageA(Sys.MainWindow, TestMessage, 0, 0);
    std::thread other = ActivateLater(400);
    ProcessMessage();
    other.join();
    EXPECT_GE(insideMs, 0);
    EXPECT_LT(insideMs, 250);
}

TEST_F(MessageStep, TheInactiveWaitParksTheApplicationThreadOutsideTheStep)
{
    Deactivate();
    auto t0 = std::chrono::steady_clock::now();
    std::thread other = ActivateLater(400);
    WaitWhileInactive();
    double ms = MillisecondsSince(t0);
    other.join();
    EXPECT_GE(ms, 300);
    EXPECT_EQ(Sys.WindowActive, 1);
}

TEST_F(MessageStep, AnAltEnterRequestSwitchesModeOnTheApplicationThread)
{
    static int calledWith;
    calledWith = -1;
    Sys.WindowModeToggleEnabled = 1;
    Sys.WindowModeChangedCallback = [](int param) { calledWith = param; };
    Sys.WindowModeChangedParam = 42;
    EXPECT_EQ(SendMessageA(Sys.MainWindow, WM_SYSCHAR, 13, 0), 0);
    EXPECT_EQ(Sys.WindowModeToggleRequested, 1);

    std::thread([] { ProcessMessage(); }).join();  // the message thread leaves it to the application thread
    EXPECT_EQ(Sys.WindowModeToggleRequested, 1);
    EXPECT_EQ(Sys.WindowMode, 1);

    ProcessMessage();
    EXPECT_EQ(Sys.WindowModeToggleRequested, 0);
    EXPECT_EQ(Sys.WindowMode, 0);
    EXPECT_EQ(calledWith, 42);
    EXPECT_EQ(WindowExStyleWord(Sys.MainWindow), (DWORD)WS_EX_TOPMOST);
}
