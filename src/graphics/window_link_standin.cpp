// Stand-ins for the window side's entries that the display calls, until the
// window side is part of the library: just enough for a window that a program
// made itself and entered in SystemState (MainWindow, WindowMode, WindowActive,
// ClientRectOnScreen).
#include "graphics/screen_state.h"
#include "graphics/window_link.h"
#include "window/system_state.h"

int ProcessMessage()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) Sys.QuitRequested = 1;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (Sys.QuitRequested || (Sys.MainWindow && !IsWindow(Sys.MainWindow))) return -1;
    return 0;
}

void WaitWhileInactive()
{
    if (GetCurrentThreadId() != Sys.MainThreadId && Sys.MainThreadId != 0) return;
    while (!Sys.WindowActive && Sys.MainWindow && IsWindow(Sys.MainWindow)) {
        if (ProcessMessage() != 0) return;
        Sleep(1);
    }
}

int GetClientRectOnScreen(RECT *rect)
{
    *rect = Sys.ClientRectOnScreen;
    return 0;
}

HWND GetMainWindow() { return Sys.MainWindow; }
int IsWindowMode() { return Sys.WindowMode; }

int GetDesktopMode(int *width, int *height, int *colorBits)
{
    if (width) *width = GetSystemMetrics(SM_CXSCREEN);
    if (height) *height = GetSystemMetrics(SM_CYSCREEN);
    if (colorBits) {
        HDC dc = GetDC(nullptr);
        *colorBits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(nullptr, dc);
    }
    return 0;
}

int IsWindowActive() { return Sys.WindowActive; }
int IsWindowRegionSet() { return Sys.WindowRegion != nullptr; }

// Full screen: a borderless window over the screen; a window: the client
// area's place on the desktop is read again.
int ApplyWindowStyle()
{
    HWND w = Sys.MainWindow;
    if (!w) return 0;
    int width, height;
    GetScreenSize(&width, &height);
    if (!Sys.WindowMode) {
        SetWindowLongA(w, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(w, HWND_TOP, 0, 0, width, height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    }
    RECT r;
    GetClientRect(w, &r);
    POINT p = {0, 0};
    ClientToScreen(w, &p);
    SetRect(&Sys.ClientRectOnScreen, p.x, p.y, p.x + r.right, p.y + r.bottom);
    return 0;
}

double GetWindowScale() { return Sys.WindowScale > 0 ? Sys.WindowScale : 1.0; }
int CanWaitVSync() { return 1; }
int IsMenuInUse() { return Sys.MenuInUse; }

int InitScreenLog() { return GetDirectDrawObject() && Sys.MainWindow ? 0 : -1; }
int IsScreenLogVisible() { return 0; }
int DrawScreenLog() { return 0; }

int EndInput() { return 0; }
int ReopenDirectShowMovies() { return 0; }
