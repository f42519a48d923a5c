#include "window/message_step.h"
#include "core/core_state.h"
#include "core/lock.h"
#include "graphics/display.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/image_graph.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "window/char_input.h"
#include "window/menu_cursor.h"
#include "window/restore_steps.h"
#include "window/system_state.h"
#include "window/window_mode.h"
#include "window/window_services.h"

void (*MessagePassHook)() = nullptr;
void (*MessageServicesHook)(DWORD threadId) = nullptr;

// How deep the application thread is inside ProcessMessage. The inactive wait
// must not park a draw made from a handler that the step dispatched.
static int MessageStepDepth;

// 1 from the moment a message pass finds this thread's queue empty until the
// network pump that follows it: that pump would find the same empty queue, and
// under Wine every look costs a trip to the server.
static int QueueJustEmptied;

int TakeEmptiedQueueMark()
{
    int mark = QueueJustEmptied;
    QueueJustEmptied = 0;
    return mark;
}

static bool OnApplicationThread() { return GetCurrentThreadId() == Sys.MainThreadId; }

// Takes the messages that wait for the dialog and the extra windows; whether
// there was one.
static bool PumpDialogAndExtraWindows()
{
    MSG m;
    bool took = false;
    if (Sys.DialogWindow && PeekMessageA(&m, Sys.DialogWindow, 0, 0, PM_REMOVE)) {
        IsDialogMessageA(Sys.DialogWindow, &m);
        took = true;
    }
    for (int i = 0; i < Sys.ExtraWindowCount && i < 100; i++) {
        if (PeekMessageA(&m, Sys.ExtraWindows[i], 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            took = true;
        }
    }
    return took;
}

// The message passes: drains the queue, parks the application thread while the
// window is inactive, and ends a pass after every fifth message so that quit and
// the inactive services are looked at often.
static void RunMessagePasses(bool onMain)
{
    int dispatched = 0, idle = 0;
    while ((!Sys.CloseRequested && !Sys.WindowActive && !Sys.AlwaysRun) || (!idle && !Sys.QuitRequested)) {
        QueueJustEmptied = 0;
        if (MessagePassHook) MessagePassHook();
        idle = 1;
        if (!Sys.WindowActive && !Sys.AlwaysRun) Sleep(1);
        for (;;) {
            MSG msg;
            bool took = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0;
            if (took) {
                if (Sys.DialogWindow && IsDialogMessageA(Sys.DialogWindow, &msg)) {
                    idle = 0;
                } else {
                    if (msg.message == WM_ACTIVATEAPP && Sys.WindowMode) Sys.WindowActive = LOWORD(msg.wParam);
                    if (Sys.QuitRequested) return;
                    if (msg.message == WM_QUIT) Sys.QuitRequested = 1;
                    if (!Sys.Accelerator || !TranslateAcceleratorA(Sys.MainWindow, Sys.Accelerator, &msg)) {
                        TranslateMessage(&msg);
                        DispatchMessageA(&msg);
                    }
                    if (++dispatched == 5) {
                        dispatched = 0;
                        break;  // a group of five ends the pass and leaves idle as it was
                    }
                    idle = 0;
                }
            }
            bool other = PumpDialogAndExtraWindows();
            if (!took) {
                QueueJustEmptied = !other;
                break;
            }
        }
        if (!Sys.WindowActive) {
            WindowServices.PumpNetWorkWindow(1);
            QueueJustEmptied = 0;
            WindowServices.StepAllDownloads();
            WindowServices.RefillStreamSounds();
            Sleep(1);
        }
        if (Sys.QuitRequested || !onMain) break;
    }
}

int ProcessMessage()
{
    if (InKeyInputStep) return 0;
    bool onMain = OnApplicationThread();
    if (!Sys.NoWindow) {
        if (!Sys.MainWindow) return Sys.QuitRequested == 1 ? -1 : 0;
        if (!Core.UserWindow) {
            if (onMain) MessageStepDepth++;
            if (Sys.WindowModeToggleRequested == 1 && Sys.WindowModeToggleEnabled == 1 && onMain) {
                Sys.WindowModeToggleRequested = 0;
                ChangeWindowMode(Sys.WindowMode == 1 ? 0 : 1);
                if (Sys.WindowModeChangedCallback) Sys.WindowModeChangedCallback(Sys.WindowModeChangedParam);
            }
            RunMessagePasses(onMain);
            if (onMain && Sys.MenuAlwaysShown == 0) UpdateMenuAutoShow();
            if (onMain) MessageStepDepth--;
        }
    }
    WindowServices.RefillStreamSounds();
    WindowServices.UpdateMusicStates();
    WindowServices.UpdateJoypadVibrationTimers();
    WindowServices.PumpNetWorkWindow(1);
    QueueJustEmptied = 0;
    WindowServices.StepAllDownloads();
    InKeyInputStep = 1;
    StepKeyInput();
    InKeyInputStep = 0;
    if (MessageServicesHook) MessageServicesHook(GetCurrentThreadId());
    return Sys.QuitRequested == 1 ? -1 : 0;
}

void WaitWhileInactive()
{
    if (Sys.Painting || Sys.WindowActive || Core.UserWindow) return;
    // Without a window nothing can ever activate it (the display still starts).
    if (Sys.NoWindow) return;
    // Off the application thread, or inside its message step, waiting could
    // only deadlock: the step that would re-activate the window is not running.
    if (!OnApplicationThread() || MessageStepDepth > 0 || InKeyInputStep) return;
    bool wait = Sys.WindowMode ? Sys.AlwaysRun == 0 : !(Sys.AlwaysRun && GetScreenMenuShown());
    if (!wait) return;
    while (ProcessMessage() == 0 && !Sys.WindowActive) {
    }
    RunRestoreSteps(TriggerWaitEnd);
}

int RedrawInactiveWindow(HDC)
{
    if (Sys.CloseState == 1) return 0;
    if (!Sys.InactiveImage.Pixels) return -1;
    // The draws below must not wait for the window they draw into.
    int alwaysRun = Sys.AlwaysRun;
    Sys.AlwaysRun = 1;
    if (!GetGraphRecord(Sys.InactiveImageGraph)) {
        Sys.InactiveImageGraph = ConvertGraphImageToGraph(&Sys.InactiveImage, nullptr, 1, 0, 0);
        if (Sys.InactiveImageGraph == -1) {
            Sys.AlwaysRun = alwaysRun;
            return -1;
        }
    }
    int screen = GetCurrentDrawScreen(), filter = GetDrawFilter(), vsync = GetVSyncWait();
    SelectDrawScreen(DrawScreenBack);
    SetDrawFilter(1);
    SetVSyncWait(0);

    // The back screen is the game's: it is kept in a graph and put back after
    // the picture has been shown through it.
    int width, height;
    GetScreenSize(&width, &height);
    int saved = CreateBlankGraph(width, height, 0);
    GetDrawScreenGraph(0, 0, width, height, saved, 0);
    if (Sys.InactiveImage.Width == width && Sys.InactiveImage.Height == height)
        DrawGraphAtPoint(0, 0, Sys.InactiveImageGraph, 0);
    else
        DrawGraphStretched(0, 0, width, height, Sys.InactiveImageGraph, 0);
    CopyBackBufferToScreen();
    DrawGraphAtPoint(0, 0, saved, 0);
    DestroyGraph(saved, 0);

    SelectDrawScreen(screen);
    SetDrawFilter(filter);
    SetVSyncWait(vsync);
    Sys.AlwaysRun = alwaysRun;
    return 0;
}

DWORD WINAPI MessageThreadProc(LPVOID)
{
    while (Sys.QuitRequested != 1) {
        if (!EnterLibraryLockUnlessQuit(&Sys.QuitRequested)) break;
        int result = ProcessMessage();
        LeaveLibraryLockNoYield();
        if (result < 0) break;
        Sleep(MessageThreadSleepMs);
    }
    Sys.MessageThreadEnded = 1;
    return 0;
}

int IsQuitRequested() { return Sys.QuitRequested; }

int GetClientRectOnScreen(RECT *rect)
{
    *rect = Sys.ClientRectOnScreen;
    int toolbar = GetToolbarHeight();
    rect->top += toolbar;
    rect->bottom += toolbar;
    return 0;
}

HWND GetMainWindow() { return Sys.MainWindow; }
int IsWindowMode() { return Sys.WindowMode; }

int GetDesktopMode(int *width, int *height, int *colorBits)
{
    if (width) *width = Sys.DesktopWidth;
    if (height) *height = Sys.DesktopHeight;
    if (colorBits) *colorBits = Sys.DesktopColorBits;
    return 0;
}

int IsWindowActive() { return Sys.WindowActive; }
int IsMouseShown() { return Sys.MouseShownSetting; }
int IsMmxUsed() { return Core.CpuHasMmx; }
int IsWindowClosing() { return Sys.CloseRequested; }
int IsWindowRegionSet() { return Sys.WindowRegion ? 1 : 0; }
int GetCharsetMode() { return Sys.CharsetMode; }
SystemReport *GetSystemReport() { return &Core.Report; }
