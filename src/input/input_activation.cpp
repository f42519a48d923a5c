// What keeps the devices in step with the main window: the pads re-acquired with
// the cooperative level that suits its activity, the effects started and stopped
// to match each pad's request (all stopped while the window is inactive), the
// vibration timers, and the two flags of the window's private messages.
#include "input/input.h"
#include "input/input_devices.h"
#include "input/input_calls.h"
#include "window/message_step.h"
#include <stdint.h>

int ReacquireInputDevices()
{
    if (!DirectInputRuns()) return 0;
    DWORD level = IsWindowActive() ? DISCL_EXCLUSIVE | DISCL_FOREGROUND : DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    for (int i = 0; i < Input.PadCount; i++) {
        IDirectInputDevice7A *device = Input.Pads[i].Device;
        if (!device) continue;
        device->Unacquire();
        device->SetCooperativeLevel(GetMainWindow(), level);
        device->Acquire();
    }
    if (Input.Keyboard) {
        Input.Keyboard->Unacquire();
        Input.Keyboard->Acquire();
    }
    return 0;
}

// Starts (one iteration) or stops the effect when what is wanted changed.
static void SetEffectPlaying(IDirectInputEffect *effect, int *playing, int wanted)
{
    if (*playing != wanted) {
        if (wanted) effect->Start(1, 0);
        else effect->Stop();
    }
    *playing = wanted;
}

int ApplyJoypadVibration()
{
    if (!DirectInputRuns()) return 0;
    bool active = IsWindowActive() != 0;
    for (int i = 0; i < Input.PadCount; i++) {
        JoypadRecord &pad = Input.Pads[i];
        if (!pad.Device) continue;
        if (active) {
            // The power only decides whether the sine joins the constant force.
            if (pad.ConstantEffect) SetEffectPlaying(pad.ConstantEffect, &pad.ConstantPlaying, pad.VibrationRequested);
            if (pad.SineEffect)
                SetEffectPlaying(pad.SineEffect, &pad.SinePlaying,
                                 pad.VibrationRequested == 1 && pad.VibrationPower > 5000);
        } else {
            // The requests stay: the first apply after re-activation restarts them.
            if (pad.ConstantPlaying && pad.ConstantEffect) pad.ConstantEffect->Stop();
            if (pad.SinePlaying && pad.SineEffect) pad.SineEffect->Stop();
            pad.ConstantPlaying = pad.SinePlaying = 0;
        }
    }
    return 0;
}

int UpdateJoypadVibrationTimers()
{
    if (!DirectInputRuns()) return 0;
    int now = InputCalls->Milliseconds();
    for (int i = 0; i < Input.PadCount; i++) {
        JoypadRecord &pad = Input.Pads[i];
        if (!pad.VibrationRequested || !pad.Device || pad.VibrationDuration < 0 || pad.LastTimerTime == now)
            continue;
        // A clock that went back (or wrapped) adds nothing this time.
        if (pad.LastTimerTime > now) pad.LastTimerTime = now;
        int64_t elapsed = (int64_t)pad.VibrationElapsed + ((int64_t)now - pad.LastTimerTime);
        pad.VibrationElapsed = elapsed > INT32_MAX ? INT32_MAX : (int)elapsed;
        pad.LastTimerTime = now;
        // Ended without the wait for an active window: this runs inside the
        // message step, which that wait would run again.
        if (pad.VibrationElapsed >= pad.VibrationDuration) StopJoypadVibration(i + 1);
    }
    return ApplyJoypadVibration();
}

int SetInputHookFlag1()
{
    Input.HookFlag1 = 1;
    return 0;
}

int ClearInputHookFlag1()
{
    Input.HookFlag1 = 0;
    return 0;
}

int SetInputHookFlag2()
{
    Input.HookFlag2 = 1;
    return 0;
}

int ClearInputHookFlag2()
{
    Input.HookFlag2 = 0;
    return 0;
}

int GetInputHookFlag1() { return Input.HookFlag1; }
int GetInputHookFlag2() { return Input.HookFlag2; }
