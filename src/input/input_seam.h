// The platform calls of the input module that tests replace: the creation of
// the DirectInput objects (a test hands out fake objects, devices and effects,
// or refuses), the multimedia joystick query and the millisecond clock of the
// vibration timers. Without a hook each is the plain call.
#pragma once
#include <windows.h>
#include <mmsystem.h>

extern HRESULT (*DirectInputCreateHook)(REFCLSID clsid, REFIID iid, void **out);
extern MMRESULT (*JoyGetDevCapsHook)(UINT id, JOYCAPSA *caps);
extern int (*InputClockHook)();

HRESULT CreateDirectInputObject(REFCLSID clsid, REFIID iid, void **out);
MMRESULT GetJoystickCaps(UINT id, JOYCAPSA *caps);
int ReadInputClock();
