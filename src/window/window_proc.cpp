/*
 * Answers the main window's messages; with the caller's own window, that window's procedure runs
 * first. Activation and WM_DISPLAYCHANGE run the release and restore steps or request a close, and
 * when system keys are off, activation also swaps the system-key hook. Keys and characters go into
 * the character ring, and sizing keeps the screen's aspect ratio and records the scale. Maximize
 * and Alt+Enter only set WindowModeToggleRequested. Menu and toolbar commands, dropped files and
 * wheel turns are stored in Sys, while sound, socket and input-hook notices go to WindowServices.
 */
#include "window/window_proc.h"
#include "core/core_state.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/platform_function.h"
#include "graphics/display.h"
#include "graphics/image_graph.h"
#include "image/image_loader.h"
#include "window/char_input.h"
#include "window/menu_cursor.h"
#include "window/message_step.h"
#include "window/restore_steps.h"
#include "window/step_trace.h"
#include "window/system_state.h"
#include "window/window_mode.h"
#include "window/window_services.h"
#include <mmsystem.h>
#include <shellapi.h>

// WM_KEYDOWN keys that enter the character ring, with their control codes.
static const struct {
    WPARAM Key;
    int Code;
} KeyCodeTable[5] = {{VK_DELETE, 16}, {VK_LEFT, 29}, {VK_RIGHT, 28}, {VK_UP, 30}, {VK_DOWN, 31}};

static void RequestClose()
{
    // CloseRequested makes repeated requests post a single WM_CLOSE.
    if (Sys.CloseRequested) return;
    Sys.CloseRequested = 1;
    PostMessageA(Sys.MainWindow, WM_CLOSE, 0, 0);
}

static void UpdateSystemKeysHook()
{
    // Below OsVersionCode 0x104 no hook DLL is used: the screen-saver-running flag is set while
    // the window is active and cleared while it is not.
    if (Core.OsVersionCode < 0x104) {
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, Sys.WindowActive, nullptr, 0);
        return;
    }
    if (Sys.WindowActive && !Sys.MessageHook) {
        Sys.HookDll = LoadLibraryA(Sys.HookDllPath);
        if (!Sys.HookDll) return;
        Sys.SetMSGHookDll = FindExport<SetMSGHookDllFunction>(Sys.HookDll, "SetMSGHookDll");
        // Without the export the DLL stays loaded and MessageHook stays null, so the next
        // activation tries again.
        if (Sys.SetMSGHookDll) Sys.MessageHook = Sys.SetMSGHookDll(Sys.MainWindow);
    } else if (!Sys.WindowActive && Sys.MessageHook) {
        UnhookWindowsHookEx(Sys.MessageHook);
        FreeLibrary(Sys.HookDll);
        Sys.HookDll = nullptr;
        Sys.MessageHook = nullptr;
    }
}

static void HandleActivation(HWND window, WPARAM wParam)
{
    Sys.WindowActive = LOWORD(wParam) != 0 ? 1 : 0;
    // While the window is being created, only the active flag is recorded: no restore, callback or
    // hook work runs.
    if (Sys.CreatingWindow == 1) return;
    if (Sys.WindowActive) {
        if (CharInput.ImeEnabled && CharInput.ImeOpen) CharInput.ImeRestoreStep = 1;
        // A full-screen window that is not minimized has lost its device.
        bool fullScreen = !Sys.WindowMode && Core.LibraryStarted && HIWORD(wParam) == 0;
        // HIWORD is the minimized flag of WM_ACTIVATE, so a minimized full-screen window restores
        // through the ordinary activation steps.
        RunRestoreSteps(fullScreen ? TriggerFullScreenActivation : TriggerActivation);
    } else {
        // After a display-mode change in full screen, when IsDirectDrawOutput reports 0, the
        // DirectDraw objects are released and the window is minimized.
        if (!Sys.WindowMode && GetDisplayModeChanged() == 1 && IsDirectDrawOutput() == 0) {
            MV_STEP(ReleaseDirectDrawObjects)();
            ShowWindow(window, SW_MINIMIZE);
        }
        if (!Sys.WindowMode && GetDisplayModeChanged() == 1 && GetDirectDrawObject()) {
            if (!HasGraphRestoreHandler() && !Core.UserWindow) {
                WriteLogText("復元関数が登録されていないため終了します\n");
                RequestClose();
                // Returning here skips the vibration update, the activate callback and the hook
                // update.
                return;
            }
            MV_SERVICE_STEP(SuspendAllMovies)();
        } else {
            MV_SERVICE_STEP(SuspendAllMovies)();
            MV_SERVICE_STEP(ReacquireInputDevices)();
        }
        HDC dc = GetDC(window);
        if (dc) {
            MV_STEP(RedrawInactiveWindow)(dc);
            ReleaseDC(window, dc);
        }
    }
    // Reached on both the active and inactive paths unless a close was requested above.
    MV_SERVICE_STEP(ApplyJoypadVibration)();
    if (Sys.ActivateCallback) Sys.ActivateCallback(Sys.WindowActive, Sys.ActivateCallbackParam);
    if (Sys.SystemKeysOff == 1) UpdateSystemKeysHook();
}

static void HandlePaint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc && Sys.WindowMode) {
        Sys.Painting = 1;
        // Only window mode paints; full screen just validates through BeginPaint and EndPaint. The
        // inactive picture is drawn unless AlwaysRun is set.
        if (!Sys.WindowActive && Sys.InactiveImage.Pixels && Sys.AlwaysRun == 0) {
            RedrawInactiveWindow(dc);
        } else if (Core.LibraryStarted == 0 && Sys.WindowRegion == nullptr) {
            HBRUSH brush = nullptr;
            if (Sys.BackgroundColorSet == 1)
                brush = CreateSolidBrush(RGB(Sys.BackgroundRed, Sys.BackgroundGreen, Sys.BackgroundBlue));
            FillRect(dc, &ps.rcPaint, brush ? brush : (HBRUSH)GetStockObject(BLACK_BRUSH));
            if (brush) DeleteObject(brush);
        } else if (GetCurrentDrawScreen() == DrawScreenBack) {
            int wait = GetVSyncWait();
            SetVSyncWait(0);
            CopyBackBufferToScreen();
            SetVSyncWait(wait);
        }
        Sys.Painting = 0;
    }
    EndPaint(window, &ps);
}

static void HandleDisplayChange(WPARAM wParam, LPARAM lParam)
{
    // Only window mode outside a switch checks the new desktop, and nothing happens when bits,
    // width and height all match.
    if (Sys.WindowMode && !Sys.ChangingWindowMode) {
        int bits = (int)wParam, width = LOWORD(lParam), height = HIWORD(lParam);
        int screenW, screenH, depth;
        GetScreenSizeAndDepth(&screenW, &screenH, &depth);
        if (bits != depth || width != screenW || height != screenH) {
            // The screen is restored only when there is a restore handler, the depth is not 24, no
            // other depth drops to 8 bits, and the desktop is at least the screen's size. For
            // example, 640 by 480 at 16 bits going to 1920 by 1080 at 32 restores, but going to 8
            // bits closes.
            if (HasGraphRestoreHandler() && bits != 24 && (bits == depth || bits != 8) && width >= screenW &&
                height >= screenH) {
                RunReleaseSteps(TriggerDisplayChange);
                RunRestoreSteps(TriggerDisplayChange);
            } else {
                WriteLogText("復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n");
                WriteLogText("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
                RequestClose();
                return;
            }
        }
    }
    // A switch skips the branch above, so this line always runs then and ends ChangeWindowMode's
    // wait.
    Sys.DisplayChangeSeen = 1;
}

static void HandleSizing(HWND window, WPARAM edge, RECT *proposed)
{
    int screenW, screenH;
    GetScreenSize(&screenW, &screenH);
    RECT wr, cr;
    GetWindowRect(window, &wr);
    GetClientRect(window, &cr);
    int frameW = (wr.right - wr.left) - (cr.right - cr.left);
    int frameH = (wr.bottom - wr.top) - (cr.bottom - cr.top);
    int clientW = (proposed->right - proposed->left) - frameW;
    int clientH = (proposed->bottom - proposed->top) - frameH;
    if (Sys.FreeSizeWindow == 0) {
        // Without free size, the dragged edge decides which side follows to keep the screen's
        // ratio, and on a corner the relatively larger side leads. Screen 640 by 480, corner drag
        // to 800 by 500: 500/480 < 800/640, so the height becomes 600 and WindowScale 1.25.
        bool widthLeads = (double)clientH / screenH < (double)clientW / screenW;
        auto heightFollows = [&] {
            clientH = clientW * screenH / screenW;
            proposed->bottom = proposed->top + frameH + clientH;
        };
        auto widthFollows = [&] {
            clientW = clientH * screenW / screenH;
            proposed->right = proposed->left + frameW + clientW;
        };
        switch (edge) {
        case WMSZ_LEFT:
        case WMSZ_RIGHT:
            heightFollows();
            break;
        case WMSZ_TOP:
        case WMSZ_BOTTOM:
            widthFollows();
            break;
        case WMSZ_TOPLEFT:
        case WMSZ_TOPRIGHT:
        case WMSZ_BOTTOMLEFT:
        case WMSZ_BOTTOMRIGHT:
            if (widthLeads) heightFollows();
            else widthFollows();
            break;
        }
        Sys.WindowScale = (double)clientW / screenW;
    } else {
        // Free size only caps the client at the screen times the scale, with a scale not above
        // zero read as 1.0; smaller sizes pass unchanged.
        double scale = Sys.WindowScale > 0.0 ? Sys.WindowScale : 1.0;
        int limitW = (int)(screenW * scale), limitH = (int)(screenH * scale);
        if (clientW > limitW) proposed->right = proposed->left + frameW + limitW;
        if (clientH > limitH) proposed->bottom = proposed->top + frameH + limitH;
    }
}

static void HandleCommand(WPARAM wParam)
{
    int id = LOWORD(wParam);
    // Toolbar buttons use ids from 0x500 up. A button found by its id is consumed even when its
    // type records no click, and an id with no button falls through to the menu.
    if (Sys.ToolbarInUse == 1 && id >= 0x500) {
        int i = FindToolbarButton(id - 0x500);
        if (i >= 0) {
            if (Sys.ToolbarButtons[i].Type == 0) Sys.ToolbarButtons[i].Clicked = 1;
            return;
        }
    }
    if (Sys.MenuInUse != 1) return;
    if (Sys.MenuCommandCallback) Sys.MenuCommandCallback(Sys.Menu, id);
    if (Sys.MenuNameCallback) {
        char name[128] = {};
        GetMenuItemNameById(id, name);
        Sys.MenuNameCallback(name, id);
    }
    // Each menu id is recorded once, and once 64 are held, further ids are dropped; the callbacks
    // above still run for them.
    if (Sys.SelectedMenuIdCount >= 64) return;
    for (int i = 0; i < Sys.SelectedMenuIdCount; i++)
        if (Sys.SelectedMenuIds[i] == id) return;
    Sys.SelectedMenuIds[Sys.SelectedMenuIdCount++] = id;
}

static void HandleDroppedFiles(HDROP drop)
{
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && Sys.DroppedFileCount < DroppedFileLimit; i++) {
        UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // The length excludes the terminating zero, so one byte is added for it.
        char *name = (char *)MV_ALLOC((int)length + 1);
        // A failed allocation ends the loop, names past the limit are dropped too, and the drop
        // handle is freed in every case.
        if (!name) break;
        Sys.DroppedFiles[Sys.DroppedFileCount] = name;
        DragQueryFileA(drop, i, name, length + 1);
        Sys.DroppedFileCount++;
    }
    DragFinish(drop);
}

static void HideCursorIfWanted()
{
    if (Sys.MouseShownState != 0) return;
    SetCursor(nullptr);
    // Each ShowCursor call lowers the display counter, so looping until it falls below zero hides
    // the cursor however often it was shown.
    while (ShowCursor(FALSE) >= 0) {
    }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT userResult = 0;
    bool user = Core.UserWindow != 0;
    // With the caller's own window, its procedure sees each message first, and its result is
    // returned wherever the switch below does not answer itself. The hook callback's return value
    // is ignored.
    if (user && Sys.UserWindowProc) userResult = CallWindowProcA(Sys.UserWindowProc, window, message, wParam, lParam);
    if (Sys.MessageHookCallback) Sys.MessageHookCallback(window, message, wParam, lParam);

    auto byDefault = [&]() -> LRESULT {
        if (user) return Sys.UserWindowProc ? userResult : DefWindowProcA(window, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    };

    switch (message) {
    case WM_CREATE:
        if (Sys.WindowRegion) SetWindowRgn(window, Sys.WindowRegion, FALSE);
        break;
    case WM_DESTROY:
        if (!user) {
            WriteLogText("ウインドウが破棄されようとしています\n");
            WriteLogText("ソフトを終了する準備が整いました\n");
            if (!Sys.NoQuitMessageOnDestroy) PostQuitMessage(0);
            Sys.QuitRequested = 1;
        }
        break;
    case WM_MOVE:
        if (Sys.WindowMode && !Sys.ChangingWindowMode) HandleWindowMove(lParam);
        break;
    case WM_SIZE:
        if (wParam == SIZE_MAXIMIZED) {
            // Maximizing becomes a mode-switch request only in window mode outside a switch and
            // outside creation; any other size refits the window to the screen.
            if (Sys.WindowModeToggleEnabled == 1 && !Sys.ChangingWindowMode && !Sys.CreatingWindow && Sys.WindowMode == 1)
                Sys.WindowModeToggleRequested = 1;
        } else {
            FitWindowToScreen();
        }
        if (Sys.ToolbarInUse == 1) SendMessageA(Sys.ToolbarWindow, WM_SIZE, wParam, lParam);
        break;
    case WM_ACTIVATE:
        HandleActivation(window, wParam);
        break;
    case WM_ACTIVATEAPP:
        if (wParam == 0) HandleActivation(window, 0);
        break;
    case WM_PAINT:
        HandlePaint(window);
        break;
    case WM_CLOSE:
        if (user) break;
        WriteLogText("ウインドウを閉じようとしています\n");
        // The window is destroyed when it is not kept on close or once the library's end has
        // begun, and a close while running is recorded as state 4. Returning 0 keeps
        // DefWindowProcA from destroying a kept window.
        if (Sys.KeepWindowOnClose == 0 || Sys.CloseState == 1) DestroyWindow(Sys.MainWindow);
        if (Sys.CloseState == 0) Sys.CloseState = 4;
        return 0;
    case WM_DISPLAYCHANGE:
        HandleDisplayChange(wParam, lParam);
        break;
    case WM_KEYDOWN:
        for (const auto &k : KeyCodeTable)
            if (k.Key == wParam) {
                PushInputChar(k.Code);  // a full ring drops it
                break;
            }
        break;
    case WM_CHAR:
        // A line feed becomes a carriage return; control codes other than 8, 9, 13, 16 and 27 are
        // dropped.
        if (wParam == 10) PushInputChar(13);
        else if (wParam == 8 || wParam == 9 || wParam == 13 || wParam == 16 || wParam == 27 || wParam >= 32)
            PushInputChar((int)wParam);
        break;
    case WM_SYSCHAR:
        // Alt+Enter asks for a mode switch when toggling is enabled, and the message is not passed
        // on.
        if ((wParam & 0xFF) == 13 && Sys.WindowModeToggleEnabled != 0) {
            Sys.WindowModeToggleRequested = 1;
            return 0;
        }
        break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return HandleImeMessage(window, message, wParam, lParam);
    case WM_COMMAND:
        HandleCommand(wParam);
        break;
    case WM_SYSCOMMAND:
        // When system keys are off, Alt alone no longer opens the menu. Screen-saver and
        // monitor-power requests are refused by answering without DefWindowProcA.
        if (wParam == SC_KEYMENU && Sys.SystemKeysOff == 1) return 0;
        if (wParam == SC_MONITORPOWER || wParam == SC_SCREENSAVE) return 1;
        break;
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        HideCursorIfWanted();
        break;
    case WM_MOUSEWHEEL:
        // Each message counts one notch, whatever the size of its delta.
        Sys.MouseWheelCount += (short)HIWORD(wParam) > 0 ? 1 : -1;
        break;
    case WM_SIZING:
        if (Sys.WindowMode && !user) HandleSizing(window, wParam, (RECT *)lParam);
        break;
    case WM_MOVING:
        if (!Sys.WindowMode) GetWindowRect(window, (RECT *)lParam);
        break;
    case WM_DROPFILES:
        HandleDroppedFiles((HDROP)wParam);
        break;
    case MM_MCINOTIFY:
        MV_SERVICE_STEP(UpdateMciMusic)();
        break;
    case WM_USER + 111:
        if (wParam == 1) WindowServices.SetInputHookFlag1();
        else WindowServices.ClearInputHookFlag1();
        break;
    case WM_USER + 112:
        if (wParam == 1) WindowServices.SetInputHookFlag2();
        else WindowServices.ClearInputHookFlag2();
        break;
    case WM_USER + 261:
        return WindowServices.DispatchSocketEvent(window, message, wParam, lParam);
    }
    return byDefault();
}

int SetInactiveWindowImage(const char *file, const void *memory, int memorySize)
{
    if (!file && !memory) return 0;
    GraphImage image = {};
    // The picture is read into a local first, taking it from memory when no file name is given.
    if (ReadGraphImageWithAlpha(file, memory, memorySize, file ? 0 : 1, nullptr, 0, 0, &image, nullptr, 0) < 0)
        return -1;
    ReleaseInactiveWindowImage();
    Sys.InactiveImage = image;
    Sys.InactiveImageGraph = ConvertGraphImageToGraph(&Sys.InactiveImage, nullptr, 1, 0, 0);
    return 0;
}

int ReleaseInactiveWindowImage()
{
    if (Sys.InactiveImage.Pixels) {
        DisposeGraphImage(&Sys.InactiveImage);
        if (GetGraphRecord(Sys.InactiveImageGraph)) DestroyGraph(Sys.InactiveImageGraph, 0);
    }
    Sys.InactiveImageGraph = -1;
    return 0;
}
