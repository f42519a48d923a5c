/*
 * Switches the main window between window mode and full screen, and sizes and places it in each.
 * ChangeWindowMode stores the flag, reapplies the styles through ApplyWindowStyle and asks
 * ApplyScreenModeHook for the display mode. It then pumps messages until the window procedure sets
 * DisplayChangeSeen or the wait runs out. ApplyWindowStyle, FitWindowToScreen and HandleWindowMove
 * keep Sys.ClientRectOnScreen current for drawing.
 */
#include "window/window_mode.h"
#include "core/clock.h"
#include "core/core_state.h"
#include "core/log.h"
#include "graphics/display.h"
#include "window/menu_cursor.h"
#include "window/message_step.h"
#include "window/system_state.h"

// Indexed by Sys.WindowStyle, 0 to 6; each row holds the window-mode style and extended style,
// then the full-screen pair.
const WindowStyleEntry WindowStyleTable[7] = {
    {0x80CA0000, 0x300, 0x80000000, 0x8},
    {0x80080000, 0x300, 0x80000000, 0x8},
    {0x80080000, 0, 0x80000000, 0x8},
    {0x80CA0000, 0x80, 0x80000000, 0x8},
    {0x80080000, 0x80, 0x80000000, 0x8},
    {0x80C80000, 0x100, 0, 0},
    {0x80CA0000, 0, 0, 0},
};

static int ApplyScreenModeDefault(int width, int height, int depth, int force, int refresh, int *displayChanged)
{
    return ApplyScreenMode(width, height, depth, force, refresh, displayChanged);
}
int (*ApplyScreenModeHook)(int, int, int, int, int, int *) = ApplyScreenModeDefault;

DWORD CurrentWindowModeStyle()
{
    DWORD style = WindowStyleTable[Sys.WindowStyle].WindowStyle;
    // The maximize box is what lets WM_SIZE with SIZE_MAXIMIZED request a mode switch.
    if (Sys.WindowModeToggleEnabled == 1) style |= WS_MAXIMIZEBOX;
    if (Sys.WindowVisibleStyle == 1) style |= WS_VISIBLE;
    if (Sys.SizableWindow == 1) style |= WS_THICKFRAME;
    return style;
}

DWORD CurrentWindowModeExStyle()
{
    DWORD ex = WindowStyleTable[Sys.WindowStyle].WindowExStyle;
    if (Sys.HiddenWindow == 1) ex |= WS_EX_TRANSPARENT;
    return ex;
}

double GetWindowScale()
{
    // A value not above zero, NaN included, is written back as 1.0; full screen always reads 1.0.
    if (!(Sys.WindowScale > 0.0)) Sys.WindowScale = 1.0;
    return Sys.WindowMode ? Sys.WindowScale : 1.0;
}

int CanWaitVSync() { return 1; }

int StoreWindowModeFlag(int mode)
{
    Sys.WindowMode = mode;
    if (mode) {
        WriteLogText("ウインドウモードフラグが立てられました\n");
        // The menu is attached in window mode and detached in full screen, and only when one is in
        // use and the window exists.
        if (Sys.MenuInUse == 1 && Sys.MainWindow) SetMenu(Sys.MainWindow, Sys.Menu);
    } else {
        WriteLogText("ウインドウモードフラグが倒されました\n");
        if (Sys.MenuInUse == 1 && Sys.MainWindow) SetMenu(Sys.MainWindow, nullptr);
    }
    return 0;
}

int ChangeWindowMode(int mode)
{
    WriteLogText("ChangeWindowMode実行 \n");
    if (mode == Sys.WindowMode) return 0;
    Sys.WindowVisibleStyle = 1;
    StoreWindowModeFlag(mode);
    // Without a main window, or with the caller's own window, only the flag and the menu change.
    if (!Sys.MainWindow || Core.UserWindow) return 0;
    // ChangingWindowMode keeps WM_MOVE, the maximize request and the display-change check from
    // reacting to the switch's passing states. Clearing DisplayChangeSeen means only this switch's
    // message can end the wait.
    Sys.ChangingWindowMode = 1;
    Sys.DisplayChangeSeen = 0;
    ApplyWindowStyle();
    int displayChanged = 0;
    int result = ApplyScreenModeHook(-1, -1, -1, 1, -1, &displayChanged);
    // Wait for the display-change message only when a display mode really
    // changed, and not forever: a lost message must not hold the lock for good.
    if (result != -1 && displayChanged) {
        // The wait ends when ProcessMessage returns nonzero, when the procedure sets
        // DisplayChangeSeen, or when DisplayChangeWaitMs has passed.
        int start = GetMillisecondCount();
        while (ProcessMessage() == 0 && !Sys.DisplayChangeSeen &&
               (unsigned)(GetMillisecondCount() - start) < (unsigned)DisplayChangeWaitMs) {
        }
    }
    Sys.ChangingWindowMode = 0;
    return result;
}

static void MoveWindowTo(int x, int y, int width, int height)
{
    // A set window position replaces only x and y; the size passed in is kept.
    if (Sys.WindowPositionSet == 1) {
        x = Sys.WindowX;
        y = Sys.WindowY;
    }
    // The styles were just replaced: let the frame be measured again. Leaving
    // full screen takes the window out of the topmost band, which a style word
    // alone cannot do.
    SetWindowPos(Sys.MainWindow, HWND_NOTOPMOST, x, y, width, height, SWP_FRAMECHANGED);
}

void ReadClientRectOnScreen()
{
    RECT c;
    GetClientRect(Sys.MainWindow, &c);
    POINT tl = {c.left, c.top}, br = {c.right, c.bottom};
    ClientToScreen(Sys.MainWindow, &tl);
    ClientToScreen(Sys.MainWindow, &br);
    Sys.ClientRectOnScreen = {tl.x, tl.y, br.x, br.y};
}

int ApplyWindowStyle()
{
    if (!Sys.MainWindow || Core.UserWindow) return 0;
    int width, height;
    GetScreenSize(&width, &height);
    if (Sys.WindowMode) {
        WriteLogText("ウインドウスタイルをウインドウモード用に変更します... ");
        DWORD style = CurrentWindowModeStyle(), ex = CurrentWindowModeExStyle();
        SetWindowLongA(Sys.MainWindow, GWL_EXSTYLE, (LONG)ex);
        SetWindowLongA(Sys.MainWindow, GWL_STYLE, (LONG)style);
        double scale = GetWindowScale();
        // For a 640 by 480 screen at scale 1.5 with a 28-pixel toolbar, the client asked for is
        // 960 by 748.
        RECT r = {0, 0, (int)(width * scale), (int)(height * scale) + GetToolbarHeight()};
        AdjustWindowRectEx(&r, style, FALSE, ex);
        int w = r.right - r.left, h = r.bottom - r.top;
        int x = (Sys.DesktopWidth - w) / 2, y = (Sys.DesktopHeight - h) / 2;
        MoveWindowTo(x, y, w, h);
        ReadClientRectOnScreen();
        // Centering a 1039-pixel-high window on a 720-pixel desktop gives y = -159, which hides
        // the client's top. The window then moves by the client's offset so the client starts at
        // 0,0.
        if (Sys.ClientRectOnScreen.left < 0 || Sys.ClientRectOnScreen.top < 0) {
            // Put the client's top-left corner on the screen's origin.
            int dx = -Sys.ClientRectOnScreen.left, dy = -Sys.ClientRectOnScreen.top;
            RECT wr;
            GetWindowRect(Sys.MainWindow, &wr);
            OffsetRect(&Sys.ClientRectOnScreen, dx, dy);
            MoveWindowTo(wr.left + dx, wr.top + dy, wr.right - wr.left, wr.bottom - wr.top);
        }
        ShowMouseCursor(1);
        WriteLogText("完了\n");
    } else {
        WriteLogText("ウインドウスタイルをフルスクリーンモード用に変更します... ");
        // Full screen uses the table's full-screen pair without the window-mode additions,
        // covering the screen from 0,0 in the topmost band.
        SetWindowLongA(Sys.MainWindow, GWL_EXSTYLE, (LONG)WindowStyleTable[Sys.WindowStyle].FullScreenExStyle);
        SetWindowLongA(Sys.MainWindow, GWL_STYLE, (LONG)WindowStyleTable[Sys.WindowStyle].FullScreenStyle);
        Sys.ClientRectOnScreen = {0, 0, width, height};
        ShowWindow(Sys.MainWindow, SW_SHOW);
        UpdateWindow(Sys.MainWindow);
        SetWindowPos(Sys.MainWindow, HWND_TOPMOST, 0, 0, width, height, SWP_NOREDRAW | SWP_FRAMECHANGED);
        ShowMouseCursor(0);
        WriteLogText("完了\n");
    }
    SetActiveWindow(Sys.MainWindow);
    PostMessageA(Sys.MainWindow, WM_SETCURSOR, (WPARAM)Sys.MainWindow, 0);
    return 0;
}

int SelectWindowStyle(int index)
{
    // An index out of range returns -1 and leaves the style unchanged; in full screen the new
    // index waits for the next ApplyWindowStyle.
    if (index < 0 || index > 6) return -1;
    Sys.WindowStyle = index;
    if (Sys.WindowMode) ApplyWindowStyle();
    if (Sys.MainWindow) UpdateWindow(Sys.MainWindow);
    return 0;
}

int FitWindowToScreen()
{
    if (Core.UserWindow) return 0;
    int width, height;
    GetScreenSize(&width, &height);
    double scale = GetWindowScale();
    int wantW = (int)(width * scale), wantH = (int)(height * scale);
    RECT wr, cr;
    GetWindowRect(Sys.MainWindow, &wr);
    if (!GetClientRect(Sys.MainWindow, &cr)) return 0;
    int clientW = cr.right - cr.left, clientH = cr.bottom - cr.top;
    int frameW = (wr.right - wr.left) - clientW, frameH = (wr.bottom - wr.top) - clientH;
    int newW = wantW, newH = wantH;
    // Free size only shrinks: a 640 by 480 screen at scale 1 with a 500 by 600 client gives a 500
    // by 480 client. The top-left corner stays put either way.
    if (Sys.FreeSizeWindow == 1) {
        newW = clientW < wantW ? clientW : wantW;
        newH = clientH < wantH ? clientH : wantH;
    }
    MoveWindow(Sys.MainWindow, wr.left, wr.top, frameW + newW, frameH + newH + GetToolbarHeight(), TRUE);
    // The first fit in window mode with the visible style off turns that style on and reapplies
    // every style.
    if (Sys.WindowMode && Sys.WindowVisibleStyle == 0) {
        Sys.WindowVisibleStyle = 1;
        ApplyWindowStyle();
    }
    return 0;
}

int HandleWindowMove(LPARAM lParam)
{
    if (Core.UserWindow) return 0;
    RECT c;
    if (!GetClientRect(Sys.MainWindow, &c)) return 0;
    // WM_MOVE packs the client's top-left corner as signed 16-bit values; the casts keep positions
    // left of or above the primary monitor negative.
    int left = (short)LOWORD(lParam), top = (short)HIWORD(lParam);
    Sys.ClientRectOnScreen = {left, top, left + c.right - c.left, top + c.bottom - c.top};
    // Only drawing straight to the front screen needs the new offset; the mask is off during the
    // call and restored afterwards.
    if (GetCurrentDrawScreen() == DrawScreenFront) {
        int masked = GetMaskEnabled();
        SetMaskEnabled(0);
        if (!GetUseTemporaryPrimary()) SetDrawOffsetRect(&Sys.ClientRectOnScreen);
        SetMaskEnabled(masked);
    }
    SetDrawClipRect(Sys.DrawClipRectCopy[0], Sys.DrawClipRectCopy[1], Sys.DrawClipRectCopy[2], Sys.DrawClipRectCopy[3]);
    return 0;
}
