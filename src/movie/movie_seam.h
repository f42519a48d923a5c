// The movie code's clocks, the flip count and a sound's play time are read
// through calls that tests may replace.
#pragma once
#include <stdint.h>

struct MovieClockCalls {
    uint64_t (*Microseconds)();     // GetMicrosecondCount
    int (*Milliseconds)();          // GetMillisecondCount
    uint64_t (*FlipCount)();        // GetFlipCount
    int (*SoundPlayTime)(int sound);  // GetSoundHandlePlayTime, milliseconds
};
extern MovieClockCalls MovieClock;
extern const MovieClockCalls PlatformMovieClock;
