// Every platform call of the input module that tests replace goes through one
// table: the creation of the DirectInput objects (a test hands out fake
// objects, devices and effects, or refuses), the multimedia joystick query and
// the millisecond clock of the vibration timers.
#pragma once
#include <windows.h>
#include <mmsystem.h>

struct InputCallTable {
    // CoCreateInstance of an in-process server: the DirectInput 7 or 8 object.
    HRESULT (*CreateObject)(REFCLSID clsid, REFIID iid, void **out);
    // joyGetDevCapsA with the record's own size.
    MMRESULT (*JoystickCaps)(UINT id, JOYCAPSA *caps);
    // GetMillisecondCount.
    int (*Milliseconds)();
};

extern const InputCallTable *InputCalls;
