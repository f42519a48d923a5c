// The sound entries that start, end, the window procedure and the message step
// call, and the device's own clean-up steps.
#pragma once

int OpenSoundDevice();
int CloseSoundDevice();
int ReleaseSingleShotHandle();
int RefillStreamSounds();
int UpdateMusicStates();
int UpdateMciMusic();
int DeleteAllMusicHandles();
int FinishSoundCaptureFile();

#ifdef _WIN32
#include <windows.h>
// The DirectSoundEnumerateA callback of the device report: one log line per driver.
BOOL CALLBACK LogSoundDriver(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context);
#endif
