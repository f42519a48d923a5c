/*
 * Binds the movie clock table to the platform's timer, flip-count and sound play-time entries.
 */
#include "movie/movie_seam.h"
#include "core/clock.h"
#include "graphics/present.h"
#include "sound/sound_handle.h"

static uint64_t Microseconds() { return GetMicrosecondCount(); }
static int Milliseconds() { return GetMillisecondCount(); }

const MovieClockCalls PlatformMovieClock = {Microseconds, Milliseconds, GetFlipCount, GetSoundHandlePlayTime};
// A writable copy, so tests can swap single entries and later copy PlatformMovieClock back.
MovieClockCalls MovieClock = PlatformMovieClock;
