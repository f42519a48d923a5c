// The sound entries that start, end, the window procedure and the message step
// call. Until the sound device exists they are empty steps that answer as a
// library without an open device does.
#pragma once

int OpenSoundDevice();
int CloseSoundDevice();
int ReleaseSingleShotHandle();
int RefillStreamSounds();
int UpdateMusicStates();
int UpdateMciMusic();
