/*
 * Stands in for DirectInput in tests. CreateFakeDirectInput hands out a version-7 or version-8
 * object, which creates fake devices, which create fake effects, and each one is kept in the
 * global Fake's object list. Calls made by the code under test are recorded in Fake under the
 * object's name, and Fail arms errors: Answer and the Create paths ask Failing before they
 * succeed. Release counts references down without deleting, so Refs and Live can report leaks and
 * over-releases after the code under test finishes. Reset empties the recorded state between
 * tests.
 */
#include "fake_dinput.h"
#include "core/log.h"
#include "window/message_step.h"
#include <stdio.h>
#include <string.h>

// The one shared instance that every fake object and helper here records into. Tests arm it and
// read it.
FakeDirectInput Fake;

// A positive times fails that many calls, after which the call succeeds again. Zero disarms the
// fault, and a negative value fails every call, because Failing only counts positive values down.
// Arming the same call again replaces the earlier entry.
void FakeDirectInput::Fail(const std::string &call, HRESULT hr, int times) { Faults[call] = {hr, times}; }

// Clears calls, objects, effects and faults and returns the counters to zero, so one test's state
// does not carry into the next.
void FakeDirectInput::Reset()
{
    Calls.clear();
    Controllers = 0;
    LogReleases = false;
    Objects.clear();
    Effects.clear();
    Faults.clear();
    EnumCallbacks = 0;
}

// Returns the count of the first object with that name, or -1 when none has it. Devices created
// twice under the same name report only the first.
LONG FakeDirectInput::Refs(const std::string &name) const
{
    for (const auto &o : Objects)
        if (o->Name == name) return o->Refs;
    return -1;
}

// Lists objects whose count is nonzero, including counts driven below zero by extra releases.
std::vector<std::string> FakeDirectInput::Live() const
{
    std::vector<std::string> out;
    for (const auto &o : Objects)
        if (o->Refs != 0) out.push_back(o->Name);
    return out;
}

// Counts entries that are exactly equal to call as whole strings.
int FakeDirectInput::Count(const std::string &call) const
{
    int n = 0;
    for (const std::string &c : Calls) n += c == call;
    return n;
}

// Gives the index of the first match at or after from, with a negative from read as 0, or -1 when
// there is none. Tests can chain calls to Find to check the order of calls.
int FakeDirectInput::Find(const std::string &call, int from) const
{
    for (size_t i = from < 0 ? 0 : (size_t)from; i < Calls.size(); i++)
        if (Calls[i] == call) return (int)i;
    return -1;
}

// No entry, or an entry counted down to zero, means the call succeeds. Otherwise the stored
// HRESULT is returned through hr, and a positive count drops by one. For example,
// Fail("pad1.Acquire", E_FAIL, 2) fails two calls, then lets the third succeed.
bool FakeDirectInput::Failing(const std::string &call, HRESULT *hr)
{
    auto it = Faults.find(call);
    if (it == Faults.end() || it->second.second == 0) return false;
    if (it->second.second > 0) it->second.second--;
    *hr = it->second.first;
    return true;
}

// Called when a count reaches zero. The release is recorded and, when LogReleases is set, also
// written to the log.
void FakeDirectInput::Released(FakeObject *object)
{
    Record(object->Name + ".Released");
    if (LogReleases) WriteLogText(("released " + object->Name + "\n").c_str());
}

namespace {

// Records "name.call" and answers the fault set for it, else DI_OK.
HRESULT Answer(FakeObject *o, const std::string &call, const std::string &argument = "")
{
    // The recorded text carries the argument, but the fault lookup uses "name.call" alone, so one
    // Fail entry covers every argument.
    Fake.Record(o->Name + "." + call + (argument.empty() ? "" : " " + argument));
    HRESULT hr;
    return Fake.Failing(o->Name + "." + call, &hr) ? hr : DI_OK;
}

// Hands the new object to Fake.Objects and returns it for setup.
template <class T> T *Keep(T *object)
{
    Fake.Objects.emplace_back(object);
    return object;
}

// Reference counting shared by every fake. Release never deletes; it only reports the drop to
// zero, so the object stays in Fake.Objects and its count can still be read. QueryInterface
// refuses every interface.
#define MV_FAKE_REFS                                                                 \
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++Refs; }              \
    ULONG STDMETHODCALLTYPE Release() override                                       \
    {                                                                                \
        LONG left = --Refs;                                                          \
        if (left == 0) Fake.Released(this);                                          \
        return (ULONG)left;                                                          \
    }                                                                                \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override            \
    {                                                                                \
        *out = nullptr;                                                              \
        return E_NOINTERFACE;                                                        \
    }

// Only Start and Stop are recorded. Every other method returns E_NOTIMPL.
struct FakeEffect : IDirectInputEffect, FakeObject {
    MV_FAKE_REFS
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEffectGuid(LPGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParameters(LPDIEFFECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetParameters(LPCDIEFFECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start(DWORD iterations, DWORD flags) override
    {
        // Records the iteration count and flags in decimal, as in "pad1.sine.Start 1 0".
        return Answer(this, "Start", std::to_string(iterations) + " " + std::to_string(flags));
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return Answer(this, "Stop"); }
    HRESULT STDMETHODCALLTYPE GetEffectStatus(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Download() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unload() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
};

// Names the target of a property header. DIPH_DEVICE gives "device", other non-offset modes give
// "how" and their number, and offset mode names X, Y, Z and RZ. DIPH_BYOFFSET with DIJOFS_X gives
// "X".
std::string AxisName(DWORD how, DWORD object)
{
    if (how == DIPH_DEVICE) return "device";
    if (how != DIPH_BYOFFSET) return "how" + std::to_string(how);
    switch (object) {
    case DIJOFS_X: return "X";
    case DIJOFS_Y: return "Y";
    case DIJOFS_Z: return "Z";
    case DIJOFS_RZ: return "RZ";
    }
    return "offset" + std::to_string(object);
}

// Matches by address against the library's global format structures, so a copy of a standard
// format reports "other".
std::string FormatName(LPCDIDATAFORMAT format)
{
    if (format == &c_dfDIJoystick) return "joystick";
    if (format == &c_dfDIKeyboard) return "keyboard";
    if (format == &c_dfDIMouse2) return "mouse2";
    return "other";
}

struct FakeDevice : IDirectInputDevice8A, FakeObject {
    int Pad = 0;  // controller number, 0 for the mouse and the keyboard
    // The last handle accepted by a successful SetEventNotification. Null after turning
    // notifications off.
    HANDLE Event = nullptr;

    MV_FAKE_REFS
    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        // Property identifiers are compared by address, never by reading the GUID behind the
        // reference.
        uintptr_t id = (uintptr_t)&property;
        std::string axis = AxisName(header->dwHow, header->dwObj);
        // A range is recognised only when the header size matches DIPROPRANGE, and is recorded as
        // "Range.X -1000 1000" or similar.
        if (id == (uintptr_t)&DIPROP_RANGE && header->dwSize == sizeof(DIPROPRANGE)) {
            const DIPROPRANGE *r = (const DIPROPRANGE *)header;
            return Answer(this, "Range." + axis, std::to_string(r->lMin) + " " + std::to_string(r->lMax));
        }
        const DIPROPDWORD *d = (const DIPROPDWORD *)header;
        // Any other property must have exactly DWORD-property sizes, or it is recorded as
        // BadProperty. The cast above is only read after this check.
        if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHeaderSize != sizeof(DIPROPHEADER))
            return Answer(this, "BadProperty");
        if (id == (uintptr_t)&DIPROP_DEADZONE) return Answer(this, "DeadZone." + axis, std::to_string(d->dwData));
        if (id == (uintptr_t)&DIPROP_BUFFERSIZE) return Answer(this, "BufferSize." + axis, std::to_string(d->dwData));
        return Answer(this, "OtherProperty");
    }
    HRESULT STDMETHODCALLTYPE Acquire() override { return Answer(this, "Acquire"); }
    HRESULT STDMETHODCALLTYPE Unacquire() override { return Answer(this, "Unacquire"); }
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD, LPVOID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override
    {
        return Answer(this, "SetDataFormat", FormatName(format));
    }
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE event) override
    {
        HRESULT hr = Answer(this, "SetEventNotification", event ? "set" : "off");
        // A failed call keeps the previous event.
        if (SUCCEEDED(hr)) Event = event;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override
    {
        // Flags are recorded in decimal, with " other" added when the window is not the main
        // window.
        return Answer(this, "SetCooperativeLevel", std::to_string(flags) + (window == GetMainWindow() ? "" : " other"));
    }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA info) override
    {
        HRESULT hr = Answer(this, "GetDeviceInfo", std::to_string(info->dwSize));
        // The size is recorded first. Names are filled only when the size matches the ANSI
        // device-instance struct; any other size still returns the answer unfilled.
        if (FAILED(hr) || info->dwSize != sizeof(DIDEVICEINSTANCEA)) return hr;
        snprintf(info->tszInstanceName, sizeof info->tszInstanceName, "Fake pad %d", Pad);
        snprintf(info->tszProductName, sizeof info->tszProductName, "Fake vibrating pad %d", Pad);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID kind, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT *out,
                                           LPUNKNOWN) override
    {
        *out = nullptr;
        // The effect kind is recorded as sine, constant or other, and a fault on
        // "name.CreateEffect.sine" stops creation before anything is stored.
        const char *which = kind == GUID_Sine ? "sine" : kind == GUID_ConstantForce ? "constant" : "other";
        HRESULT hr = Answer(this, std::string("CreateEffect.") + which);
        if (FAILED(hr)) return hr;
        EffectRecord r = {};
        // The copied DIEFFECT still points into the caller's memory, so axes and directions (cAxes
        // each), the envelope and the type-specific bytes are copied separately to outlive the
        // call.
        r.Effect = *effect;
        r.Axes.assign(effect->rgdwAxes, effect->rgdwAxes + effect->cAxes);
        r.Direction.assign(effect->rglDirection, effect->rglDirection + effect->cAxes);
        r.HasEnvelope = effect->lpEnvelope != nullptr;
        if (r.HasEnvelope) r.Envelope = *effect->lpEnvelope;
        const unsigned char *p = (const unsigned char *)effect->lpvTypeSpecificParams;
        r.TypeSpecific.assign(p, p + effect->cbTypeSpecificParams);
        FakeEffect *e = Keep(new FakeEffect);
        // Effects are named after the device and kind, as in "pad1.sine". A second effect of the
        // same kind on the same device replaces the stored record.
        e->Name = Name + "." + which;
        Fake.Effects[e->Name] = r;
        *out = e;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Poll() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};

// Each controller number gets its own GUID by adding it to the first field. All other fields are
// fixed.
GUID ControllerGuid(int pad)
{
    GUID g = {0x7E570000u + (unsigned)pad, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    return g;
}

// The device behind a GUID, made unless "name.Create" fails.
HRESULT MakeDevice(REFGUID guid, FakeDevice **out)
{
    *out = nullptr;
    std::string name;
    int pad = 0;
    // Mouse and keyboard map to fixed names. Controllers match only numbers 1 to Fake.Controllers,
    // so any GUID beyond that count is unregistered.
    if (guid == GUID_SysMouse) name = "mouse";
    else if (guid == GUID_SysKeyboard) name = "keyboard";
    else
        for (int i = 1; i <= Fake.Controllers; i++)
            if (guid == ControllerGuid(i)) pad = i;
    if (pad) name = "pad" + std::to_string(pad);
    // An unknown GUID fails without recording anything.
    if (name.empty()) return DIERR_DEVICENOTREG;
    Fake.Record(name + ".Create");
    HRESULT hr;
    // The creation is recorded before the fault check, so a failed creation still shows up in the
    // calls.
    if (Fake.Failing(name + ".Create", &hr)) return hr;
    FakeDevice *d = Keep(new FakeDevice);
    d->Name = name;
    d->Pad = pad;
    *out = d;
    return DI_OK;
}

// What both versions of the object do alike.
template <class Interface> struct FakeDirectInputObject : Interface, FakeObject {
    MV_FAKE_REFS
    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                                          DWORD flags) override
    {
        // The device-type argument is only recorded. Enumeration is skipped when the call is armed
        // to fail.
        HRESULT hr = Answer(this, "EnumDevices", std::to_string(type) + " " + std::to_string(flags));
        if (FAILED(hr)) return hr;
        // Every controller is offered as a gamepad in order. EnumCallbacks counts each callback
        // call, including the one that returns DIENUM_STOP, and the result is DI_OK either way.
        for (int i = 1; i <= Fake.Controllers; i++) {
            DIDEVICEINSTANCEA instance = {};
            instance.dwSize = sizeof instance;
            instance.guidInstance = ControllerGuid(i);
            instance.dwDevType = DI8DEVTYPE_GAMEPAD;
            snprintf(instance.tszInstanceName, sizeof instance.tszInstanceName, "Fake pad %d", i);
            Fake.EnumCallbacks++;
            if (callback(&instance, context) == DIENUM_STOP) break;
        }
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE module, DWORD version) override
    {
        char v[16];
        snprintf(v, sizeof v, "0x%x", (unsigned)version);
        // The version is recorded in hex, as in "0x800", with " other" added when the module is
        // not the executable's own handle.
        return Answer(this, "Initialize", std::string(v) + (module == GetModuleHandleA(nullptr) ? "" : " other"));
    }
    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
};

struct FakeDirectInput7 : FakeDirectInputObject<IDirectInput7A> {
    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID, LPDIRECTINPUTDEVICEA *, LPUNKNOWN) override
    {
        return Answer(this, "CreateDevice.v1");  // the library asks for version-7 devices only
    }
    HRESULT STDMETHODCALLTYPE CreateDeviceEx(REFGUID guid, REFIID iid, LPVOID *out, LPUNKNOWN) override
    {
        *out = nullptr;
        // Any other interface is only recorded under its own call name.
        if (iid != IID_IDirectInputDevice7A) return Answer(this, "CreateDeviceEx.wrong-interface");
        FakeDevice *d;
        // On failure d is null, and the cast passes null out.
        HRESULT hr = MakeDevice(guid, &d);
        *out = static_cast<IDirectInputDevice7A *>(d);
        return hr;
    }
};

struct FakeDirectInput8 : FakeDirectInputObject<IDirectInput8A> {
    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A *out, LPUNKNOWN) override
    {
        FakeDevice *d;
        HRESULT hr = MakeDevice(guid, &d);
        *out = d;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                                     DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD,
                                               LPVOID) override
    {
        return E_NOTIMPL;
    }
};

}  // namespace

HRESULT CreateFakeDirectInput(REFCLSID clsid, REFIID iid, void **out)
{
    *out = nullptr;
    // Only these two pairings of class and interface are served. Anything else returns
    // E_NOINTERFACE without being recorded.
    const bool seven = clsid == CLSID_DirectInput && iid == IID_IDirectInput7A;
    const bool eight = clsid == CLSID_DirectInput8 && iid == IID_IDirectInput8A;
    if (!seven && !eight) return E_NOINTERFACE;
    std::string name = seven ? "DI7" : "DI8";
    Fake.Record(name + ".Create");
    HRESULT hr;
    // An armed "DI7.Create" or "DI8.Create" fails after the creation is recorded and before any
    // object is made.
    if (Fake.Failing(name + ".Create", &hr)) return hr;
    if (seven) {
        FakeDirectInput7 *o = Keep(new FakeDirectInput7);
        o->Name = name;
        *out = static_cast<IDirectInput7A *>(o);
    } else {
        FakeDirectInput8 *o = Keep(new FakeDirectInput8);
        o->Name = name;
        *out = static_cast<IDirectInput8A *>(o);
    }
    return S_OK;
}
