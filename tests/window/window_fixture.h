// Tests that open the main window: the settings put back to their defaults,
// the log captured, the library lock held around start and end as the public
// entries hold it, and the window ended (as library end does) afterwards.
#pragma once
#include "core/core_state.h"
#include "core/lock.h"
#include "log_capture.h"
#include "window/main_window.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Every setting back to its default (zero); the log starts afresh.
inline void ResetSystemSettings()
{
    Sys = SystemState{};
    Core = CoreState{};
}

struct WindowTest : testing::Test {
    std::unique_ptr<LogCapture> log;
    bool started = false;
    bool locked = false;

    // Settings to apply before start; window mode unless a test says otherwise.
    virtual void Configure() { Sys.WindowMode = 1; }

    void SetUp() override
    {
        ResetSystemSettings();
        log = std::make_unique<LogCapture>();
        Configure();
        EnterLibraryLock();
        locked = true;
        ASSERT_EQ(InitSystem(), 0);
        started = true;
    }

    void TearDown() override
    {
        if (started) {
            Sys.CloseState = 1;  // library end has begun: WM_CLOSE destroys the window
            HWND w = Sys.MainWindow;
            EndSystem();
            EXPECT_FALSE(IsWindow(w)) << "the window outlived the end";
        }
        if (locked) LeaveLibraryLock();
        log.reset();
    }

    // Dispatches whatever waits, so that a test starts from a quiet queue.
    static void Drain()
    {
        for (int i = 0; i < 5; i++) ProcessMessage();
    }

    static RECT ClientOnScreen()
    {
        RECT c;
        GetClientRect(Sys.MainWindow, &c);
        MapWindowPoints(Sys.MainWindow, nullptr, (POINT *)&c, 2);
        return c;
    }
};

// The style words without WS_CLIPSIBLINGS, which the system adds to every
// top-level window with a caption.
inline DWORD WindowStyleWord(HWND w) { return (DWORD)GetWindowLongA(w, GWL_STYLE) & ~(DWORD)WS_CLIPSIBLINGS; }
inline DWORD WindowExStyleWord(HWND w) { return (DWORD)GetWindowLongA(w, GWL_EXSTYLE); }
