// The Theora clock: the frame of a moment, and the start time that the base
// time is taken from. Both follow one rule in double, and the frame number is
// compared with the range before it becomes an int.
#include "movie/theora_clock.h"
#include "movie/movie.h"
#include "movie/theora_player.h"
#include <math.h>

// Frames since the start of frame 0: the one rule of the clock.
static double FramesAt(int64_t microseconds, double framesPerSecond)
{
    return (double)microseconds * framesPerSecond * 1e-6;
}

int TheoraFrameAtTime(int64_t microseconds, double framesPerSecond, int totalFrames, int loop)
{
    double frames = FramesAt(microseconds, framesPerSecond);
    if (!(frames >= 1)) return 0;  // a clock or sound that stands before the start
    frames = trunc(frames);
    if (frames < totalFrames) return (int)frames;
    return loop ? (int)fmod(frames, totalFrames) : totalFrames - 1;
}

int64_t TheoraFrameStartTime(int frame, double framesPerSecond)
{
    if (frame <= 0) return 0;
    double exact = frame * 1e6 / framesPerSecond;
    // Beyond 2^52 microseconds (142 years) a double no longer tells them apart.
    if (!(exact < 4503599627370496.0)) return (int64_t)4503599627370496.0;
    // The first whole microsecond that the rule gives this frame (or, for
    // frames shorter than a microsecond, a later one): the clock then goes on
    // from that frame, never from the one before.
    int64_t t = (int64_t)ceil(exact);
    while (FramesAt(t, framesPerSecond) < frame) t++;
    while (t > 0 && FramesAt(t - 1, framesPerSecond) >= frame) t--;
    return t;
}

void StepTheoraClock(MovieRecord *m, uint64_t now, int soundMilliseconds)
{
    TheoraContext *context = m->Context;
    TheoraMovieInfo info;
    GetTheoraMovieInfo(context, &info);
    int n = info.TotalFrames;
    int f;
    if (m->Sound != -1)
        f = TheoraFrameAtTime((int64_t)soundMilliseconds * 1000, info.FramesPerSecond, n, 0);
    else
        f = TheoraFrameAtTime((int64_t)(now - (uint64_t)m->BaseTime), info.FramesPerSecond, n, m->PlayType & 2);
    int c = GetTheoraCurrentFrame(context);
    // The player only moves forward, wrapping at the end.
    if (f != c) {
        AdvanceTheoraMovie(context, f > c ? f - c : n - c + f);
    } else if (f == n - 1 && !(m->PlayType & 2) && m->Sound == -1) {
        m->WasPlaying = 0;
        m->Stopped = 1;
    }
}

void StartTheoraClock(MovieRecord *m, uint64_t now)
{
    TheoraMovieInfo info;
    GetTheoraMovieInfo(m->Context, &info);
    m->BaseTime = (int64_t)now - TheoraFrameStartTime(GetTheoraCurrentFrame(m->Context), info.FramesPerSecond);
}
