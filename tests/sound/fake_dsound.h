// A recording fake of DirectSound for tests under Wine: the device and its
// buffers live in memory, the play cursor moves only when the test moves it
// (SetCurrentPosition), and any step can be made to fail. Secondary buffers
// that DirectSound would refuse are refused (dsound_rules.h). Installed through the
// sound calls' object factory, so the library's own DirectSound code runs over it.
#pragma once
#include "call_table_override.h"
#include "sound/sound_calls.h"
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <memory>
#include <vector>

struct FakeBufferState {
    DWORD Flags = 0;
    DWORD Bytes = 0;
    WAVEFORMATEX Format = {};
    std::shared_ptr<std::vector<BYTE>> Data;  // shared by duplicates
    DWORD Cursor = 0;
    bool Playing = false;
    bool Looping = false;
    LONG Volume = 0, Pan = 0;
    DWORD Frequency = 0;
    bool Released = false;
    bool Duplicate = false;
};

struct FakeSoundDevice {
    // What the device reports and refuses.
    DWORD CapsFlags = DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT | DSCAPS_PRIMARYMONO | DSCAPS_PRIMARY8BIT |
                      DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
    DWORD MaxRate = 48000, MinRate = 100;
    bool FailCreateObject = false, FailInitialize = false, FailCooperativeLevel = false, FailPrimary = false;
    bool FailSetFormat = false, FailSilentBuffer = false, FailSilentLock = false;
    std::vector<DWORD> RefusedFlags;    // secondary buffers asked with these flags are refused
    int DuplicatesAllowed = -1;          // -1: no limit
    bool FailStatus = false;

    // What the library did.
    WAVEFORMATEX PrimaryFormat = {};
    bool SetFormatCalled = false;
    DWORD CooperativeLevel = 0;
    std::vector<std::shared_ptr<FakeBufferState>> Buffers;  // secondary buffers in creation order
    std::shared_ptr<FakeBufferState> Silent;
    int LiveObjects = 0;                                     // device and buffers not yet released
};

// The fake that the factory hands out, until UninstallFakeSound. The install
// puts a copy of the sound calls in place with the fake's factory in it; the
// uninstall puts back the table that was in place.
extern FakeSoundDevice *FakeSound;
void InstallFakeSound(FakeSoundDevice *device);
void UninstallFakeSound();

// A copy of the sound call table in place while it lives, for a test to replace slots of.
using SoundCallsInPlace = CallTableOverride<SoundCallTable, SoundCalls>;
