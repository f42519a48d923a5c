// The sound device's call tables over the real platform.
#include "sound/sound_calls.h"
#include "sound/sound_format.h"
#include "sound/voice_buffer.h"
#include <mmsystem.h>
#include <dsound.h>
#include <stddef.h>

// The computing code's copy of the wave format must be the system's record.
static_assert(sizeof(WaveFormat) == sizeof(WAVEFORMATEX), "WAVEFORMATEX size");
// Offsets are checked as well as the size, because WaveFormat pointers are cast to WAVEFORMATEX in
// Create and in the device code.
static_assert(offsetof(WaveFormat, Channels) == offsetof(WAVEFORMATEX, nChannels), "nChannels");
static_assert(offsetof(WaveFormat, SamplesPerSec) == offsetof(WAVEFORMATEX, nSamplesPerSec), "nSamplesPerSec");
static_assert(offsetof(WaveFormat, AvgBytesPerSec) == offsetof(WAVEFORMATEX, nAvgBytesPerSec), "nAvgBytesPerSec");
static_assert(offsetof(WaveFormat, BlockAlign) == offsetof(WAVEFORMATEX, nBlockAlign), "nBlockAlign");
static_assert(offsetof(WaveFormat, BitsPerSample) == offsetof(WAVEFORMATEX, wBitsPerSample), "wBitsPerSample");
static_assert(offsetof(WaveFormat, ExtraSize) == offsetof(WAVEFORMATEX, cbSize), "cbSize");
// The DirectX 7 record, with its 3D algorithm: 36 bytes in the 32-bit build,
// 40 in the 64-bit one (its flexible pointer).
static_assert(sizeof(DSBUFFERDESC) == (sizeof(void *) == 4 ? 36 : 40), "DSBUFFERDESC with guid3DAlgorithm");
// The range and minimum constants used by code without Windows types must equal dsound.h's, so
// that the checks agree with DirectSound.
static_assert(SoundRateMin == DSBFREQUENCY_MIN && SoundRateMax == DSBFREQUENCY_MAX, "DirectSound's rate range");
static_assert(SoundBufferMinBytes == DSBSIZE_MIN, "DirectSound's smallest buffer");

static HRESULT CreateObject(REFCLSID clsid, DWORD context, REFIID iid, void **out)
{
    // The outer unknown is null, so no aggregation is used.
    return CoCreateInstance(clsid, nullptr, context, iid, out);
}

static const SoundCallTable PlatformSoundCalls = {
    CreateObject,
    mciSendCommandA,
};

// The table in use unless SoundCalls is pointed elsewhere.
const SoundCallTable *SoundCalls = &PlatformSoundCalls;

namespace {

// Every HRESULT collapses to 0 or -1; success codes other than S_OK also give 0.
int Result(HRESULT hr) { return FAILED(hr) ? -1 : 0; }

int Create(IDirectSound *device, const VoiceBufferDesc *desc, IDirectSoundBuffer **out)
{
    // Zeroing the record leaves the reserved fields and the 3D algorithm GUID at zero.
    DSBUFFERDESC d = {};
    d.dwSize = sizeof d;
    d.dwFlags = desc->Flags;
    d.dwBufferBytes = (DWORD)desc->Bytes;
    // The cast relies on the layout asserts above.
    d.lpwfxFormat = (WAVEFORMATEX *)desc->Format;
    return Result(device->CreateSoundBuffer(&d, out, nullptr));
}

int Duplicate(IDirectSound *device, IDirectSoundBuffer *source, IDirectSoundBuffer **out)
{
    return Result(device->DuplicateSoundBuffer(source, out));
}

void Release(IDirectSoundBuffer *b) { b->Release(); }
// Any nonzero looping value plays with DSBPLAY_LOOPING; the reserved argument and the priority are
// 0.
int Play(IDirectSoundBuffer *b, int looping) { return Result(b->Play(0, 0, looping ? DSBPLAY_LOOPING : 0)); }
int Stop(IDirectSoundBuffer *b) { return Result(b->Stop()); }

int GetStatus(IDirectSoundBuffer *b, uint32_t *status)
{
    DWORD s = 0;
    HRESULT hr = b->GetStatus(&s);
    *status = s;
    return Result(hr);
}

int Lock(IDirectSoundBuffer *b, int offset, int bytes, void **p1, int *s1, void **p2, int *s2)
{
    DWORD n1 = 0, n2 = 0;
    *p1 = *p2 = nullptr;
    HRESULT hr = b->Lock((DWORD)offset, (DWORD)bytes, p1, &n1, p2, &n2, 0);
    *s1 = (int)n1;
    *s2 = (int)n2;
    return Result(hr);
}

int Unlock(IDirectSoundBuffer *b, void *p1, int s1, void *p2, int s2)
{
    return Result(b->Unlock(p1, (DWORD)s1, p2, (DWORD)s2));
}

int SetFrequency(IDirectSoundBuffer *b, int hz) { return Result(b->SetFrequency((DWORD)hz)); }
int SetPan(IDirectSoundBuffer *b, int pan) { return Result(b->SetPan(pan)); }
int SetVolume(IDirectSoundBuffer *b, int volume) { return Result(b->SetVolume(volume)); }

int GetVolume(IDirectSoundBuffer *b, int *volume)
{
    LONG v = 0;
    HRESULT hr = b->GetVolume(&v);
    // Unlike GetStatus, *volume is left untouched on failure.
    if (SUCCEEDED(hr)) *volume = (int)v;
    return Result(hr);
}

int GetPosition(IDirectSoundBuffer *b, int *play, int *write)
{
    DWORD p = 0, w = 0;
    // A null play or write pointer asks DirectSound for only the other position, and its output is
    // not written.
    HRESULT hr = b->GetCurrentPosition(play ? &p : nullptr, write ? &w : nullptr);
    if (play) *play = (int)p;
    if (write) *write = (int)w;
    return Result(hr);
}

int SetPosition(IDirectSoundBuffer *b, int offset) { return Result(b->SetCurrentPosition((DWORD)offset)); }

}  // namespace

// Positional initialisation: the order must match VoiceBufferDevice's member order.
const VoiceBufferDevice DirectSoundVoiceDevice = {Create, Duplicate, Release,   Play,         Stop,
                                                  GetStatus, Lock, Unlock,   SetFrequency, SetPan,
                                                  SetVolume, GetVolume, GetPosition, SetPosition};
