// The clock of Theora movies without a sound track over real players, the
// clock stepping in whole microseconds: the frame on screen is kept by a
// pause and the play that follows (suspend and resume take the same road),
// and by a seek before play, at every frame rate; a movie that does not loop
// ends also when its frame numbers pass the range of an int.
#include "movie/theora_clock.h"
#include "movie/movie.h"
#include "movie_test_support.h"
#include <math.h>

namespace {

struct TheoraClockTest : TheoraTest {};

// A player without a sound track in a movie record, played, paused and
// refreshed as the movie handles do it.
struct ClockedMovie {
    OpenedMovie Player;
    MovieRecord Record{};
    ClockedMovie(const MovieBytes &bytes, int playType) : Player(bytes)
    {
        Record.Theora = 1;
        Record.Context = Player.Context;
        Record.Sound = -1;
        Record.PlayType = playType;
        Record.Stopped = 1;
    }
    void Play(uint64_t now)
    {
        StartTheoraClock(&Record, now);
        Record.Stopped = 0;
        Record.WasPlaying = 1;
    }
    // The pause shows the frame of its moment first.
    void Pause(uint64_t now)
    {
        Refresh(now);
        Record.Stopped = 1;
    }
    int Refresh(uint64_t now)
    {
        if (!Record.Stopped) StepTheoraClock(&Record, now, 0);
        return GetTheoraCurrentFrame(Player.Context);
    }
    // The number on the converted frame image.
    int Shown()
    {
        TheoraContext *c = Player.Context;
        PrepareTheoraFrame(c, 1, 0);
        return ReadXrgbTag((const uint8_t *)c->FrameImage.Pixels, c->FrameImage.Pitch, 64, 48);
    }
};

MovieBytes MovieAtRate(uint32_t numerator, uint32_t denominator)
{
    TheoraClaims claims;
    claims.FpsNumerator = numerator;
    claims.FpsDenominator = denominator;
    return ClaimInTheoraHeader(FixtureBytes(Fixture::Plain), claims);
}

struct Rate {
    uint32_t Numerator, Denominator;
};
const Rate Rates[] = {{15, 1}, {24, 1}, {30000, 1001}, {30, 1}, {24000, 1001}, {25, 1}, {60, 1}, {10, 1}, {7, 3}};

TEST_F(TheoraClockTest, PauseAndPlayKeepTheFrameOnScreenAtEveryRate)
{
    for (const Rate &rate : Rates) {
        double fps = (double)rate.Numerator / rate.Denominator;
        for (int paused : {1, 20, 39}) {
            SCOPED_TRACE(testing::Message() << rate.Numerator << "/" << rate.Denominator << " fps, frame " << paused);
            ClockedMovie movie(MovieAtRate(rate.Numerator, rate.Denominator), 3);
            ASSERT_TRUE(movie.Player.Context);
            uint64_t now = 7000000001;
            movie.Play(now);
            // The clock runs microsecond by microsecond into the frame.
            uint64_t at = now + (uint64_t)(paused * 1e6 / fps) - 3;
            while (movie.Refresh(at) < paused) at++;
            ASSERT_EQ(movie.Refresh(at), paused);
            movie.Pause(at + (uint64_t)(0.5e6 / fps));
            ASSERT_EQ(movie.Shown(), paused);

            uint64_t resumed = at + 4321987;
            movie.Play(resumed);
            EXPECT_EQ(movie.Refresh(resumed), paused) << "the play went back";
            EXPECT_EQ(movie.Shown(), paused);
            // The frame stays a whole frame's time, then the next one comes.
            uint64_t t = resumed;
            int f = paused;
            while (f == paused && t < resumed + 2000000) f = movie.Refresh(++t);
            EXPECT_EQ(f, (paused + 1) % 40);
            EXPECT_NEAR((double)(t - resumed), 1e6 / fps, 1.0);
        }
    }
}

TEST_F(TheoraClockTest, APlayAfterASeekStartsOnTheSoughtFrame)
{
    for (const Rate &rate : Rates) {
        SCOPED_TRACE(testing::Message() << rate.Numerator << "/" << rate.Denominator << " fps");
        ClockedMovie movie(MovieAtRate(rate.Numerator, rate.Denominator), 1);
        ASSERT_TRUE(movie.Player.Context);
        uint64_t now = 123456789;
        for (int target : {13, 3, 38, 27}) {
            SeekTheoraMovie(movie.Player.Context, target);
            movie.Play(now);
            EXPECT_EQ(movie.Refresh(now), target);
            EXPECT_EQ(movie.Shown(), target);
            movie.Pause(now += 17);
        }
    }
}

TEST_F(TheoraClockTest, FrameNumbersBeyondAnIntWrapOrEnd)
{
    const int64_t second = 1000000;
    struct Case {
        int64_t Microseconds;
        double Fps;
        int Loop, Want;
    } cases[] = {
        {-5, 30, 1, 0},
        {0, 30, 0, 0},
        // Frame 4294971589 at 4294967295 fps, frame 2^31 + 1 at 30 fps.
        {second + 1, 4294967295.0, 0, 39},
        {second + 1, 4294967295.0, 1, 4294971589 % 40},
        {71582788310000, 30, 0, 39},
        {71582788310000, 30, 1, 2147483649 % 40},
        {INT64_MAX, 4294967295.0, 0, 39},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Microseconds << " us at " << k.Fps << " fps, loop " << k.Loop);
        EXPECT_EQ(TheoraFrameAtTime(k.Microseconds, k.Fps, 40, k.Loop), k.Want);
    }
    int wrapped = TheoraFrameAtTime(INT64_MAX, 4294967295.0, 40, 1);
    EXPECT_TRUE(wrapped >= 0 && wrapped < 40) << wrapped;
}

TEST_F(TheoraClockTest, AMovieThatDoesNotLoopEndsPastTheRangeOfAnInt)
{
    struct Case {
        uint32_t Numerator;
        uint64_t Step;  // microseconds between refreshes
    } cases[] = {
        {4294967295u, 1000000},    // a frame number of 2^32 after a second
        {30, 71582788300000 / 2},  // 2^31 frames after the second step
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Numerator);
        ClockedMovie movie(MovieAtRate(k.Numerator, 1), 1);
        ASSERT_TRUE(movie.Player.Context);
        uint64_t now = 5000000;
        movie.Play(now);
        for (int i = 0; i < 4 && !movie.Record.Stopped; i++) movie.Refresh(now += k.Step);
        EXPECT_EQ(movie.Record.Stopped, 1) << "never ended";
        EXPECT_EQ(movie.Record.WasPlaying, 0);
        EXPECT_EQ(movie.Refresh(now + k.Step), 39);
        EXPECT_EQ(movie.Shown(), 39);
    }
}

}  // namespace
