// The movie code's platform seams for tests: the DirectShow objects come
// from one factory (CoCreateInstance without a hook), and the clocks, the
// flip count and a sound's play time are read through calls that tests may
// replace.
#pragma once
#include <windows.h>
#include <stdint.h>

extern HRESULT (*MovieObjectFactoryHook)(REFCLSID clsid, DWORD context, REFIID iid, void **out);
HRESULT CreateMovieObject(REFCLSID clsid, DWORD context, REFIID iid, void **out);

struct MovieClockCalls {
    uint64_t (*Microseconds)();     // GetMicrosecondCount
    int (*Milliseconds)();          // GetMillisecondCount
    uint64_t (*FlipCount)();        // GetFlipCount
    int (*SoundPlayTime)(int sound);  // GetSoundHandlePlayTime, milliseconds
};
extern MovieClockCalls MovieClock;
extern const MovieClockCalls PlatformMovieClock;
