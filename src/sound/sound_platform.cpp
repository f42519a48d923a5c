// The library's own message step, sleep and clock for the sound code.
#include "core/clock.h"
#include "sound/sound_state.h"
#include "window/message_step.h"
#include <windows.h>

static int PumpMessageStep() { return ProcessMessage(); }
static void SleepMilliseconds(int ms) { Sleep((DWORD)ms); }
static int MillisecondClock() { return GetMillisecondCount(); }

SoundPlatformCalls SoundPlatform = {PumpMessageStep, SleepMilliseconds, MillisecondClock};
