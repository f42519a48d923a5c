// The COM objects of the sound device (DirectSound, the DirectMusic loader,
// performance and object) are made through one factory, so that tests can hand
// the library recording fakes with their own caps and failures. Without a hook
// it is CoCreateInstance.
#pragma once
#include <windows.h>
#include <mmsystem.h>

extern HRESULT (*SoundObjectFactoryHook)(REFCLSID clsid, DWORD context, REFIID iid, void **out);
HRESULT CreateSoundObject(REFCLSID clsid, DWORD context, REFIID iid, void **out);

// The buffer operations of the DirectSound form over IDirectSoundBuffer.
struct VoiceBufferDevice;
extern const VoiceBufferDevice DirectSoundVoiceDevice;
