// The real table of what code below the window reads of it (core/window_view.h).
#include "core/window_view.h"
#include "window/menu_cursor.h"
#include "window/message_step.h"
#include "window/restore_steps.h"
#include "window/screen_log.h"
#include "window/system_state.h"
#include "window/window_mode.h"

// Reads the flag from the shared Sys state at every call, so a change made after the table is
// built is seen by the next caller.
static int IsGraphicsOff() { return Sys.NoGraphics; }

// Writes all three outputs without a null check, so callers must pass three valid pointers; they
// get the values in red, green, blue order.
static void GetBackgroundColor(int *red, int *green, int *blue)
{
    *red = Sys.BackgroundRed;
    *green = Sys.BackgroundGreen;
    *blue = Sys.BackgroundBlue;
}

static void KeepDrawClipRect(int x1, int y1, int x2, int y2)
{
    // The values keep the order they were passed in, x1, y1, x2, y2 at indexes 0 to 3, so readers
    // of the copy must use that order.
    Sys.DrawClipRectCopy[0] = x1;
    Sys.DrawClipRectCopy[1] = y1;
    Sys.DrawClipRectCopy[2] = x2;
    Sys.DrawClipRectCopy[3] = y2;
}

// The entries are filled by position, so they must follow the field order of WindowViewCalls one
// for one; two swapped entries of the same type would still compile and call the wrong function.
WindowViewCalls WindowView = {
    GetMainWindow,
    IsWindowMode,
    IsWindowActive,
    IsWindowRegionSet,
    IsMenuInUse,
    GetClientRectOnScreen,
    GetDesktopMode,
    GetWindowScale,
    CanWaitVSync,
    ApplyWindowStyle,

    ProcessMessage,
    WaitWhileInactive,

    IsGraphicsOff,
    GetBackgroundColor,
    KeepDrawClipRect,

    IsScreenLogVisible,
    DrawScreenLog,

    RunReleaseSteps,
    RunRestoreSteps,
};
