// The device form of the voice buffers for the native build: a fake set in
// the voice-buffer seam, buffers in memory, that refuses what DirectSound
// refuses (dsound_rules.h) and counts what it made, refused and released. The
// library's own buffer creation, filling and release run over it.
#pragma once
#include "sound/sound_format.h"
#include <stdint.h>
#include <vector>

struct FakeVoiceBuffer {
    uint32_t Flags = 0;
    WaveFormat Format = {};
    std::vector<uint8_t> Data;
    bool Playing = false, Looping = false;
    int Cursor = 0;
};

struct FakeVoiceDevice {
    uint32_t MaxBytes = 0x0FFFFFFF;  // a larger buffer is refused as out of memory
    int Created = 0, Refused = 0, Live = 0;
    std::vector<uint32_t> AskedBytes;  // every creation asked for, refused or not
};

// Sets the fake in the seam and marks the device open in DirectSound form
// (emulation off); the uninstall puts the seam and the state back.
void InstallFakeVoiceDevice(FakeVoiceDevice *device);
void UninstallFakeVoiceDevice();
