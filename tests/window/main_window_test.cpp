// The main window: class, title, styles, size and position in both modes, the
// refusal of a second instance, the screen saver, and the message thread.
#include "window_fixture.h"
#include "core/lock.h"
#include "window/window_mode.h"
#include <atomic>
#include <thread>

namespace {

// Grows the client rectangle by AdjustWindowRectEx to the full frame for the given styles, then
// centres that frame on the screen with integer halves; for example, a 656 by 519 frame on a 1920
// by 1080 screen starts at x = 632, y = 280.
RECT ExpectedWindowRect(int clientW, int clientH, DWORD style, DWORD ex)
{
    RECT r = {0, 0, clientW, clientH};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    return {x, y, x + w, y + h};
}

// Gives 0 or 1 rather than the BOOL, so the result compares directly with the values passed to
// SetScreenSaverActive.
int ScreenSaverActive()
{
    BOOL active = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    return active ? 1 : 0;
}

// The setting is system-wide, so these tests change the machine's own screen saver state.
void SetScreenSaverActive(int on) { SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, on, nullptr, SPIF_SENDCHANGE); }

}  // namespace

using MainWindowDefaults = WindowTest;

TEST_F(MainWindowDefaults, ClassTitleStylesAndCentredClientArea)
{
    char name[64];
    GetClassNameA(Sys.MainWindow, name, sizeof name);
    EXPECT_STREQ(name, "M552604V");
    GetWindowTextA(Sys.MainWindow, name, sizeof name);
    EXPECT_STREQ(name, "Morva");
    EXPECT_EQ(WindowStyleWord(Sys.MainWindow), 0x80CA0000u | WS_VISIBLE);
    EXPECT_EQ(WindowExStyleWord(Sys.MainWindow), 0x300u);

    RECT c = ClientOnScreen();
    EXPECT_EQ(c.right - c.left, 640);
    EXPECT_EQ(c.bottom - c.top, 480);
    // The expected frame is built from the same style words checked above, so a change to the
    // styles must change both.
    RECT want = ExpectedWindowRect(640, 480, 0x80CA0000, 0x300), got;
    GetWindowRect(Sys.MainWindow, &got);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    // The rectangle kept in Sys must match the client area read back from the window itself.
    EXPECT_TRUE(EqualRect(&c, &Sys.ClientRectOnScreen));
    EXPECT_EQ(Sys.WindowActive, 1);
    EXPECT_EQ(Sys.CreatingWindow, 0);
    EXPECT_EQ(Sys.CharsetMode, 1);
    // Start ran on the test thread; CountMessageThreadSteps relies on this id to tell the message
    // thread apart.
    EXPECT_EQ(Sys.MainThreadId, GetCurrentThreadId());
    EXPECT_NE(Sys.MessageThread, nullptr);

    std::string text = log->File();
    EXPECT_NE(text.find("メモリ総量:"), std::string::npos);
    EXPECT_NE(text.find("ソフトの二重起動検査... 二重起動はされていませんでした\r\n"), std::string::npos);
    EXPECT_NE(text.find("ウインドウクラスを登録します... 登録に成功しました\r\n"), std::string::npos);
    EXPECT_NE(text.find("ウインドウモード起動用のウインドウを作成します\r\n"), std::string::npos);
    EXPECT_NE(text.find("ＩＭＥを無効にしました\r\n"), std::string::npos);
    // The available memory goes to the debugger alone.
    EXPECT_NE(log->Debugger().find("MB\n"), std::string::npos);
}

struct ScaledWindow : WindowTest {
    void Configure() override
    {
        Sys.WindowMode = 1;
        Sys.WindowScale = 1.5;
    }
};

TEST_F(ScaledWindow, ScaleOneAndAHalfGives960By720)
{
    // 640 by 480 times 1.5 gives 960 by 720.
    RECT c = ClientOnScreen();
    EXPECT_EQ(c.right - c.left, 960);
    EXPECT_EQ(c.bottom - c.top, 720);
    EXPECT_DOUBLE_EQ(GetWindowScale(), 1.5);
}

struct TitledWindow : WindowTest {
    void Configure() override
    {
        Sys.WindowMode = 1;
        lstrcpyA(Sys.WindowTitle, "Game");
    }
};

// Only a title is set, and the class is expected to take the same name.
TEST_F(TitledWindow, ATitleWithoutAClassNamesTheClass)
{
    char name[64];
    GetClassNameA(Sys.MainWindow, name, sizeof name);
    EXPECT_STREQ(name, "Game");
    GetWindowTextA(Sys.MainWindow, name, sizeof name);
    EXPECT_STREQ(name, "Game");
}

struct FullScreenWindow : WindowTest {
    void Configure() override { Sys.WindowMode = 0; }
};

TEST_F(FullScreenWindow, IsATopmostPopupAtTheOriginWithTheScreenSize)
{
    // Full screen has no frame, so the window rectangle is expected to be exactly 0, 0, 640, 480.
    EXPECT_EQ(WindowStyleWord(Sys.MainWindow), 0x80000000u | WS_VISIBLE);
    EXPECT_EQ(WindowExStyleWord(Sys.MainWindow), (DWORD)WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(Sys.MainWindow, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_NE(log->File().find("フルスクリーンモード用のウインドウを作成します\r\nカーソルを不可視にしました\r\n"),
              std::string::npos);
    EXPECT_EQ(Sys.MouseShownSetting, 0);
}

// A window of Morva's class already exists: start is refused before any window
// is made, and the screen saver and the timer period are given back.
TEST(SecondInstance, IsRefusedWithTheLogLine)
{
    // No fixture here: the test registers Morva's class name and makes a window of it itself, then
    // calls InitSystem directly.
    ResetSystemSettings();
    LogCapture log;
    WNDCLASSA c = {};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "M552604V";
    ASSERT_NE(RegisterClassA(&c), 0);
    HWND other = CreateWindowExA(0, "M552604V", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, c.hInstance, nullptr);
    ASSERT_NE(other, nullptr);
    // The saver is switched on first, so the check below shows that a refused start leaves it on.
    SetScreenSaverActive(1);

    Sys.WindowMode = 1;
    // InitSystem is called inside the library lock, as start calls it.
    EnterLibraryLock();
    EXPECT_EQ(InitSystem(), -1);
    LeaveLibraryLock();
    EXPECT_EQ(Sys.QuitRequested, 1);
    EXPECT_EQ(Sys.MainWindow, nullptr);
    EXPECT_EQ(Sys.MessageThread, nullptr);
    EXPECT_EQ(ScreenSaverActive(), 1);
    EXPECT_NE(log.File().find("ソフトの二重起動検査... 二重起動されています、ソフトを終了します\r\n"), std::string::npos);
    EXPECT_EQ(log.File().find("ウインドウクラスを登録します"), std::string::npos);
    // The refused start left nothing running, and EndSystem still gives 0.
    EXPECT_EQ(EndSystem(), 0);  // nothing to end

    // The test's window and class are removed so that later starts can register the class again.
    DestroyWindow(other);
    UnregisterClassA("M552604V", c.hInstance);
}

TEST(ScreenSaver, TheSettingFoundAtStartIsInForceAfterTheEnd)
{
    // Both starting values are tried: the saver is off while Morva runs, and each value comes back
    // after the end.
    for (int before : {0, 1}) {
        ResetSystemSettings();
        LogCapture log;
        SetScreenSaverActive(before);
        Sys.WindowMode = 1;
        EnterLibraryLock();
        ASSERT_EQ(InitSystem(), 0);
        EXPECT_EQ(ScreenSaverActive(), 0);  // off while Morva runs
        // As in the other direct ends, CloseState is set to 1 before EndSystem.
        Sys.CloseState = 1;
        EndSystem();
        LeaveLibraryLock();
        EXPECT_EQ(ScreenSaverActive(), before);
    }
}

TEST(EndSystemAlone, BeforeAnyStartDoesNothing)
{
    ResetSystemSettings();
    EXPECT_EQ(EndSystem(), 0);
    // Without a start, ProcessMessage gives 0 until QuitRequested is set by hand, then -1.
    EXPECT_EQ(ProcessMessage(), 0);  // no window yet: no services, no quit
    Sys.QuitRequested = 1;
    EXPECT_EQ(ProcessMessage(), -1);
}

// The message thread: runs the message step about every 17 ms while the
// application thread is outside the library, never while it holds the lock.
namespace {
// Atomic because the message thread writes these while the test thread reads them.
std::atomic<int> MessageThreadSteps{0};
std::atomic<DWORD> MessageThreadSeen{0};
void CountMessageThreadSteps(DWORD thread)
{
    // Calls made on the application thread are not counted; only the other thread's steps are.
    if (thread != Sys.MainThreadId) {
        MessageThreadSteps++;
        MessageThreadSeen = thread;
    }
}
}  // namespace

using MessageThread = WindowTest;

TEST_F(MessageThread, RunsTheStepWhileTheLockIsFreeAndWaitsWhileItIsHeld)
{
    // Installed while the lock is still held from start, so no step may run yet.
    MessageServicesHook = CountMessageThreadSteps;
    MessageThreadSteps = 0;
    Sleep(300);
    EXPECT_EQ(MessageThreadSteps, 0);  // start holds the lock

    // Freeing the lock for one second lets the message thread run its steps; taking it back stops
    // them.
    LeaveLibraryLock();
    Sleep(1000);
    EnterLibraryLock();
    int steps = MessageThreadSteps;
    // A 17 ms sleep after each step: some 55 steps a second (wide margins).
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 70);
    // The counted steps came from the thread whose id start stored in Sys.
    EXPECT_EQ(MessageThreadSeen, Sys.MessageThreadId);

    Sleep(300);
    EXPECT_EQ(MessageThreadSteps, steps);  // held again: no step

    Sys.CloseState = 1;
    EndSystem();
    started = false;
    MessageServicesHook = nullptr;
    EXPECT_EQ(Sys.MessageThreadEnded, 1);
    EXPECT_EQ(Sys.MainWindow, nullptr);
    WNDCLASSA c;
    // After EndSystem the window is gone and GetClassInfoA no longer finds the class.
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "M552604V", &c));  // the class is unregistered
}

struct NoWindowStart : WindowTest {
    // With NoWindow set, start makes no window but still starts the message thread.
    void Configure() override { Sys.NoWindow = 1; }
};

TEST_F(NoWindowStart, MakesNoWindowButStartsAndEndsTheThread)
{
    EXPECT_EQ(Sys.MainWindow, nullptr);
    ASSERT_NE(Sys.MessageThread, nullptr);
    // No window means no second-instance check, so none of its log lines appear.
    EXPECT_EQ(log->File().find("二重起動"), std::string::npos);
    Sys.CloseState = 1;
    EXPECT_EQ(EndSystem(), 0);
    started = false;
    EXPECT_EQ(Sys.QuitRequested, 1);
    EXPECT_EQ(Sys.MessageThreadEnded, 1);
}
