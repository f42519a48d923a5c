// Theora movies through the movie handles under Wine, with the clocks and
// the sound's play time through the seam: the table's limit, the frame of
// the current time with and without a sound track, looping and ending, play
// and pause, suspend and resume, and overlay placement on fake caps.
#include "com_stubs.h"
#include "d3d/d3d_state.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_state.h"
#include "graphics/dd_calls.h"
#include "movie/theora_platform.h"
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

// The clock steps in whole microseconds: a movie paused, or suspended, on a
// frame shows that frame again when it plays on, and keeps it for a whole
// frame's time.
TEST_F(MovieControlTest, PauseSuspendAndResumeKeepTheFrameOnScreenAtEveryRate)
{
    struct Rate {
        int64_t Numerator, Denominator;
    } rates[] = {{15, 1}, {24, 1}, {30000, 1001}, {30, 1}};
    for (const Rate &rate : rates) {
        SCOPED_TRACE(testing::Message() << rate.Numerator << "/" << rate.Denominator << " fps");
        double fps = (double)rate.Numerator / rate.Denominator;
        TheoraClaims claims;
        claims.FpsNumerator = rate.Numerator;
        claims.FpsDenominator = rate.Denominator;
        WriteFile("rate.ogv", ClaimInTheoraHeader(FixtureBytes(Fixture::Plain), claims));
        int graph = Open("rate.ogv");
        ASSERT_NE(graph, -1);
        uint64_t &now = FakeMovieClock::Microseconds;
        uint64_t start = now;
        PlayGraphMovie(graph, 3, 0);
        for (now = start + (uint64_t)(20 * 1e6 / fps) - 3; Current(graph) < 20; now++) RefreshMovieFrame(graph, 0);
        now += (uint64_t)(0.5e6 / fps);
        ASSERT_EQ(PauseGraphMovie(graph, 0), 0);
        ASSERT_EQ(GraphTag(graph), 20);
        now += 3000001;
        ASSERT_EQ(PlayGraphMovie(graph, -1, 0), 0);
        RefreshMovieFrame(graph, 0);
        EXPECT_EQ(Current(graph), 20) << "the play went back";
        EXPECT_EQ(GraphTag(graph), 20);
        now += 1;
        SuspendAllMovies();
        EXPECT_EQ(GraphTag(graph), 20);
        now += 2500003;
        ResumeAllMovies();
        EXPECT_EQ(MovieOf(graph)->Stopped, 0);
        uint64_t resumed = now;
        RefreshMovieFrame(graph, 0);
        EXPECT_EQ(Current(graph), 20) << "the resume went back";
        EXPECT_EQ(GraphTag(graph), 20);
        while (Current(graph) == 20 && now < resumed + 2000000) {
            now++;
            RefreshMovieFrame(graph, 0);
        }
        EXPECT_EQ(GraphTag(graph), 21);
        EXPECT_NEAR((double)(now - resumed), 1e6 / fps, 1.0);
        DestroyGraph(graph, 0);
    }
}

// A header frame rate of 4294967295/1 passes frame 2^31 within a second: the
// movie still ends on its last frame.
TEST_F(MovieControlTest, AMovieWhoseFrameNumbersPassAnIntEnds)
{
    TheoraClaims claims;
    claims.FpsNumerator = 4294967295;
    claims.FpsDenominator = 1;
    WriteFile("fast.ogv", ClaimInTheoraHeader(FixtureBytes(Fixture::Plain), claims));
    int graph = Open("fast.ogv");
    ASSERT_NE(graph, -1);
    uint64_t start = FakeMovieClock::Microseconds;
    PlayGraphMovie(graph, 1, 0);
    for (double t : {1.0, 2.0, 3.0}) DrawAt(graph, t, start);
    EXPECT_EQ(MovieOf(graph)->Stopped, 1) << "never ended";
    EXPECT_EQ(Current(graph), 39);
    EXPECT_EQ(GraphTag(graph), 39);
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


// Movie frames into texture graphs (Direct3D drawing in use for the test).
class MovieTextureTest : public MovieControlTest {
protected:
    void SetUp() override
    {
        MovieControlTest::SetUp();
        ASSERT_EQ(D3D.Started, 1);
        Usable = Draw.Direct3DUsable;
        Draw.Direct3DUsable = 1;
        KeptSurfaces = MovieYuvSurfaces;
    }
    void TearDown() override
    {
        MovieControlTest::TearDown();  // the graphs go first
        MovieYuvSurfaces = KeptSurfaces;
        D3D.PieceSizeOverride = 0;
        Draw.Direct3DUsable = Usable;
    }
    // A texture graph of the movie's size showing the file's movie.
    int OpenTexture(const char *name, int alpha = 0)
    {
        int w = 0, h = 0;
        int movie = OpenMovieToGraph(name, &w, &h, 0);
        if (movie == -1) return -1;
        int graph = CreateSizedGraph(w, h, 1, alpha, 0);
        EXPECT_TRUE(GetGraphRecord(graph)->Format.Texture);
        AttachMovieToGraph(graph, movie);
        return graph;
    }
    int Usable = 0;
    const YuvSurfaceOps *KeptSurfaces = nullptr;
};

// The frame image path: no FOURCC surface is made.
const YuvSurfaceOps NoYuvSurfaces = {[](int, int, uint32_t) -> IDirectDrawSurface7 * { return nullptr; },
                                     [] { return 1; }, [](IDirectDrawSurface7 *, uint8_t **, int *) { return -1; },
                                     [](IDirectDrawSurface7 *) {}, [](IDirectDrawSurface7 *) {}};

// A "YUV" surface that is a plain 32-bit system-memory surface: the player
// packs its planes into it, and the copy blits from it like from a real one.
// Its rows are wider than the planes', so it is made twice as tall to hold
// the chroma planes after the luma plane.
IDirectDrawSurface7 *CreateRgbSurface(int width, int height, uint32_t)
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height * 2;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface7 *surface = nullptr;
    return SUCCEEDED(DDCalls->CreateSurface(GetDirectDrawObject(), &desc, &surface)) ? surface : nullptr;
}
const YuvSurfaceOps RgbYuvSurfaces = {
    CreateRgbSurface, [] { return 1; },
    [](IDirectDrawSurface7 *s, uint8_t **memory, int *pitch) {
        DDSURFACEDESC2 desc;
        memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        if (FAILED(DDCalls->Lock(s, nullptr, &desc, DDLOCK_WAIT))) return -1;
        *memory = (uint8_t *)desc.lpSurface;
        *pitch = (int)desc.lPitch;
        return 0;
    },
    [](IDirectDrawSurface7 *s) { s->Unlock(nullptr); }, [](IDirectDrawSurface7 *s) { s->Release(); }};

// Through the frame image the pieces hold the frame's pixels exactly; through
// Wine's FOURCC surface the display converts the colours with its own matrix,
// so there only the frame tags are compared.
TEST_F(MovieTextureTest, EveryPieceTakesItsRectangleOfTheFrame)
{
    for (const YuvSurfaceOps *surfaces : {&NoYuvSurfaces, KeptSurfaces}) {
        MovieYuvSurfaces = surfaces;
        D3D.PieceSizeOverride = 32;  // 64 × 48: four pieces
        int graph = OpenTexture("plain.ogv");
        ASSERT_NE(graph, -1);
        ASSERT_EQ(GetGraphRecord(graph)->PartCount, 4);
        bool yuv = GetTheoraYuvSurface(MovieOf(graph)->Context) != nullptr;
        EXPECT_EQ(yuv, surfaces != &NoYuvSurfaces);
        uint64_t start = FakeMovieClock::Microseconds;
        ASSERT_EQ(PlayGraphMovie(graph, 3, 0), 0);
        for (double t : {0.0, 1.31, 2.75}) {
            DrawAt(graph, t, start);
            EXPECT_EQ(GraphTag(graph), (int)(t * 10)) << t << (yuv ? " from the YUV surface" : "");
            if (yuv) continue;
            const GraphImage *frame = MovieOf(graph)->FrameImage;
            int wrong = 0;
            for (int y = 0; y < 48; y++)
                for (int x = 0; x < 64; x++) {
                    uint32_t v = 0;
                    memcpy(&v, (const uint8_t *)frame->Pixels + y * frame->Pitch + x * frame->Format.PixelByte,
                           frame->Format.PixelByte);
                    int r, g, b;
                    DecodePixel(&frame->Format, v, &r, &g, &b, nullptr);
                    wrong += GraphPixel(graph, x, y) != (uint32_t)(r << 16 | g << 8 | b);
                }
            EXPECT_EQ(wrong, 0) << t;
        }
        DestroyGraph(graph, 0);
    }
}

// Only 4:2:0 frames are packed into a YUV surface: 4:2:2 and 4:4:4 movies
// have none and reach texture graphs through the image, with their pictures.
TEST_F(MovieTextureTest, Movies422And444ShowTheirPicturesInTextureGraphs)
{
    for (int format : {OC_PF_422, OC_PF_444}) {
        SCOPED_TRACE(format);
        MovieYuvSurfaces = KeptSurfaces;  // Wine's FOURCC surfaces
        MovieFixture f;
        f.PixelFormat = format;
        WriteFile("layout.ogv", MakeTheoraMovie(f));
        int graph = OpenTexture("layout.ogv");
        ASSERT_NE(graph, -1);
        EXPECT_FALSE(GetTheoraYuvSurface(MovieOf(graph)->Context));
        uint64_t start = FakeMovieClock::Microseconds;
        ASSERT_EQ(PlayGraphMovie(graph, 3, 0), 0);
        for (double t : {0.55, 1.31, 2.75}) {
            DrawAt(graph, t, start);
            EXPECT_EQ(GraphTag(graph), (int)(t * 10)) << t;
        }
        DestroyGraph(graph, 0);
    }
}

TEST_F(MovieTextureTest, AHalvedMovieTakesItsAlphaFromTheRightHalfAsA2DGraphDoes)
{
    MovieYuvSurfaces = &NoYuvSurfaces;
    SetMovieHalveWidth(1);
    // Graphs of half the frame's width with an alpha channel: a texture graph
    // and a 2D graph, each with the movie.
    int texture = CreateSizedGraph(32, 48, 1, 1, 0);
    ASSERT_TRUE(GetGraphRecord(texture)->Format.Texture);
    AttachMovieToGraph(texture, OpenMovieToGraph("plain.ogv", nullptr, nullptr, 0));
    int flat = CreateSizedGraph(32, 48, 0, 1, 0);
    int movie = OpenMovieToGraph("plain.ogv", nullptr, nullptr, 0);
    ASSERT_FALSE(GetGraphRecord(flat)->Format.Texture);
    AttachMovieToGraph(flat, movie);
    uint64_t start = FakeMovieClock::Microseconds;
    PlayGraphMovie(texture, 3, 0);
    PlayGraphMovie(flat, 3, 0);
    DrawAt(texture, 1.55, start);
    DrawAt(flat, 1.55, start);
    int wrong = 0, alphas = 0;
    uint32_t first = ReadGraphPixelAlpha(flat, 0, 0) >> 24;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 32; x++) {
            uint32_t want = ReadGraphPixelAlpha(flat, x, y);
            wrong += ReadGraphPixelAlpha(texture, x, y) != want;
            alphas += want >> 24 != first;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(alphas, 0) << "the frame's right half gives more than one alpha";
}

TEST_F(MovieTextureTest, AYuvSurfaceIsBlittedIntoADerivedGraphsOwnRectangle)
{
    MovieYuvSurfaces = &RgbYuvSurfaces;
    int parent = CreateSizedGraph(64, 48, 1, 0, 0);
    ASSERT_EQ(GetGraphRecord(parent)->PartCount, 1);
    ASSERT_EQ(FillGraphColor(parent, 255, 0, 0, 255), 0);
    int child = DeriveSubGraph(16, 16, 32, 16, parent);
    int movie = OpenMovieToGraph("plain.ogv", nullptr, nullptr, 0);
    ASSERT_TRUE(GetTheoraYuvSurface(GetMovieRecord(movie)->Context));
    AttachMovieToGraph(child, movie);
    uint64_t start = FakeMovieClock::Microseconds;
    PlayGraphMovie(child, 3, 0);
    DrawAt(child, 1.05, start);
    int outside = 0, inside = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            bool in = x >= 16 && x < 48 && y >= 16 && y < 32;
            uint32_t v = GraphPixel(parent, x, y);
            if (in) inside += v != 0xFF0000;
            else outside += v != 0xFF0000;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
}

}  // namespace
