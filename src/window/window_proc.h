// The main window's procedure: activation and display changes handed to the
// restore operations, characters into the character ring, sizing with the
// screen's aspect ratio, mode-switch requests, and notifications passed on to
// sound, input and network.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The most dropped file names held at once.
const int DroppedFileLimit = 1000;

// The picture shown while the window is inactive, read from the file or else
// from the memory block: 0 when it is held (or when both sources are null, and
// nothing is done), -1 when it cannot be read (the old picture stays).
int SetInactiveWindowImage(const char *file, const void *memory, int memorySize);
// Lets the picture and its graph go: library end. 0.
int ReleaseInactiveWindowImage();
