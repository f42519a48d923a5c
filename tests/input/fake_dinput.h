// Fake DirectInput for the input tests, handed out through the input module's
// call table: version-7 and version-8 objects, the system mouse and keyboard,
// any number of attached controllers, and their effects. Every object records
// its calls, can be told to fail any of them, and counts its references; the
// objects live until the next Reset, so that a test can read the counts after
// the library let go of them.
#pragma once
#include "call_table_override.h"
#include "input/input_calls.h"
#include "input/input_state.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

// What an effect was created with, copied out of the records it was given.
struct EffectRecord {
    DIEFFECT Effect;
    std::vector<DWORD> Axes;
    std::vector<LONG> Direction;
    bool HasEnvelope;
    DIENVELOPE Envelope;
    std::vector<unsigned char> TypeSpecific;
};

struct FakeObject {
    std::string Name;  // "DI7", "DI8", "mouse", "keyboard", "pad1".., "pad1.sine", "pad1.constant"
    LONG Refs = 1;
    virtual ~FakeObject() = default;
};

struct FakeDirectInput {
    // Calls as "name.Call" or "name.Call argument", in order.
    std::vector<std::string> Calls;
    // Attached controllers, "pad1" to "padN".
    int Controllers = 0;
    // Log a line through the library's log whenever an object is let go of.
    bool LogReleases = false;
    // Objects made so far, by name.
    std::vector<std::unique_ptr<FakeObject>> Objects;
    std::map<std::string, EffectRecord> Effects;  // by effect name
    int EnumCallbacks = 0;

    // Fails "name.Call" (the names of Calls; a device's creation is
    // "name.Create") with hr, `times` times (-1: always).
    void Fail(const std::string &call, HRESULT hr = E_FAIL, int times = -1);
    void Reset();
    // The references still held on the named object (-1: never made).
    LONG Refs(const std::string &name) const;
    // Names of objects that are still referenced.
    std::vector<std::string> Live() const;
    int Count(const std::string &call) const;
    bool Called(const std::string &call) const { return Count(call) > 0; }
    // Index of the first call equal to `call` at or after `from` (-1: none).
    int Find(const std::string &call, int from = 0) const;

    // Internal to the fakes.
    bool Failing(const std::string &call, HRESULT *hr);
    void Record(const std::string &call) { Calls.push_back(call); }
    void Released(FakeObject *object);
    std::map<std::string, std::pair<HRESULT, int>> Faults;
};

extern FakeDirectInput Fake;

// The factory that hands out the fakes (the CreateObject slot of the input calls).
HRESULT CreateFakeDirectInput(REFCLSID clsid, REFIID iid, void **out);

// A copy of the input call table in place while it lives, for a test to replace slots of.
using InputCallsInPlace = CallTableOverride<InputCallTable, InputCalls>;
