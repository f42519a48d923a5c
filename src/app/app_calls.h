// The launcher's platform call that tests replace goes through a table: the
// joystick reading of the mode chooser (there may be no joystick to move).
#pragma once
#include <windows.h>
#include <mmsystem.h>

struct AppCallTable {
    // joyGetPosEx.
    MMRESULT(WINAPI *JoyGetPosEx)(UINT id, JOYINFOEX *info);
};

extern const AppCallTable *AppCalls;
