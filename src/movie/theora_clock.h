// The clock of a Theora movie: which frame belongs to a moment, moving the
// player there as the movie plays, and the base time that lets the clock go
// on from the frame on screen. Pure computing over the movie record, so that
// the times of play, pause, suspend and resume are tested natively.
#pragma once
#include <stdint.h>

struct MovieRecord;

// The frame that t microseconds after the start of frame 0 belong to: 0
// before the start; past the last frame, wrapped when `loop` is set, else
// the last frame, at any frame rate and time.
int TheoraFrameAtTime(int64_t microseconds, double framesPerSecond, int totalFrames, int loop);
// The start time of a frame: the first whole microsecond (from the start of
// frame 0) that TheoraFrameAtTime gives this frame.
int64_t TheoraFrameStartTime(int frame, double framesPerSecond);

// A playing movie at `now` (microseconds of the clock) or, with a sound
// track, at the sound's play time: moves the player forward to the frame of
// that moment, and marks a movie that neither loops nor has sound Ended once
// it stands on its last frame.
void StepTheoraClock(MovieRecord *movie, uint64_t now, int soundMilliseconds);
// The base time of a movie that starts playing at `now`, so that the clock
// goes on from the player's current frame.
void StartTheoraClock(MovieRecord *movie, uint64_t now);
