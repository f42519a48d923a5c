/*
 * Hookable forms of the three input platform calls: each calls its hook when one is set, otherwise
 * the plain platform call, and all hooks start null.
 */
#include "input/input_seam.h"
#include "core/clock.h"
#include <objbase.h>

HRESULT (*DirectInputCreateHook)(REFCLSID clsid, REFIID iid, void **out) = nullptr;
MMRESULT (*JoyGetDevCapsHook)(UINT id, JOYCAPSA *caps) = nullptr;
int (*InputClockHook)() = nullptr;

// *out is nulled before either path, so a hook that refuses without writing leaves it null.
HRESULT CreateDirectInputObject(REFCLSID clsid, REFIID iid, void **out)
{
    *out = nullptr;
    if (DirectInputCreateHook) return DirectInputCreateHook(clsid, iid, out);
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

MMRESULT GetJoystickCaps(UINT id, JOYCAPSA *caps)
{
    if (JoyGetDevCapsHook) return JoyGetDevCapsHook(id, caps);
    return joyGetDevCapsA(id, caps, sizeof *caps);
}

int ReadInputClock() { return InputClockHook ? InputClockHook() : GetMillisecondCount(); }
