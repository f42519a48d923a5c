// Theora movies through the movie handles under Wine, with the clocks and
// the sound's play time through the seam: the table's limit, the frame of
// the current time with and without a sound track, looping and ending, play
// and pause, suspend and resume, and overlay placement on fake caps.
#include "com_stubs.h"
#include "file/archive_cache.h"
#include "graphics/screen_state.h"
#include "mva_writer.h"
#include "movie/movie_internal.h"
#include "movie/theora_player.h"
#include "movie_library.h"
#include "movie_test_entries.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <ddraw.h>

namespace {

class MovieControlTest : public MovieLibraryTest {
protected:
    void SetUp() override
    {
        Start(false, 32);
        MovieLibraryTest::SetUp();
        WriteFile("plain.ogv", FixtureBytes(Fixture::Plain));
        WriteFile("sound.ogv", FixtureBytes(Fixture::Sound));
    }
    // A new graph of the movie's size showing the file's movie.
    int Open(const char *name)
    {
        int w = 0, h = 0;
        int movie = OpenMovieToGraph(name, &w, &h, 0);
        if (movie == -1) return -1;
        int graph = Graph(w, h);
        AttachMovieToGraph(graph, movie);
        return graph;
    }
    MovieRecord *MovieOf(int graph) { return GetMovieRecord(GetGraphRecord(graph)->Movie); }
    int Current(int graph) { return GetTheoraCurrentFrame(MovieOf(graph)->Context); }
    // The graph drawn at t seconds after the start of play: the refresh the draws make.
    void DrawAt(int graph, double seconds, uint64_t start)
    {
        FakeMovieClock::Microseconds = start + (uint64_t)(seconds * 1e6);
        RefreshMovieFrame(graph, 0);
    }
};

TEST_F(MovieControlTest, TheHundredAndFirstOpenFails)
{
    std::vector<int> movies;
    for (int i = 0; i < MovieTableSize; i++) {
        int m = OpenMovieToGraph("plain.ogv", nullptr, nullptr, 0);
        ASSERT_NE(m, -1) << i;
        EXPECT_EQ(m & 0xFFFF, i);
        movies.push_back(m);
    }
    Log->Clear();
    EXPECT_EQ(OpenMovieToGraph("plain.ogv", nullptr, nullptr, 0), -1);
    EXPECT_EQ(LogText(), "");
    // One closed: the next open takes its slot with a new counter.
    int graph = Graph(8, 8);
    GetGraphRecord(graph)->Movie = movies[37];
    EXPECT_EQ(CloseGraphMovie(graph), 0);
    EXPECT_FALSE(GetMovieRecord(movies[37]));
    int again = OpenMovieToGraph("plain.ogv", nullptr, nullptr, 0);
    EXPECT_EQ(again & 0xFFFF, 37);
    EXPECT_NE(again, movies[37]);
    EXPECT_FALSE(GetMovieRecord(movies[37]));
    EXPECT_TRUE(GetMovieRecord(again));
    movies[37] = again;
    GetGraphRecord(graph)->Movie = -1;
    for (int m : movies) GetGraphRecord(Graph(8, 8))->Movie = m;  // closed with the graphs
    // Invalid handles: graphs and movies.
    EXPECT_EQ(RefreshMovieFrame(-1, 0), -1);
    EXPECT_EQ(PlayGraphMovie(graph, 1, 0), 0);  // a graph without a movie
    GetGraphRecord(graph)->Movie = movies[0] ^ 0x10000;  // a stale counter
    EXPECT_EQ(PauseGraphMovie(graph, 0), -1);
    GetGraphRecord(graph)->Movie = -1;
}

TEST_F(MovieControlTest, LoopingWithoutSoundShowsTheFrameOfTheClock)
{
    int graph = Open("plain.ogv");
    ASSERT_NE(graph, -1);
    EXPECT_EQ(MovieOf(graph)->Sound, -1);
    uint64_t start = FakeMovieClock::Microseconds;
    ASSERT_EQ(PlayGraphMovie(graph, 3, 0), 0);
    for (double t : {0.0, 0.25, 1.31, 3.95, 4.05, 7.2, 9.99, 12.5, 16.0}) {
        DrawAt(graph, t, start);
        int want = (int)(t * 10) % 40;
        EXPECT_EQ(Current(graph), want) << t;
        EXPECT_EQ(GraphTag(graph), want) << t;
    }
    EXPECT_EQ(MovieOf(graph)->Stopped, 0);
}

TEST_F(MovieControlTest, ANonLoopingMovieEndsOnItsLastFrame)
{
    int graph = Open("plain.ogv");
    ASSERT_NE(graph, -1);
    uint64_t start = FakeMovieClock::Microseconds;
    PlayGraphMovie(graph, 1, 0);
    DrawAt(graph, 3.5, start);
    EXPECT_EQ(GraphTag(graph), 35);
    DrawAt(graph, 5.0, start);
    EXPECT_EQ(GraphTag(graph), 39);
    DrawAt(graph, 6.0, start);
    MovieRecord *m = MovieOf(graph);
    EXPECT_EQ(m->Stopped, 1);
    EXPECT_EQ(m->WasPlaying, 0);
    // Played again, the clock goes on from the last frame: it stays there.
    EXPECT_EQ(PlayGraphMovie(graph, -1, 0), 0);
    EXPECT_EQ(m->Stopped, 0);
    DrawAt(graph, 9.0, start);
    EXPECT_EQ(Current(graph), 39);
    EXPECT_EQ(GraphTag(graph), 39);
}

TEST_F(MovieControlTest, WithASoundTrackTheFrameFollowsThePlayTime)
{
    int graph = Open("sound.ogv");
    ASSERT_NE(graph, -1);
    MovieRecord *m = MovieOf(graph);
    ASSERT_NE(m->Sound, -1) << "no sound track";
    PlayGraphMovie(graph, 1, 0);
    for (int ms : {0, 1234, 2999, 3901}) {
        FakeMovieClock::PlayTime = ms;
        RefreshMovieFrame(graph, 0);
        EXPECT_EQ(GraphTag(graph), ms / 100) << ms;
    }
    // The sound runs longer than the pictures: the last frame, and not ended.
    FakeMovieClock::PlayTime = 7000;
    RefreshMovieFrame(graph, 0);
    RefreshMovieFrame(graph, 0);
    EXPECT_EQ(GraphTag(graph), 39);
    EXPECT_EQ(m->Stopped, 0);
    // A looping sound back at its start: the player wraps forward to it.
    FakeMovieClock::PlayTime = 250;
    RefreshMovieFrame(graph, 0);
    EXPECT_EQ(Current(graph), 2);
    EXPECT_EQ(GraphTag(graph), 2);
    PauseGraphMovie(graph, 0);
}

TEST_F(MovieControlTest, ResumeRestartsOnlyMoviesThatWerePlaying)
{
    int playing = Open("plain.ogv"), paused = Open("plain.ogv");
    ASSERT_NE(playing, -1);
    ASSERT_NE(paused, -1);
    PlayGraphMovie(playing, 3, 0);
    PlayGraphMovie(paused, 3, 0);
    EXPECT_EQ(PauseGraphMovie(paused, 0), 0);
    // Play on a playing movie and pause on a stopped one change nothing.
    uint64_t base = MovieOf(playing)->BaseTime;
    FakeMovieClock::Microseconds += 500000;
    EXPECT_EQ(PlayGraphMovie(playing, 1, 0), 0);
    EXPECT_EQ(MovieOf(playing)->BaseTime, (int64_t)base);
    EXPECT_EQ(MovieOf(playing)->PlayType, 3);
    EXPECT_EQ(PauseGraphMovie(paused, 1), 0);
    EXPECT_EQ(MovieOf(paused)->WasPlaying, 0);

    EXPECT_EQ(SuspendAllMovies(), 0);
    EXPECT_EQ(MovieOf(playing)->Stopped, 1);
    EXPECT_EQ(MovieOf(playing)->WasPlaying, 1);
    EXPECT_EQ(ResumeAllMovies(), 0);
    EXPECT_EQ(MovieOf(playing)->Stopped, 0);
    EXPECT_EQ(MovieOf(playing)->PlayType, 3);
    EXPECT_EQ(MovieOf(paused)->Stopped, 1);
}

TEST_F(MovieControlTest, ArchiveMembersPlayLikeFiles)
{
    MvaEntry e;
    e.Path = "SOUND.OGV";
    e.Data = FixtureBytes(Fixture::Sound);
    e.Compress = true;
    WriteFile("MOV.MVA", WriteMva({e}));
    int graph = Open("MOV\\SOUND.OGV");
    ASSERT_NE(graph, -1);
    EXPECT_NE(MovieOf(graph)->Sound, -1) << "the sound track of the member";
    PlayGraphMovie(graph, 1, 0);
    for (int ms : {0, 1700, 3300, 2500}) {  // the last one wraps forward, as a looping sound does
        FakeMovieClock::PlayTime = ms;
        RefreshMovieFrame(graph, 0);
        EXPECT_EQ(GraphTag(graph), ms / 100) << ms;
    }
    DestroyGraph(graph, 0);
    ReleaseUnusedArchives();
}

// An overlay surface that notes its placements.
struct FakeOverlay : StubDirectDrawSurface7<IDirectDrawSurface7> {
    struct Placement {
        bool Called = false;
        RECT Source = {}, Dest = {};
        bool HasSource = false, HasDest = false;
        DWORD Flags = 0;
    } Last;
    STDMETHOD(QueryInterface)(REFIID, void **) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(UpdateOverlay)(LPRECT source, LPDIRECTDRAWSURFACE7, LPRECT dest, DWORD flags, LPDDOVERLAYFX) override
    {
        Last.Called = true;
        Last.HasSource = source, Last.HasDest = dest;
        if (source) Last.Source = *source;
        if (dest) Last.Dest = *dest;
        Last.Flags = flags;
        return DD_OK;
    }
};

TEST_F(MovieControlTest, OverlaysArePlacedClippedAndAlignedOnTheDriversCaps)
{
    FakeOverlay overlay;
    MovieRecord movie = {};
    movie.Width = 64;
    movie.Height = 48;
    movie.RenderKind = MovieRenderOverlay;
    movie.Surface7 = &overlay;
    RECT client;
    GetClientRectOnScreen(&client);
    int cw = client.right - client.left, ch = client.bottom - client.top;
    int m1 = (13 + (int)client.left) % 8;  // the destination's boundary remainder
    uint8_t saved[sizeof Screen.DriverCaps];
    memcpy(saved, Screen.DriverCaps, sizeof saved);
    struct Case {
        const char *Name;
        int X, Y, Scale;
        DWORD Caps, BoundarySrc, SizeSrc, BoundaryDest, SizeDest;
        bool Shown;
        RECT Source, Dest;  // the destination relative to the client area
    } cases[] = {
        {"inside", 10, 20, 1, 0, 0, 0, 0, 0, true, {0, 0, 64, 48}, {10, 20, 74, 68}},
        {"doubled", 10, 20, 2, 0, 0, 0, 0, 0, true, {0, 0, 64, 48}, {10, 20, 138, 116}},
        {"past the left and top", -10, -6, 2, 0, 0, 0, 0, 0, true, {5, 3, 64, 48}, {0, 0, 118, 90}},
        {"past the right and bottom", cw - 32, ch - 8, 1, 0, 0, 0, 0, 0, true, {0, 0, 32, 8},
         {cw - 32, ch - 8, cw, ch}},
        {"aligned destination", 13, 20, 1, DDCAPS_ALIGNBOUNDARYDEST | DDCAPS_ALIGNSIZEDEST, 0, 0, 8, 16, true,
         {0, 0, 64, 48}, {13 - m1, 20, 77 - (m1 ? 16 - m1 : 0), 68}},
        {"aligned source", -10, 0, 1, DDCAPS_ALIGNBOUNDARYSRC | DDCAPS_ALIGNSIZESRC, 4, 16, 0, 0, true,
         {8, 0, 60, 48}, {0, 0, 54, 48}},
        {"outside", cw + 5, 20, 1, 0, 0, 0, 0, 0, false, {}, {}},
        {"scale 0", 10, 20, 0, 0, 0, 0, 0, 0, false, {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        DDCAPS caps;
        memset(&caps, 0, sizeof caps);
        caps.dwSize = sizeof caps;
        caps.dwCaps = k.Caps;
        caps.dwAlignBoundarySrc = k.BoundarySrc;
        caps.dwAlignSizeSrc = k.SizeSrc;
        caps.dwAlignBoundaryDest = k.BoundaryDest;
        caps.dwAlignSizeDest = k.SizeDest;
        memcpy(Screen.DriverCaps, &caps, sizeof Screen.DriverCaps);
        overlay.Last = {};
        EXPECT_EQ(PlaceMovieOverlay(k.X, k.Y, k.Scale, &movie, 1), 0);
        EXPECT_EQ(overlay.Last.Called, k.Shown);
        if (!k.Shown) continue;
        EXPECT_EQ(overlay.Last.Flags, (DWORD)DDOVER_SHOW);
        const RECT &s = overlay.Last.Source, &d = overlay.Last.Dest;
        EXPECT_EQ(s.left, k.Source.left);
        EXPECT_EQ(s.top, k.Source.top);
        EXPECT_EQ(s.right, k.Source.right);
        EXPECT_EQ(s.bottom, k.Source.bottom);
        EXPECT_EQ(d.left - client.left, k.Dest.left);
        EXPECT_EQ(d.top - client.top, k.Dest.top);
        EXPECT_EQ(d.right - client.left, k.Dest.right);
        EXPECT_EQ(d.bottom - client.top, k.Dest.bottom);
    }
    memset(Screen.DriverCaps, 0, sizeof Screen.DriverCaps);
    overlay.Last = {};
    PlaceMovieOverlay(10, 20, 1, &movie, 0);
    EXPECT_TRUE(overlay.Last.Called);
    EXPECT_EQ(overlay.Last.Flags, (DWORD)DDOVER_HIDE);
    EXPECT_FALSE(overlay.Last.HasSource || overlay.Last.HasDest);
    memcpy(Screen.DriverCaps, saved, sizeof saved);
}

}  // namespace
