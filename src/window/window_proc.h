// The main window's procedure: activation and display changes handed to the
// restore operations, characters into the character ring, sizing with the
// screen's aspect ratio, mode-switch requests, and notifications passed on to
// sound, input and network.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The most dropped file names held at once.
const int DroppedFileLimit = 1000;
