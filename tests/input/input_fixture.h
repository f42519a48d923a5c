// Input tests over the fake DirectInput: the main window open (its activity
// real, through its window procedure) for the whole suite, the library lock
// held, the fakes handed out through the input calls, and a clock of the test's
// own. After each test, input is ended and every fake object must have been
// let go of.
#pragma once
#include "../window/window_fixture.h"
#include "fake_dinput.h"
#include "input/input.h"
#include "input/input_calls.h"
#include "input/input_state.h"
#include "vibration_entry.h"
#include <string.h>
#include <memory>
#include <string>
#include <vector>

extern int FakeNow;
int FakeClock();
extern int ClockReads;

struct FakeInputTest : testing::Test {
    static std::unique_ptr<LogCapture> log;
    // The platform calls of the test; the real ones come back after TearDown.
    InputCallsInPlace calls;

    // One window for the suite: opening and closing one per test costs a second.
    static void SetUpTestSuite()
    {
        ResetSystemSettings();
        log = std::make_unique<LogCapture>();
        Sys.WindowMode = 1;
        EnterLibraryLock();
        ASSERT_EQ(InitSystem(), 0);
    }
    static void TearDownTestSuite()
    {
        Sys.CloseState = 1;
        EndSystem();
        LeaveLibraryLock();
        log.reset();
    }

    void SetUp() override
    {
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        calls.Calls.CreateObject = CreateFakeDirectInput;
        calls.Calls.Milliseconds = FakeClock;
        FakeNow = 1000;
        ClockReads = 0;
        if (!Sys.WindowActive) Activate(true);
        for (int i = 0; i < 5; i++) ProcessMessage();
        log->Clear();
    }
    void TearDown() override
    {
        EndInput();
        EXPECT_EQ(Fake.Live(), std::vector<std::string>{});
        memset(&Input, 0, sizeof Input);
    }

    // Starts input on the fakes with this many controllers; its result.
    static int StartWith(int controllers)
    {
        Fake.Controllers = controllers;
        return InitInput();
    }
    static std::string Log() { return log->File(); }
    static void Activate(bool active)
    {
        SendMessageA(Sys.MainWindow, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    }
};
