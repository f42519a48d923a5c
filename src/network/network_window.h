// Windows Sockets and the hidden window "WinSockProc" that receives the socket
// notifications: the module's start and end, and the window's procedure.
#pragma once
#include <windows.h>

// Starts Windows Sockets 1.1 and makes the network window, a child of the
// given window or of the library's main window; 0, or -1 after a failure that
// leaves nothing started.
int InitNetWork(HWND parent);
LRESULT CALLBACK WinSockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A seam for tests: a start step fails when this returns non-zero for its
// call's name ("RegisterClassA", "CreateWindowExA").
extern int (*NetWorkStartFailureHook)(const char *call);
