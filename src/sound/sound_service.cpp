// The music services. Nothing in the library creates music, so until music
// records exist the table is empty and each service finds nothing to do.
#include "sound/sound_service.h"
#include "sound/sound_state.h"

int ReleaseSingleShotHandle() { return 0; }
int UpdateMusicStates() { return IsSoundDeviceOpen() ? 0 : -1; }
int UpdateMciMusic() { return 0; }
int DeleteAllMusicHandles() { return IsSoundDeviceOpen() ? 0 : -1; }
int FinishSoundCaptureFile() { return -1; }
