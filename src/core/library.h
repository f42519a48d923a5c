// Morva's start and end, in their fixed orders (the end order is not the
// reverse of the start order), the COM start and end, and the end on a fatal
// error.
#pragma once

// Logs the text, ends the library and the process with exit code -1. Code that
// only computes calls it too: the host build has a form of its own.
int ExitWithError(const char *text);
int ExitWithErrorFormat(const char *format, ...);

#ifdef _WIN32
#include <windows.h>

int InitLibrary();
int EndLibrary();
int InitCom();
int EndCom();
void ForceForegroundWindow(HWND window, int topmost);

// A seam for tests: a start step that can fail fails when this returns non-zero
// for its name ("InitCom", "InitSystem", "InitHttp", "InitInput", "StartGraphics").
extern int (*StartStepFailureHook)(const char *step);
#endif
