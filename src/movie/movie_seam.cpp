#include "movie/movie_seam.h"
#include "core/clock.h"
#include "graphics/present.h"
#include "sound/sound_handle.h"

HRESULT (*MovieObjectFactoryHook)(REFCLSID clsid, DWORD context, REFIID iid, void **out);

HRESULT CreateMovieObject(REFCLSID clsid, DWORD context, REFIID iid, void **out)
{
    if (MovieObjectFactoryHook) return MovieObjectFactoryHook(clsid, context, iid, out);
    return CoCreateInstance(clsid, nullptr, context, iid, out);
}

static uint64_t Microseconds() { return GetMicrosecondCount(); }
static int Milliseconds() { return GetMillisecondCount(); }

const MovieClockCalls PlatformMovieClock = {Microseconds, Milliseconds, GetFlipCount, GetSoundHandlePlayTime};
MovieClockCalls MovieClock = PlatformMovieClock;
