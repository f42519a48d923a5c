// Host form of the sound code's platform calls for the native build: no message
// step (a wait ends at once), no sleep, and a steady millisecond clock.
#include "sound/sound_state.h"
#include <chrono>

static int NoMessageStep() { return -1; }
static void NoSleep(int) {}
static int SteadyMilliseconds()
{
    using namespace std::chrono;
    return (int)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SoundPlatformCalls SoundPlatform = {NoMessageStep, NoSleep, SteadyMilliseconds};
