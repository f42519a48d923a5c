/*
 * Checks the pad, fills its vibration record with the power clamped, and applies it; returns -1
 * when DirectInput is not running or the pad is absent.
 */
#include "vibration_entry.h"
#include "input/input.h"
#include "input/input_calls.h"
#include "input/input_state.h"

int StartJoypadVibration(int padNumber, int power, int durationMs)
{
    // Bit 0x1000 is dropped; pad 1 is index 0.
    int index = (padNumber & ~0x1000) - 1;
    if (!DirectInputRuns() || index < 0 || index >= Input.PadCount) return -1;
    JoypadRecord &pad = Input.Pads[index];
    if (!pad.Device) return -1;
    pad.VibrationRequested = 1;
    pad.VibrationPower = power < 0 ? 0 : power > 10000 ? 10000 : power;
    pad.VibrationDuration = durationMs;
    pad.VibrationElapsed = 0;
    pad.LastTimerTime = InputCalls->Milliseconds();
    return ApplyJoypadVibration();
}
