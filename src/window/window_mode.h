// Window mode and full screen: the style table, the switch between the modes,
// the size and position of the window in each, and the window scale.
#pragma once
#include <windows.h>

struct WindowStyleEntry {
    DWORD WindowStyle, WindowExStyle, FullScreenStyle, FullScreenExStyle;
};
extern const WindowStyleEntry WindowStyleTable[7];

// The window-mode styles of the current WindowStyle with their additions.
DWORD CurrentWindowModeStyle();
DWORD CurrentWindowModeExStyle();

int ChangeWindowMode(int mode);
int StoreWindowModeFlag(int mode);
int ApplyWindowStyle();
int SelectWindowStyle(int index);
int FitWindowToScreen();
int HandleWindowMove(LPARAM lParam);
double GetWindowScale();
int CanWaitVSync();

// The display-mode change that a switch asks for (a seam for tests).
extern int (*ApplyScreenModeHook)(int width, int height, int depth, int force, int refresh, int *displayChanged);
// The longest wait of a switch for the display-change message.
const int DisplayChangeWaitMs = 3000;

// Stores the main window's client area in screen coordinates in ClientRectOnScreen.
void ReadClientRectOnScreen();
