// A movie played for real under Wine, software and DirectDraw: a Theora
// fixture with its Vorbis track in a graph, drawn on the back screen every
// 50 ms while the sound plays; the frames the back screen shows follow the
// sound to the last one, the tone is in the WAV capture, and nothing of the
// movie is live when the library has ended.
#include "../sound/capture.h"
#include "core/core_state.h"
#include "core/lock.h"
#include "graphics/display_mode.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "morva/morva.h"
#include "movie/theora_player.h"
#include "movie_library.h"
#include "movie_test_entries.h"
#include "window/system_state.h"
#include <fstream>
#include <iterator>

namespace {

struct PlayRun {
    std::vector<int> Tags;  // the tags seen, in order, repeats left out
    bool Opened = false, Sound = false;
    std::string Log;
    Capture Wav;
    bool HasCapture = false;
};

PlayRun PlayMovie(bool software)
{
    PlayRun run;
    DeleteFileA("capture.wav");
    WriteMovieFile("sound.ogv", FixtureBytes(Fixture::Sound));
    Sys = SystemState{};
    Core = CoreState{};
    Sys.WindowMode = 1;
    if (software) SetHardwareRendering(0);
    if (ApiInitLibrary() != 0) return run;
    EnterLibraryLock();
    int w, h;
    int movie = OpenMovieToGraph("sound.ogv", &w, &h, 0);
    int graph = CreateBlankGraph(w, h, 1), shot = CreateBlankGraph(w, h, 1);
    SelectDrawScreen(DrawScreenBack);
    run.Opened = movie != -1;
    if (run.Opened) {
        run.Sound = GetMovieRecord(movie)->Sound != -1;
        AttachMovieToGraph(graph, movie);
        PlayGraphMovie(graph, 1, 0);
    }
    LeaveLibraryLock();
    for (int waited = 0; run.Opened && waited < 6000; waited += 50) {
        Sleep(50);
        EnterLibraryLock();
        // The draw brings the movie's current frame into the graph first.
        ClearDrawTarget();
        DrawGraphAtPoint(0, 0, graph, 0);
        GetDrawScreenGraph(0, 0, w, h, shot, 0);
        int tag = ReadGraphTag(shot, w, h);
        LeaveLibraryLock();
        if (tag >= 0 && (run.Tags.empty() || run.Tags.back() != tag)) run.Tags.push_back(tag);
    }
    ApiEndLibrary();
    std::ifstream f("Log.txt", std::ios::binary);
    run.Log.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    run.HasCapture = ReadCapture("capture.wav", &run.Wav);
    return run;
}

void ExpectPlayed(const PlayRun &run)
{
    ASSERT_TRUE(run.Opened);
    EXPECT_TRUE(run.Sound);
    ASSERT_GE(run.Tags.size(), 8u);  // reading a video-memory graph back takes Wine a while
    for (size_t i = 1; i < run.Tags.size(); i++) EXPECT_GT(run.Tags[i], run.Tags[i - 1]);
    EXPECT_EQ(run.Tags.back(), 39);
    ASSERT_TRUE(run.HasCapture);
    // The track: 4 s of a 440 Hz tone.
    std::vector<Segment> tone = FindSegments(run.Wav.Samples[0], 3000, 4410);
    ASSERT_FALSE(tone.empty());
    const Segment &s = tone.front();
    EXPECT_NEAR(s.Length(), 4 * run.Wav.Rate, run.Wav.Rate / 5);
    EXPECT_NEAR(ToneFrequency(run.Wav.Samples[0], s.First, s.Last, run.Wav.Rate), 440, 5);
    // Nothing of the movie is left in the dump of live blocks.
    size_t dump = run.Log.find("Alloc memory dump");
    ASSERT_NE(dump, std::string::npos);
    std::string live = run.Log.substr(dump);
    EXPECT_EQ(live.find("movie"), std::string::npos) << live;
    EXPECT_EQ(live.find("theora"), std::string::npos) << live;
}

TEST(MoviePlayTest, DirectDraw) { ExpectPlayed(PlayMovie(false)); }
TEST(MoviePlayTest, Software) { ExpectPlayed(PlayMovie(true)); }

}  // namespace
