// The Theora clock: the frame of a moment, and the start time that the base
// time is taken from.
#include "movie/theora_clock.h"
#include "core/routines.h"
#include "movie/movie_service.h"
#include "movie/theora_player.h"

int TheoraFrameAtTime(int64_t microseconds, double framesPerSecond, int totalFrames, int loop)
{
    int f = TruncDoubleToInt((double)microseconds * framesPerSecond * 1e-6);
    if (f < 0) f = 0;  // a clock or sound that stands before the start
    if (f >= totalFrames) f = loop ? f % totalFrames : totalFrames - 1;
    return f;
}

int64_t TheoraFrameStartTime(int frame, double framesPerSecond)
{
    return (int64_t)(1000000.0 / framesPerSecond * frame);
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
