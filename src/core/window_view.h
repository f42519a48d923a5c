// What code below the window reads of it: the main window and its mode, the
// message step and the wait of the drawing operations while the window is
// inactive, the settings of the display kept with the window's, the on-screen
// log's drawing and the release and restore sequence. The window holds the
// real table (window/window_view.cpp), so that code below it includes nothing
// of it.
#pragma once
#include "core/restore_step.h"
#include <windows.h>

struct WindowViewCalls {
    // The main window, its mode and its place on the desktop.
    HWND (*GetMainWindow)();
    int (*IsWindowMode)();
    int (*IsWindowActive)();
    int (*IsWindowRegionSet)();
    int (*IsMenuInUse)();
    int (*GetClientRectOnScreen)(RECT *rect);
    // Any pointer may be null.
    int (*GetDesktopMode)(int *width, int *height, int *colorBits);
    double (*GetWindowScale)();
    int (*CanWaitVSync)();
    int (*ApplyWindowStyle)();

    // The message step, and the drawing operations' wait while the window is inactive.
    int (*ProcessMessage)();
    void (*WaitWhileInactive)();

    // The display's settings kept with the window's: the run without graphics,
    // the background colour, and the last clip rectangle asked for, which the
    // window applies again when it moves.
    int (*IsGraphicsOff)();
    void (*GetBackgroundColor)(int *red, int *green, int *blue);
    void (*KeepDrawClipRect)(int x1, int y1, int x2, int y2);

    // The on-screen log, drawn into each presented frame while it is visible.
    int (*IsScreenLogVisible)();
    int (*DrawScreenLog)();

    // The release and restore sequence: null, or the row whose failure ended the run.
    const RestoreStep *(*RunReleaseSteps)(int trigger);
    const RestoreStep *(*RunRestoreSteps)(int trigger);
};
extern WindowViewCalls WindowView;
