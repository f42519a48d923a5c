#include "sound/sound_service.h"

int OpenSoundDevice() { return -1; }  // no device opened; start runs on without sound
int CloseSoundDevice() { return -1; }
int ReleaseSingleShotHandle() { return 0; }
int RefillStreamSounds() { return -1; }
int UpdateMusicStates() { return -1; }
int UpdateMciMusic() { return 0; }
