/*
 * Starts and ends the program's window side. InitSystem clears the system state while keeping its
 * settings, logs memory, reads the desktop, and picks between the multimedia time and the
 * performance counter. It then holds the finest timer period, turns the screen saver off, opens
 * the main window unless NoWindow is set, and starts the message thread. EndSystem undoes these
 * steps in the reverse order: it unhooks, closes the window through WM_CLOSE, drains the leftover
 * quit message, unregisters the class, and waits for the message thread to report that it has
 * ended. The state they share is Sys, Core and SystemTimerPeriod.
 */
#include "window/main_window.h"
#include "core/clock.h"
#include "core/core_state.h"
#include "core/debug_output.h"
#include "core/lock.h"
#include "core/log.h"
#include "core/platform_function.h"
#include "core/random.h"
#include "core/routines.h"
#include "graphics/display.h"
#include "window/char_input.h"
#include "window/menu_cursor.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include "window/window_calls.h"
#include "window/window_mode.h"
#include "window/window_proc.h"
#include <mmsystem.h>

static UINT SystemTimerPeriod;  // the period InitSystem began, 0 when none

int ReadDesktopColorBits()
{
    HDC dc = GetDC(nullptr);
    // For a desktop with 1 plane at 32 bits per pixel this gives 1 × 32 = 32.
    int bits = WindowCalls->GetDeviceCaps(dc, PLANES) * WindowCalls->GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return bits;
}

void RestoreScreenSaver()
{
    if (!Sys.ScreenSaverSaved) return;
    // ScreenSaverSaved is set only by InitSystem, so this puts back the value read there. Clearing
    // the flag makes a second call do nothing.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, Sys.ScreenSaverWasActive ? TRUE : FALSE, nullptr, SPIF_SENDCHANGE);
    Sys.ScreenSaverSaved = 0;
}

void EndSystemTimerPeriod()
{
    // timeEndPeriod must get the same value that timeBeginPeriod got. Zeroing the period
    // afterwards makes repeated calls harmless.
    if (SystemTimerPeriod) timeEndPeriod(SystemTimerPeriod);
    SystemTimerPeriod = 0;
}

void ChooseWindowClassName()
{
    // IsAnotherInstanceRunning searches by this name, so two starts with the same title and no
    // class name of their own find each other.
    if (!Sys.WindowClassName[0]) CopyString(Sys.WindowClassName, Sys.WindowTitle[0] ? Sys.WindowTitle : "M552604V");
}

bool IsAnotherInstanceRunning() { return FindWindowA(Sys.WindowClassName, nullptr) != nullptr; }

// Undoes what a refused start had changed of the system's settings.
static int FailSystemStart()
{
    Sys.QuitRequested = 1;
    RestoreScreenSaver();
    EndSystemTimerPeriod();
    return -1;
}

static void LogMemoryStatus()
{
    MEMORYSTATUSEX m = {};
    m.dwLength = sizeof m;
    GlobalMemoryStatusEx(&m);
    // This turns bytes into megabytes: 8589934592 bytes × mb = 8192.00.
    const double mb = 1.0 / 1048576.0;
    double total = (double)m.ullTotalPhys * mb, available = (double)m.ullAvailPhys * mb;
    WriteLogFormat("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB ", total, available);
    char text[64];
    FormatString(text, sizeof text, "%.2fMB\n", available);
    OutputDebugText(text);
    Core.Report.AvailablePhysicalMb = available;
    Core.Report.TotalPhysicalMb = total;
}

// Which clock changes more often: the multimedia time or the performance counter.
static void TestClocks(UINT minimumPeriod)
{
    WriteLogText("タイマーの精度を検査します\n");
    DWORD start = timeGetTime(), lastTime = start;
    LARGE_INTEGER lastCount;
    QueryPerformanceCounter(&lastCount);
    int timeChanges = 0, counterChanges = 0;
    // The test stops at the first of three events: ProcessMessage returning nonzero, either clock
    // changing 60 times, or one second of multimedia time.
    while (ProcessMessage() == 0 && timeChanges < 60 && counterChanges < 60 && timeGetTime() - start < 1000) {
        LARGE_INTEGER count;
        QueryPerformanceCounter(&count);
        if (count.QuadPart != lastCount.QuadPart) {
            counterChanges++;
            lastCount = count;
        }
        DWORD t = timeGetTime();
        if (t != lastTime) {
            timeChanges++;
            lastTime = t;
        }
    }
    WriteLogFormat("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d", timeChanges, counterChanges);
    WriteLogText(" ");
    // The counter wins ties. The multimedia time is used only when it changed more often, and then
    // HasPerformanceCounter is cleared for the rest of the run.
    if (counterChanges < timeChanges) {
        WriteLogFormat("マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms ", (int)minimumPeriod);
        Core.HasPerformanceCounter = 0;
    } else {
        WriteLogFormat("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz ", (double)Core.PerformanceFrequency / 1000.0);
    }
    WriteLogText(" ");
}

static bool RegisterMainWindowClass()
{
    WNDCLASSEXA c = {};
    c.cbSize = sizeof c;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = MainWindowProc;
    c.hInstance = Sys.Instance;
    c.hIcon = LoadIconA(Sys.Instance, MAKEINTRESOURCEA(Sys.IconId ? Sys.IconId : 32512));
    c.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    // With the null brush, the class paints no background of its own.
    c.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    c.lpszClassName = Sys.WindowClassName;
    return RegisterClassExA(&c) != 0;
}

static HWND CreateMainWindow()
{
    int width, height;
    GetScreenSize(&width, &height);
    if (Sys.WindowMode) {
        WriteLogText("ウインドウモード起動用のウインドウを作成します\n");
        DWORD style = CurrentWindowModeStyle(), ex = CurrentWindowModeExStyle();
        Sys.MouseShownSetting = 1;
        double scale = GetWindowScale();
        // The client area is the screen size times the scale, and AdjustWindowRectEx then grows it
        // to the outer frame. For 640×480 at scale 1.5 the client area is 960×720.
        RECT r = {0, 0, (int)(width * scale), (int)(height * scale)};
        AdjustWindowRectEx(&r, style, FALSE, ex);
        int w = r.right - r.left, h = r.bottom - r.top;
        // The window is centred on the desktop unless a position was set with WindowPositionSet
        // equal to 1. A frame larger than the desktop gets a negative x or y.
        int x = (Sys.DesktopWidth - w) / 2, y = (Sys.DesktopHeight - h) / 2;
        if (Sys.WindowPositionSet == 1) {
            x = Sys.WindowX;
            y = Sys.WindowY;
        }
        return CreateWindowExA(ex, Sys.WindowClassName, Sys.WindowTitle, style, x, y, w, h, nullptr, Sys.Menu,
                               Sys.Instance, nullptr);
    }
    WriteLogText("フルスクリーンモード用のウインドウを作成します\n");
    Sys.MouseShownSetting = 0;
    // Full screen takes its styles from the table entry selected by Sys.WindowStyle. It covers the
    // screen size from 0,0 and has no menu.
    const WindowStyleEntry &s = WindowStyleTable[Sys.WindowStyle];
    return CreateWindowExA(s.FullScreenExStyle, Sys.WindowClassName, Sys.WindowTitle, s.FullScreenStyle, 0, 0, width,
                           height, nullptr, nullptr, Sys.Instance, nullptr);
}

// Makes (or, in user-window mode, takes over) the main window and pumps its
// first messages. Returns -1 when the class or the window cannot be made.
static int OpenMainWindow()
{
    WriteLogText("ソフトの二重起動検査... ");
    // This runs before this start registers its class or makes its window.
    if (IsAnotherInstanceRunning()) {
        if (Sys.AllowDoubleStart == 0) {
            WriteLogText("二重起動されています、ソフトを終了します\n");
            return FailSystemStart();
        }
        WriteLogText("二重起動されていますが続行します\n");
    } else {
        WriteLogText("二重起動はされていませんでした\n");
    }
    if (Sys.MenuInUse) {
        Sys.MenuItemCount = 0;
        // The table is rebuilt from the items already in Sys.Menu.
        RegisterMenuItems(Sys.Menu);
    }
    if (Core.UserWindow == 1) {
        // In user-window mode the existing window is subclassed. The old procedure is kept so that
        // EndSystem can put it back.
        Sys.UserWindowProc = GetWindowProcedure(Sys.MainWindow);
        SetWindowProcedure(Sys.MainWindow, MainWindowProc);
    } else {
        // CreatingWindow stays 1 until the first messages have been pumped below.
        Sys.CreatingWindow = 1;
        WriteLogText("ウインドウクラスを登録します... ");
        if (!RegisterMainWindowClass()) {
            WriteLogText("ウインドウクラスの登録に失敗しました\n");
            return FailSystemStart();
        }
        WriteLogText("登録に成功しました\n");
        if (!Sys.WindowTitle[0]) CopyString(Sys.WindowTitle, "Morva");
        Sys.MainWindow = CreateMainWindow();
        if (!Sys.MainWindow) {
            WriteLogText("ウインドウの作成に失敗しました\n");
            // Unregistering the class here lets a later start register it again.
            UnregisterClassA(Sys.WindowClassName, Sys.Instance);
            return FailSystemStart();
        }
        if (Sys.HiddenWindow) {
            ShowWindow(Sys.MainWindow, SW_HIDE);
        } else {
            ShowWindow(Sys.MainWindow, SW_SHOW);
            UpdateWindow(Sys.MainWindow);
        }
    }
    Sys.CloseRequested = 0;
    Sys.WindowActive = 1;
    if (!Sys.WindowMode) {
        WriteLogText("カーソルを不可視にしました\n");
        SetCursor(nullptr);
    }
    WriteLogText("ＩＭＥを無効にしました\n");
    DisableWindowIme(Sys.MainWindow);
    if (Sys.WindowMode) ReadClientRectOnScreen();
    Sys.CharsetMode = GetOEMCP() == 949 ? 2 : 1;
    ShowMouseCursor(Sys.MouseShownSetting);
    Sys.CloseState = 0;
    if (Core.UserWindow != 1) {
        if (!Sys.HiddenWindow) BringWindowToTop(Sys.MainWindow);
        int start = GetMillisecondCount();
        while ((unsigned)(GetMillisecondCount() - start) < 200) ProcessMessage();
        if (!Sys.HiddenWindow) FitWindowToScreen();
        Sys.CreatingWindow = 0;
    }
    return 0;
}

int InitSystem()
{
    ClearSystemStateKeepingSettings();
    ChooseWindowClassName();
    Sys.Instance = GetModuleHandleA(nullptr);
    Sys.MainThreadId = GetCurrentThreadId();
    LogMemoryStatus();

    Sys.DesktopWidth = GetSystemMetrics(SM_CXSCREEN);
    Sys.DesktopHeight = GetSystemMetrics(SM_CYSCREEN);
    Sys.DesktopColorBits = ReadDesktopColorBits();
    GetScreenSize(nullptr, nullptr);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Core.PerformanceFrequency = frequency.QuadPart;
    Core.HasPerformanceCounter = frequency.QuadPart != 0;

    TIMECAPS caps = {};
    EndSystemTimerPeriod();  // a start after a start keeps one period
    // SystemTimerPeriod stays 0 unless both calls succeed, so EndSystemTimerPeriod never ends a
    // period that was not begun.
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
        SystemTimerPeriod = caps.wPeriodMin;
    // caps was zeroed, so when timeGetDevCaps fails the resolution logged here is 0.
    if (Core.HasPerformanceCounter == 1) TestClocks(caps.wPeriodMin);

    SeedRandom((uint32_t)GetMillisecondCount());

    // Only the first start records the setting. A later start without a restore in between would
    // otherwise read back the disabled state set on the next line.
    if (!Sys.ScreenSaverSaved) {
        BOOL active = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        Sys.ScreenSaverWasActive = active ? 1 : 0;
        Sys.ScreenSaverSaved = 1;
    }
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);

    // With NoWindow no window is made, but the message thread is still started.
    if (!Sys.NoWindow && OpenMainWindow() == -1) return -1;

    Sys.MessageThread = CreateThread(nullptr, 0, MessageThreadProc, nullptr, 0, &Sys.MessageThreadId);
    // A failed thread is only logged, and the start still returns 0.
    if (!Sys.MessageThread)
        WriteLogText("ProcessMessage をひたすら呼びつづけるスレッドの立ち上げに失敗しました\n");
    return 0;
}

int EndSystem()
{
    ReleaseInactiveWindowImage();
    // With NoWindow there is no window, but there is a message thread to end.
    if (!Sys.MainWindow && !(Sys.NoWindow && Sys.MessageThread)) return 0;
    RestoreScreenSaver();
    if (Sys.NoWindow) {
        Sys.QuitRequested = 1;
    } else {
        EnableIme(1);
        ShowMouseCursor(1);
        // The hooks are removed before the window closes. The hook DLL is freed only after its
        // hook is gone, and its file is deleted only after the DLL is freed.
        if (Sys.FurtherHook) {
            UnhookWindowsHookEx(Sys.FurtherHook);
            Sys.FurtherHook = nullptr;
        }
        if (Sys.MessageHook) {
            UnhookWindowsHookEx(Sys.MessageHook);
            FreeLibrary(Sys.HookDll);
            Sys.HookDll = nullptr;
            Sys.MessageHook = nullptr;
        }
        if (Sys.HookDllFileWritten) {
            DeleteFileA(Sys.HookDllPath);
            Sys.HookDllFileWritten = 0;
        }
        SetWindowRegionFromFile(nullptr);
        SetMenuInUse(0);
        SetupToolbar(nullptr, 0, -1);
        if (Core.UserWindow == 1) {
            SetWindowProcedure(Sys.MainWindow, Sys.UserWindowProc);
            Sys.QuitRequested = 1;
        } else {
            if (!Sys.CloseRequested) {
                Sys.CloseRequested = 1;
                PostMessageA(Sys.MainWindow, WM_CLOSE, 0, 0);
            }
            // Messages are pumped until ProcessMessage returns nonzero, which is how the close
            // reaches the window and its quit is seen.
            while (ProcessMessage() == 0) {
            }
            // After a quit message the step dispatches nothing more, so the
            // close request may never have reached the window.
            if (IsWindow(Sys.MainWindow)) DestroyWindow(Sys.MainWindow);
            // The quit message of the destroyed window stays behind when the
            // step stopped at the destroy; a later start must not take it as its own.
            MSG quit;
            while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            }
            // This comes after the destroy, since a class cannot be unregistered while a window of
            // it exists.
            UnregisterClassA(Sys.WindowClassName, Sys.Instance);
        }
        // Key inputs and dropped files are freed only on the window path.
        DeleteAllKeyInputs();
        FreeDroppedFiles();
    }
    // The message thread itself must not wait for its own end. The thread may be
    // queued for the library lock that end holds: it is woken to see the quit.
    if (Sys.MessageThread && GetCurrentThreadId() != Sys.MessageThreadId) {
        while (!Sys.MessageThreadEnded) {
            WakeLibraryLockWaiter(Sys.MessageThreadId);
            Sleep(1);
        }
    }
    // The handle is closed even when EndSystem runs on the message thread itself, which skips the
    // wait.
    if (Sys.MessageThread) CloseHandle(Sys.MessageThread);
    Sys.MessageThread = nullptr;
    EndSystemTimerPeriod();
    // Both handles are cleared here, so a later EndSystem takes the early return.
    Sys.MainWindow = nullptr;
    return 0;
}
