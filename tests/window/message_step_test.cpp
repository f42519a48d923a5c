// The message step: passes of at most five messages, the parking of the
// application thread while the window is inactive, quit and destroy, and the
// inactive waits of the drawing operations.
#include "window_fixture.h"
#include "later_activation.h"
#include <algorithm>
#include <atomic>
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

void Deactivate() { SendMessageA(Sys.MainWindow, WM_ACTIVATE, WA_INACTIVE, 0); }

// What must wait for the window is checked by the order of events: it returns
// only once the re-activation has gone out. What must not wait returns before
// a rescue that comes after 10 s, far longer than a step takes on a machine at
// full load.
const int ParkedForMs = 400, RescueAfterMs = 10000;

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
    LaterActivation activation(Sys.MainWindow, ParkedForMs);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_TRUE(activation.Sent()) << "the step returned while the window was still inactive";
    activation.Cancel();
    EXPECT_EQ(Sys.WindowActive, 1);
}

TEST_F(MessageStep, AlwaysRunDoesNotPark)
{
    Deactivate();
    Sys.AlwaysRun = 1;
    LaterActivation rescue(Sys.MainWindow, RescueAfterMs);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_FALSE(rescue.Sent()) << "the step waited for the window";
    rescue.Cancel();
    Sys.AlwaysRun = 0;
    SendMessageA(Sys.MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
}

TEST_F(MessageStep, AnotherThreadRunsOnePassWhileInactive)
{
    Deactivate();
    MessagePassHook = RecordPass;
    int result = 1;
    LaterActivation rescue(Sys.MainWindow, RescueAfterMs);
    std::thread([&] { result = ProcessMessage(); }).join();
    EXPECT_FALSE(rescue.Sent()) << "the step waited for the window";
    rescue.Cancel();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Trace, "P");
    SendMessageA(Sys.MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
}

TEST_F(MessageStep, TheInactiveWaitReturnsAtOnceOffTheApplicationThreadAndInsideTheStep)
{
    Deactivate();
    {
        LaterActivation rescue(Sys.MainWindow, RescueAfterMs);
        std::thread([] { WaitWhileInactive(); }).join();
        EXPECT_FALSE(rescue.Sent()) << "the wait off the application thread waited";
    }

    // A draw made from a handler that the step dispatched; once it is back, the
    // window comes back too and ends the step's own parking.
    static LaterActivation *activation;
    static int sentInside;
    sentInside = -1;
    LaterActivation later(Sys.MainWindow, RescueAfterMs);
    activation = &later;
    Sys.MessageHookCallback = [](HWND, UINT message, WPARAM, LPARAM) -> int {
        if (message == TestMessage) {
            WaitWhileInactive();
            sentInside = activation->Sent();
            activation->Now();
        }
        return 0;
    };
    PostMessageA(Sys.MainWindow, TestMessage, 0, 0);
    ProcessMessage();
    later.Cancel();
    EXPECT_EQ(sentInside, 0) << "the wait inside the step waited for the window";
}

TEST_F(MessageStep, TheInactiveWaitParksTheApplicationThreadOutsideTheStep)
{
    Deactivate();
    LaterActivation activation(Sys.MainWindow, ParkedForMs);
    WaitWhileInactive();
    EXPECT_TRUE(activation.Sent()) << "the wait returned while the window was still inactive";
    activation.Cancel();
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
