// What the display reads of the main window, the message step, window mode,
// menus and the on-screen log. These entries belong to the window side; the
// declarations repeat theirs exactly.
#pragma once
#include <windows.h>

int ProcessMessage();
void WaitWhileInactive();
int GetClientRectOnScreen(RECT *rect);
HWND GetMainWindow();
int IsWindowMode();
int GetDesktopMode(int *width, int *height, int *colorBits);
int IsWindowActive();
int IsWindowRegionSet();
int ApplyWindowStyle();
double GetWindowScale();
int CanWaitVSync();
int IsMenuInUse();

// The on-screen log.
int InitScreenLog();
int IsScreenLogVisible();
int DrawScreenLog();

// Input devices and movies, which a device restore ends and reopens.
int EndInput();
int ReopenDirectShowMovies();
