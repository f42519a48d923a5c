// The main window procedure, message by message: each row shown by sending the
// message and reading what it changed.
#include "window_fixture.h"
#include "core/memory.h"
#include "input/input.h"
#include "window/char_input.h"
#include "window/restore_steps.h"
#include "window/step_trace.h"
#include <mmsystem.h>
#include <shlobj.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Steps;
void RecordStep(const char *step) { Steps.push_back(step); }

int ActivateCalls, ActivateLastFlag;
// Counts every call and keeps the last active flag. The parameter check shows the window procedure
// passes through the value registered as ActivateCallbackParam, which the test sets to the address
// of ActivateCalls.
void ActivateSpy(int active, void *param)
{
    ActivateCalls++;
    ActivateLastFlag = active;
    EXPECT_EQ(param, (void *)&ActivateCalls);
}

// Pops with a second argument of 1 until PopInputChar returns 0, appending the n bytes it reports
// each time; c holds two bytes so a lead and trail byte arrive together.
std::string RingBytes()
{
    std::string out;
    char c[2];
    while (int n = PopInputChar(c, 1)) out.append(c, n);
    return out;
}

}  // namespace

struct WindowProc : WindowTest {
    void SetUp() override
    {
        WindowTest::SetUp();
        Drain();
        Steps.clear();
        // Empties the character ring so each test reads only the bytes its own messages produced.
        InitCharInput();
    }
    void TearDown() override
    {
        // The hooks are globals pointing at RecordStep, so they are cleared before teardown or
        // later code would keep recording into Steps.
        StepTraceHook = nullptr;
        RestoreStepHook = nullptr;
        WindowTest::TearDown();
    }
    // SendMessageA runs the window procedure synchronously on this thread, so every effect can be
    // checked on the next line.
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(Sys.MainWindow, message, w, l); }
};

TEST_F(WindowProc, ActivationSetsTheFlagAndHandsOverInOrder)
{
    // Both hooks write into one vector, so trace steps and restore steps are checked together as a
    // single ordered list.
    StepTraceHook = RecordStep;
    RestoreStepHook = RecordStep;  // the activation's rows of the restore sequence
    Sys.ActivateCallback = ActivateSpy;
    Sys.ActivateCallbackParam = &ActivateCalls;
    ActivateCalls = 0;

    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(Sys.WindowActive, 0);
    EXPECT_EQ(Steps, (std::vector<std::string>{"SuspendAllMovies", "ReacquireInputDevices", "RedrawInactiveWindow",
                                                "ApplyJoypadVibration"}));
    // The callback runs once per WM_ACTIVATE, with 0 for WA_INACTIVE and 1 for WA_ACTIVE.
    EXPECT_EQ(ActivateCalls, 1);
    EXPECT_EQ(ActivateLastFlag, 0);

    Steps.clear();
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(Sys.WindowActive, 1);
    EXPECT_EQ(Steps, (std::vector<std::string>{"RestoreAllSurface2D", "RestoreAllSurface3DData", "ResumeAllMovies",
                                                "ReacquireInputDevices", "ApplyJoypadVibration"}));
    EXPECT_EQ(ActivateCalls, 2);
    EXPECT_EQ(ActivateLastFlag, 1);

    // WM_ACTIVATEAPP with wParam 0 is a deactivation; with any other, nothing.
    Steps.clear();
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(Sys.WindowActive, 0);
    // A zero wParam produces the same four steps as WA_INACTIVE.
    EXPECT_EQ(Steps.size(), 4u);
    Steps.clear();
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(Sys.WindowActive, 0);
    EXPECT_TRUE(Steps.empty());
    // Reactivating leaves the window active for later tests. The callback is cleared because it
    // points at this file's spy.
    Send(WM_ACTIVATE, WA_ACTIVE);
    Sys.ActivateCallback = nullptr;
}

TEST_F(WindowProc, ActivationWhileCreatingOnlySetsTheFlag)
{
    StepTraceHook = RecordStep;
    // While CreatingWindow is set, only WindowActive changes. The flag is reset before Steps is
    // checked so a failed expectation cannot leave it set.
    Sys.CreatingWindow = 1;
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(Sys.WindowActive, 0);
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(Sys.WindowActive, 1);
    Sys.CreatingWindow = 0;
    EXPECT_TRUE(Steps.empty());
}

TEST_F(WindowProc, CloseDestroysTheWindowAndQuits)
{
    // WM_CLOSE returns 0, destroys the window, requests quit and sets CloseState to 4;
    // ProcessMessage then reports -1.
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_FALSE(IsWindow(Sys.MainWindow));
    EXPECT_EQ(Sys.QuitRequested, 1);
    EXPECT_EQ(Sys.CloseState, 4);
    EXPECT_EQ(ProcessMessage(), -1);
    // Both log lines must be present, and the first one searched for must come earlier in the log
    // than the second.
    std::string text = log->File();
    size_t close = text.find("ウインドウを閉じようとしています\r\n");
    size_t destroy = text.find("ウインドウが破棄されようとしています\r\n");
    EXPECT_NE(close, std::string::npos);
    EXPECT_NE(destroy, std::string::npos);
    EXPECT_LT(close, destroy);
}

TEST_F(WindowProc, CloseWithKeepWindowOnCloseKeepsTheWindowUntilTheEnd)
{
    Sys.KeepWindowOnClose = 1;
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(IsWindow(Sys.MainWindow));
    EXPECT_EQ(Sys.CloseState, 4);
    EXPECT_EQ(Sys.QuitRequested, 0);
    // Once CloseState is 1, WM_CLOSE destroys the window even with KeepWindowOnClose set, and
    // CloseState stays 1 instead of becoming 4.
    Sys.CloseState = 1;  // library end: now WM_CLOSE destroys it
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_FALSE(IsWindow(Sys.MainWindow));
    EXPECT_EQ(Sys.CloseState, 1);
}

TEST_F(WindowProc, NoQuitMessageOnDestroyStillSetsQuit)
{
    // With this flag, destroying the window posts no WM_QUIT but still sets QuitRequested.
    Sys.NoQuitMessageOnDestroy = 1;
    DestroyWindow(Sys.MainWindow);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(Sys.QuitRequested, 1);
}

TEST_F(WindowProc, SizingKeepsTheScreenAspectAndSetsTheScale)
{
    RECT w, c;
    GetWindowRect(Sys.MainWindow, &w);
    GetClientRect(Sys.MainWindow, &c);
    // The client rect starts at 0,0, so its right and bottom are the client size; the rest of the
    // window rect is frame.
    int frameW = (w.right - w.left) - c.right, frameH = (w.bottom - w.top) - c.bottom;

    // At scale 1 the client is 640 by 480 (see the WM_SIZE test). With WMSZ_RIGHT, width 800 gives
    // height 800*480/640 = 600 and scale 1.25. With WMSZ_TOP, height 481 gives 641.33, stored as
    // 641, and the scale 641/640 follows the width. In both corner rows, the side with the larger
    // ratio to the screen leads.
    struct Case {
        WPARAM Edge;
        int ProposedW, ProposedH, WantW, WantH;
        double Scale;
    } cases[] = {
        {WMSZ_RIGHT, 800, 480, 800, 600, 1.25},
        {WMSZ_LEFT, 320, 999, 320, 240, 0.5},
        {WMSZ_BOTTOM, 640, 960, 1280, 960, 2.0},
        {WMSZ_TOP, 0, 481, 641, 481, 641.0 / 640},  // truncated
        {WMSZ_BOTTOMRIGHT, 800, 500, 800, 600, 1.25},  // the width leads: the height follows
        {WMSZ_TOPLEFT, 960, 900, 1200, 900, 1.875},    // the height leads: the width follows
    };
    for (const Case &k : cases) {
        RECT r = {100, 50, 100 + frameW + k.ProposedW, 50 + frameH + k.ProposedH};
        Send(WM_SIZING, k.Edge, (LPARAM)&r);
        EXPECT_EQ(r.right - r.left - frameW, k.WantW) << k.Edge;
        EXPECT_EQ(r.bottom - r.top - frameH, k.WantH) << k.Edge;
        // Even for left and top edges, the top-left corner must stay at 100,50; only right and
        // bottom move.
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 50);
        EXPECT_DOUBLE_EQ(Sys.WindowScale, k.Scale) << k.Edge;
    }

    // Free size: any size up to the screen times the scale; the scale stays.
    Sys.FreeSizeWindow = 1;
    Sys.WindowScale = 1.0;
    // 700 by 300 becomes 640 by 300: the width is capped at 640 times scale 1.0, and 300 is below
    // 480 so it stays.
    RECT r = {0, 0, frameW + 700, frameH + 300};
    Send(WM_SIZING, WMSZ_BOTTOMRIGHT, (LPARAM)&r);
    EXPECT_EQ(r.right - frameW, 640);
    EXPECT_EQ(r.bottom - frameH, 300);
    EXPECT_DOUBLE_EQ(Sys.WindowScale, 1.0);
    Sys.FreeSizeWindow = 0;
}

TEST_F(WindowProc, PaintBeforeStartFillsWithTheBackgroundColour)
{
    Sys.BackgroundColorSet = 1;
    Sys.BackgroundRed = 200;
    Sys.BackgroundGreen = 10;
    Sys.BackgroundBlue = 30;
    InvalidateRect(Sys.MainWindow, nullptr, FALSE);
    UpdateWindow(Sys.MainWindow);
    HDC dc = GetDC(Sys.MainWindow);
    // 320,240 is the centre of the 640 by 480 client. Painting must be back to 0 once the paint
    // has finished.
    COLORREF p = GetPixel(dc, 320, 240);
    ReleaseDC(Sys.MainWindow, dc);
    EXPECT_EQ(p, RGB(200, 10, 30));
    EXPECT_EQ(Sys.Painting, 0);
}

TEST_F(WindowProc, SystemKeys)
{
    // Both commands return 1 from the procedure.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 1);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MONITORPOWER), 1);
    // Alt+Enter without toggling goes on to the default handling.
    Send(WM_SYSCHAR, 13);
    EXPECT_EQ(Sys.WindowModeToggleRequested, 0);
    Sys.WindowModeToggleEnabled = 1;
    // With toggling enabled, character 13 in WM_SYSCHAR returns 0 and requests the toggle. The
    // flag is reset so later tests start clear.
    EXPECT_EQ(Send(WM_SYSCHAR, 13), 0);
    EXPECT_EQ(Sys.WindowModeToggleRequested, 1);
    Sys.WindowModeToggleRequested = 0;
}

TEST_F(WindowProc, MaximisingRequestsFullScreenOnlyWithToggling)
{
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1024, 768));
    EXPECT_EQ(Sys.WindowModeToggleRequested, 0);
    Sys.WindowModeToggleEnabled = 1;
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1024, 768));
    EXPECT_EQ(Sys.WindowModeToggleRequested, 1);
    Sys.WindowModeToggleRequested = 0;
    // Any other size change refits the window to the scaled screen.
    MoveWindow(Sys.MainWindow, 0, 0, 300, 200, FALSE);
    // SIZE_RESTORED with a 300 by 200 client refits it to 640 by 480, the screen at scale 1.0.
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    RECT c;
    GetClientRect(Sys.MainWindow, &c);
    EXPECT_EQ(c.right, 640);
    EXPECT_EQ(c.bottom, 480);
}

TEST_F(WindowProc, CharactersAndEditKeysEnterTheRing)
{
    for (WPARAM ch : {WPARAM('a'), WPARAM(10), WPARAM(8), WPARAM(9), WPARAM(13), WPARAM(16), WPARAM(27), WPARAM(1),
                      WPARAM(31), WPARAM(127), WPARAM(0x82), WPARAM(0xA0)})
        Send(WM_CHAR, ch);
    // In the expected bytes, DELETE, LEFT, RIGHT, UP and DOWN add 0x10, 0x1D, 0x1C, 0x1E and 0x1F;
    // HOME and 'A' add nothing.
    for (WPARAM key : {WPARAM(VK_DELETE), WPARAM(VK_LEFT), WPARAM(VK_RIGHT), WPARAM(VK_UP), WPARAM(VK_DOWN),
                       WPARAM(VK_HOME), WPARAM('A')})
        Send(WM_KEYDOWN, key);
    // 10 becomes 13; 1 and 31 are dropped; 0x82 0xA0 is one two-byte character.
    EXPECT_EQ(RingBytes(), std::string("a\r\b\t\r\x10\x1b\x7f\x82\xa0\x10\x1d\x1c\x1e\x1f"));
}

TEST_F(WindowProc, DroppedFilesKeepTheFirstThousandNamesUntilTheEnd)
{
    const int count = 1200;
    std::string names;
    // Each name ends in a NUL, and one more NUL ends the list. GMEM_ZEROINIT leaves fWide zero, so
    // the names are read as single-byte text.
    for (int i = 0; i < count; i++) names += "C:\\drop\\file" + std::to_string(i) + ".txt" + '\0';
    names += '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    DROPFILES *d = (DROPFILES *)GlobalLock(block);
    d->pFiles = sizeof(DROPFILES);
    memcpy((char *)d + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(block);

    // Each kept name adds one tracked block, so 1000 names add 1000 blocks and the 200 beyond the
    // limit add none.
    int liveBefore = TrackedBlockCount();
    Send(WM_DROPFILES, (WPARAM)block);
    ASSERT_EQ(Sys.DroppedFileCount, 1000);
    EXPECT_STREQ(Sys.DroppedFiles[0], "C:\\drop\\file0.txt");
    EXPECT_STREQ(Sys.DroppedFiles[999], "C:\\drop\\file999.txt");
    EXPECT_EQ(TrackedBlockCount(), liveBefore + 1000);

    // CloseState 1 lets EndSystem run. It empties the list and releases every block the drop
    // added. started is cleared because the system has already ended here.
    Sys.CloseState = 1;
    EndSystem();
    started = false;
    EXPECT_EQ(Sys.DroppedFileCount, 0);
    EXPECT_EQ(TrackedBlockCount(), liveBefore);
}

TEST_F(WindowProc, NotificationsReachInputAndNetwork)
{
    Send(WM_USER + 111, 1);
    // WM_USER+111 copies its wParam into the first flag. For WM_USER+112, wParam 1 sets the second
    // flag and 2 clears it.
    EXPECT_EQ(GetInputHookFlag1(), 1);
    Send(WM_USER + 111, 0);
    EXPECT_EQ(GetInputHookFlag1(), 0);
    Send(WM_USER + 112, 1);
    EXPECT_EQ(GetInputHookFlag2(), 1);
    Send(WM_USER + 112, 2);
    EXPECT_EQ(GetInputHookFlag2(), 0);

    // No connection exists, so every socket is unknown.
    EXPECT_EQ(Send(WM_USER + 261, 1234, 1 /* FD_READ */), 0);
    // The unknown socket 1234 makes the procedure return 0 and log error number 1.
    EXPECT_NE(log->File().find("通信エラー No.1\r\n"), std::string::npos);

    StepTraceHook = RecordStep;
    // A successful MCI notification leads to exactly one step.
    Send(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Steps, std::vector<std::string>{"UpdateMciMusic"});
}

TEST_F(WindowProc, WheelCountsAndHiddenCursor)
{
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 240));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120));
    // Deltas 120, 240 and -120 give 1, not 2, so each message moves the count by one step in its
    // delta's direction.
    EXPECT_EQ(Sys.MouseWheelCount, 1);

    // Window mode shows the cursor; with it hidden, mouse messages keep it hidden.
    EXPECT_EQ(Sys.MouseShownState, 1);
    Sys.MouseShownState = 0;
    Send(WM_MOUSEMOVE);
    // ShowCursor returns the new display counter, so a result below 1 means the mouse move had
    // pushed it below 0. The next call undoes this probe, and the loop raises the counter until
    // the cursor shows again.
    EXPECT_LT(ShowCursor(TRUE), 1);
    ShowCursor(FALSE);
    Sys.MouseShownState = 1;
    while (ShowCursor(TRUE) < 0) {
    }
}

TEST_F(WindowProc, MovingInFullScreenKeepsTheWindowWhereItIs)
{
    // WindowMode 0 is full screen, where WM_MOVING overwrites the proposed rect with the current
    // one.
    Sys.WindowMode = 0;
    RECT now, proposed = {5, 5, 50, 50};
    GetWindowRect(Sys.MainWindow, &now);
    Send(WM_MOVING, WMSZ_LEFT, (LPARAM)&proposed);
    EXPECT_TRUE(EqualRect(&now, &proposed));
    Sys.WindowMode = 1;
}

TEST(CharacterRing, HoldsTenTwentyFourBytesAndWaitsForTrailBytes)
{
    Sys.CharsetMode = 1;
    InitCharInput();
    // The ring holds 1024 bytes. The 1025th push returns -1, and pops return the bytes in push
    // order.
    for (int i = 0; i < 1024; i++) ASSERT_EQ(PushInputChar('a' + i % 26), 0) << i;
    EXPECT_EQ(PushInputChar('x'), -1);
    char c[2];
    for (int i = 0; i < 1024; i++) {
        ASSERT_EQ(PopInputChar(c, 1), 1);
        ASSERT_EQ(c[0], 'a' + i % 26);
    }
    EXPECT_EQ(PopInputChar(c, 1), 0);

    // A lead byte whose trail byte has not arrived stays in the ring.
    PushInputChar(0x88);
    EXPECT_EQ(PopInputChar(c, 1), 0);
    PushInputChar(0x9F);
    // A second argument of 0 reads the pair without removing it; 1 removes it.
    EXPECT_EQ(PopInputChar(c, 0), 2);  // a peek...
    EXPECT_EQ(PopInputChar(c, 0), 2);  // ...leaves it there
    EXPECT_EQ(PopInputChar(c, 1), 2);
    EXPECT_EQ((unsigned char)c[0], 0x88);
    EXPECT_EQ((unsigned char)c[1], 0x9F);
    EXPECT_EQ(PopInputChar(c, 1), 0);

    // Control codes are never lead bytes, whatever the character set.
    Sys.CharsetMode = 2;
    // Under mode 2, 0x81 also waits for a trail byte. InitCharInput empties it before 29, a
    // control code, which comes out alone.
    PushInputChar(0x81);
    EXPECT_EQ(PopInputChar(c, 1), 0);
    InitCharInput();
    PushInputChar(29);
    EXPECT_EQ(PopInputChar(c, 1), 1);
    // Sys is global and this test has no fixture, so the mode is set back to 1 for later tests.
    Sys.CharsetMode = 1;
}
