/*
 * Serves the voice-buffer seam from memory: each IDirectSoundBuffer handle is really a
 * FakeVoiceBuffer pointer, cast back and forth by Of and Handle. Create and Duplicate raise
 * Device->Live and Release lowers it, so a count that returns to zero means every buffer was
 * released. The install points VoiceDevice at Calls and sets SoundSys to look like an open
 * DirectSound device. The fake must be installed before any call, since every function uses Device
 * unchecked.
 */
#include "fake_voice_device.h"
#include "dsound_rules.h"
#include "sound/sound_state.h"
#include "sound/voice_buffer.h"
#include <string.h>

namespace {

FakeVoiceDevice *Device;

FakeVoiceBuffer *Of(IDirectSoundBuffer *b) { return (FakeVoiceBuffer *)b; }
IDirectSoundBuffer *Handle(FakeVoiceBuffer *b) { return (IDirectSoundBuffer *)b; }

int Create(IDirectSound *, const VoiceBufferDesc *desc, IDirectSoundBuffer **out)
{
    *out = nullptr;
    // The size is recorded before the checks, so refused requests appear too.
    Device->AskedBytes.push_back((uint32_t)desc->Bytes);
    // A negative size, one above MaxBytes, or one DirectSound would refuse returns -1 with *out
    // left null, and counts as refused.
    if (desc->Bytes < 0 || (uint32_t)desc->Bytes > Device->MaxBytes ||
        DirectSoundRefusesBuffer((uint32_t)desc->Bytes, *desc->Format)) {
        Device->Refused++;
        return -1;
    }
    FakeVoiceBuffer *b = new FakeVoiceBuffer;
    b->Flags = desc->Flags;
    b->Format = *desc->Format;
    b->Data.assign((size_t)desc->Bytes, 0xEE);
    Device->Created++;
    Device->Live++;
    *out = Handle(b);
    return 0;
}

int Duplicate(IDirectSound *, IDirectSoundBuffer *source, IDirectSoundBuffer **out)
{
    // The vector copy gives the duplicate its own bytes. Duplicates raise Live but not Created.
    FakeVoiceBuffer *b = new FakeVoiceBuffer(*Of(source));
    b->Playing = b->Looping = false;
    b->Cursor = 0;
    Device->Live++;
    *out = Handle(b);
    return 0;
}

void Release(IDirectSoundBuffer *b)
{
    delete Of(b);
    Device->Live--;
}

int Play(IDirectSoundBuffer *b, int looping)
{
    Of(b)->Playing = true;
    Of(b)->Looping = looping != 0;
    return 0;
}

int Stop(IDirectSoundBuffer *b)
{
    Of(b)->Playing = false;
    return 0;
}

int GetStatus(IDirectSoundBuffer *b, uint32_t *status)
{
    *status = Of(b)->Playing ? 1 | (Of(b)->Looping ? 4 : 0) : 0;
    return 0;
}

// As DirectSound locks: a range past the end goes on at the start.
int Lock(IDirectSoundBuffer *b, int offset, int bytes, void **p1, int *s1, void **p2, int *s2)
{
    std::vector<uint8_t> &d = Of(b)->Data;
    int size = (int)d.size();
    // The start and the length must each fit, and their sum may wrap. With 100 bytes, offset 80
    // and length 50, the first part is 20 bytes at 80 and the second is 30 bytes at the start.
    if (offset < 0 || bytes < 0 || offset > size || bytes > size) return -1;
    int first = bytes < size - offset ? bytes : size - offset;
    *p1 = d.data() + offset;
    *s1 = first;
    *p2 = bytes > first ? d.data() : nullptr;
    *s2 = bytes - first;
    return 0;
}

// Writes went straight into Data through Lock, so there is nothing to copy back.
int Unlock(IDirectSoundBuffer *, void *, int, void *, int) { return 0; }
// The frequency, pan and volume setters record nothing, and GetVolume always reports 0.
int SetFrequency(IDirectSoundBuffer *, int) { return 0; }
int SetPan(IDirectSoundBuffer *, int) { return 0; }
int SetVolume(IDirectSoundBuffer *, int) { return 0; }

int GetVolume(IDirectSoundBuffer *, int *volume)
{
    *volume = 0;
    return 0;
}

int GetPosition(IDirectSoundBuffer *b, int *play, int *write)
{
    if (play) *play = Of(b)->Cursor;
    if (write) *write = Of(b)->Cursor;
    return 0;
}

int SetPosition(IDirectSoundBuffer *b, int offset)
{
    Of(b)->Cursor = offset;
    return 0;
}

// Aggregate initialization is positional, so this order must follow the fields of
// VoiceBufferDevice.
const VoiceBufferDevice Calls = {Create,       Duplicate, Release, Play,      Stop,        GetStatus,  Lock,
                                 Unlock,       SetFrequency, SetPan, SetVolume, GetVolume, GetPosition, SetPosition};

}  // namespace

void InstallFakeVoiceDevice(FakeVoiceDevice *device)
{
    static char marker;  // the device object: never called through
    Device = device;
    PrepareSoundTables();
    VoiceDevice = &Calls;
    SoundSys.EmulationMode = 0;
    SoundSys.DirectSound = (IDirectSound *)&marker;
    SoundSys.Create.StoreMode = 0;
    SoundSys.Create.OggBytesPerSample = 2;
}

void UninstallFakeVoiceDevice()
{
    SoundSys.DirectSound = nullptr;
    VoiceDevice = nullptr;
    Device = nullptr;
}
