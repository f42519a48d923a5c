// Morva's start and end, in their fixed orders (the end order is not the
// reverse of the start order), and the COM start and end. Start installs the
// end on a fatal error (core/fatal_error.h).
#pragma once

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
