// The input module's call table over the real platform.
#include "input/input_calls.h"
#include "core/clock.h"
#include <objbase.h>

// Only in-process servers are asked for; the HRESULT and *out come back unchanged.
static HRESULT CreateObject(REFCLSID clsid, REFIID iid, void **out)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

// The size argument comes from the record's own type.
static MMRESULT JoystickCaps(UINT id, JOYCAPSA *caps) { return joyGetDevCapsA(id, caps, sizeof *caps); }
static int Milliseconds() { return GetMillisecondCount(); }

// These entries are fixed; a test changes the calls by pointing InputCalls at another table.
static const InputCallTable PlatformInputCalls = {
    CreateObject,
    JoystickCaps,
    Milliseconds,
};

const InputCallTable *InputCalls = &PlatformInputCalls;
