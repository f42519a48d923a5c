// InputState: the input module's one state block. DirectInput 7, else 8, else
// the multimedia joysticks; the system mouse and keyboard; up to 8 joypads, each
// with a constant-force and a sine effect; the table that maps keys to the
// buttons of the pads; and the two flags that the window's private messages set.
#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <stdint.h>

const int MaxJoypads = 8;
const int KeyTableEntries = 32;

// The DirectInput object field holds this while the multimedia joysticks serve.
#define MultimediaJoystickMark ((IUnknown *)(intptr_t)-1)

struct JoypadRecord {
    // The device's common interface: the version-8 device of DirectInput 8
    // begins with the same calls, in the same order.
    IDirectInputDevice7A *Device;
    IDirectInputEffect *ConstantEffect;  // null when it could not be made
    IDirectInputEffect *SineEffect;      // null when it could not be made
    HANDLE Event;                        // manual reset, signalled by the device
    DIJOYSTATE State;                    // 80 bytes, zeroed when the pad is added
    int HasZAndR;                        // multimedia mode: both a Z and an R axis
    int VibrationRequested;
    int VibrationPower;                  // 0 to 10000
    int VibrationDuration;               // milliseconds; below 0: endless
    int VibrationElapsed;
    int LastTimerTime;                   // millisecond count of the last timer update
    int ConstantPlaying;                 // what was last asked of the effect
    int SinePlaying;
    char InstanceName[260];
    char ProductName[260];
    double Factor;                       // 0.25; nothing reads it
};

// Two key codes (-1 for none) and two ints that nothing reads.
struct KeyPadEntry {
    int Key1, Key2;
    int Unused1, Unused2;
};

struct InputState {
    int NoDirectInput;      // survives every clear: later starts skip DirectInput
    int DirectInput8;       // the object is the version-8 one
    IUnknown *DirectInput;  // IDirectInput7A or IDirectInput8A, the mark, or null
    IDirectInputDevice7A *Mouse;
    IDirectInputDevice7A *Keyboard;
    HANDLE KeyboardEvent;
    int SetupTime;          // millisecond count after the mouse and after the keyboard
    KeyPadEntry KeyTable[MaxJoypads][KeyTableEntries];
    int PadCount;
    JoypadRecord Pads[MaxJoypads];
    int HookFlag1, HookFlag2;
};

extern InputState Input;

// A DirectInput object exists (not the multimedia mark).
inline bool DirectInputRuns()
{
    return Input.DirectInput != nullptr && Input.DirectInput != MultimediaJoystickMark;
}

// Every entry -1, -1; pad 1's first fourteen entries get their keys.
void FillDefaultKeyTable();
