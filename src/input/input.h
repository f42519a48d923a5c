// The input module's operations: start and end (called by library start and
// end, and end by the graphics restore), the joypads, the end of a joypad's
// vibration, and what keeps the devices in step with the window (called by the
// window procedure and the message step).
#pragma once
#include <windows.h>

struct DIDEVICEINSTANCEA;

// 0 started or started already; 1 when the keyboard's event could not be set
// up. A mouse or keyboard device that cannot be made ends the process.
int InitInput();
int EndInput();
// 0, or -1 without a DirectInput object.
int SetupJoypads();
int ReleaseJoypads();
// The enumeration's callback: 1 go on, 0 stop.
BOOL CALLBACK AddJoypadDevice(const DIDEVICEINSTANCEA *instance, void *context);
// Pad number 1 to 8 (bit 0x1000 ignored); starts input when it is not started.
int EndJoypadVibration(int padNumber);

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
