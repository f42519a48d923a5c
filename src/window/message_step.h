// The message step ProcessMessage, the message thread that runs it every 17 ms
// under the library lock, the inactive wait of the drawing operations, and the
// accessors through which other subsystems read the window's state.
#pragma once
#include <windows.h>

struct SystemReport;

int ProcessMessage();
void WaitWhileInactive();
int RedrawInactiveWindow(HDC dc);
DWORD WINAPI MessageThreadProc(LPVOID);

int IsQuitRequested();
int GetClientRectOnScreen(RECT *rect);
HWND GetMainWindow();
int IsWindowMode();
int GetDesktopMode(int *width, int *height, int *colorBits);
int IsWindowActive();
int IsMouseShown();
int IsMmxUsed();
int IsWindowClosing();
int IsWindowRegionSet();
int GetCharsetMode();
SystemReport *GetSystemReport();

// 1 once when this step's message pass has just found the thread's queue empty
// and nothing has pumped since (the mark is then cleared): the network pump
// that follows has nothing to look for.
int TakeEmptiedQueueMark();

// The message thread's sleep after each step.
const int MessageThreadSleepMs = 17;

// Seams for tests: called at the start of every message pass, and after the
// per-call services of every step (with the calling thread's id).
extern void (*MessagePassHook)();
extern void (*MessageServicesHook)(DWORD threadId);
