// What the input start and the joypads share: device creation through whichever
// DirectInput object runs, and the DWORD device properties.
#pragma once
#include "input/input_state.h"

// Version 8: CreateDevice; version 7: CreateDeviceEx for the version-7 device.
// *out is null on failure.
HRESULT CreateInputDevice(REFGUID guid, IDirectInputDevice7A **out);
// A DWORD property addressed by `how` (DIPH_DEVICE, DIPH_BYOFFSET) and `object`.
HRESULT SetDwordProperty(IDirectInputDevice7A *device, REFGUID property, DWORD how, DWORD object, DWORD value);
// Ends a pad's vibration without the wait for an active window.
int StopJoypadVibration(int padNumber);
