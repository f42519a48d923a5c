// The window side of start and end: InitSystem clears the system state (keeping
// the settings), tests the clocks, refuses a second instance, makes the main
// window and starts the message thread; EndSystem closes the window through the
// normal close path and waits for the thread.
#pragma once
#include <windows.h>

int InitSystem();
int EndSystem();

// Puts back the screen-saver setting found at start, when one is held. Called
// by EndSystem, by a failed start and by ExitWithError.
void RestoreScreenSaver();
// Ends the timer period that InitSystem began, when one is held.
void EndSystemTimerPeriod();

// Planes times bits per pixel of the desktop.
int ReadDesktopColorBits();

// The class name start uses: WindowClassName, else the title, else "M552604V".
void ChooseWindowClassName();
// A top-level window of the class exists (another instance runs).
bool IsAnotherInstanceRunning();
