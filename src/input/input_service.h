// The input entries that start, end, the window procedure and the message step
// call. Until the input devices exist they are empty steps that answer as input
// that was never started does; the two input flags are kept already.
#pragma once

int InitInput();
int EndInput();
int ReacquireInputDevices();
int ApplyJoypadVibration();
int UpdateJoypadVibrationTimers();
int SetInputHookFlag1();
int ClearInputHookFlag1();
int SetInputHookFlag2();
int ClearInputHookFlag2();
// The two flags (nothing in the library reads them).
int GetInputHookFlag1();
int GetInputHookFlag2();
