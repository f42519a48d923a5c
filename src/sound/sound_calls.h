// The sound device's platform calls go through one table, so that tests can
// hand the library recording fakes of its COM objects with their own caps and
// failures, or record its MCI commands.
#pragma once
#include <windows.h>
#include <mmsystem.h>

struct SoundCallTable {
    // CoCreateInstance: DirectSound, the DirectMusic object, loader and performance.
    HRESULT (*CreateObject)(REFCLSID clsid, DWORD context, REFIID iid, void **out);
    // mciSendCommandA: the MIDI music of the DirectSound mode.
    MCIERROR(WINAPI *MciSendCommand)(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
};

extern const SoundCallTable *SoundCalls;

// The buffer operations of the DirectSound form over IDirectSoundBuffer: the
// voice buffers are built natively too, so they keep a table of their own
// without Windows types.
struct VoiceBufferDevice;
extern const VoiceBufferDevice DirectSoundVoiceDevice;
