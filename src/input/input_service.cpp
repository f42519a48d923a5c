/*
 * Each input entry is a step that does nothing and returns 0; only the two flags hold state, in
 * file-static ints.
 */
#include "input/input_service.h"

// Both start at zero, and each getter returns the current 0 or 1.
static int InputHookFlag1, InputHookFlag2;

int InitInput() { return 0; }
int EndInput() { return 0; }
int ReacquireInputDevices() { return 0; }
int ApplyJoypadVibration() { return 0; }
int UpdateJoypadVibrationTimers() { return 0; }

int SetInputHookFlag1()
{
    InputHookFlag1 = 1;
    return 0;
}

int ClearInputHookFlag1()
{
    InputHookFlag1 = 0;
    return 0;
}

int SetInputHookFlag2()
{
    InputHookFlag2 = 1;
    return 0;
}

int ClearInputHookFlag2()
{
    InputHookFlag2 = 0;
    return 0;
}

int GetInputHookFlag1() { return InputHookFlag1; }
int GetInputHookFlag2() { return InputHookFlag2; }
