// DirectShow movies over fake streaming objects behind the factory seam, on
// the real DirectDraw of the started library: every failing step with its
// text, the render kinds and the sample fallback, the halve-width report,
// the refresh's 18 ms rule, pending updates, the loop and the end, dropping
// and reopening around a display change, and the temporary copy.
#include "fake_directshow.h"
#include "file/file_access.h"
#include "graphics/screen_state.h"
#include "movie/movie_internal.h"
#include "movie_library.h"
#include "movie_test_entries.h"
#include <ddraw.h>
#include <amstream.h>
#include <fstream>

namespace {

// Each test starts the library at graph depth 32 and gets a fresh clip.avi of 3000 bytes of 7,
// which the fake stream never reads. Show is a member, so its constructor has installed the fake
// factory before SetUp runs, and its destructor runs after the test.
class DirectShowTest : public MovieLibraryTest {
protected:
    void SetUp() override
    {
        Start(false, 32);
        MovieLibraryTest::SetUp();
        WriteFile("clip.avi", MovieBytes(3000, 7));
    }
    // Opens clip.avi through DirectShow into a new graph of the reported size.
    int OpenIntoGraph(int kind = 0, int *width = nullptr, int *height = nullptr)
    {
        // Returns the graph, not the movie, or -1 when the open fails; the reported size is passed
        // back even on failure, so a test can see what the open reported.
        int w = 0, h = 0;
        int movie = OpenMovieToGraph("clip.avi", &w, &h, kind);
        if (width) *width = w;
        if (height) *height = h;
        if (movie == -1) return -1;
        int graph = Graph(w, h);
        AttachMovieToGraph(graph, movie);
        return graph;
    }
    // The movie record attached to a graph, found through the graph record's Movie index.
    MovieRecord *MovieOf(int graph) { return GetMovieRecord(GetGraphRecord(graph)->Movie); }
    // Publishes itself as FakeShow and puts MakeFake behind Platform.Calls.CreateObject; its
    // fields are the switches and the logs that every test below reads.
    FakeDirectShow Show;
};



TEST_F(DirectShowTest, EachFailingStepLogsItsTextAndLeavesNothing)
{
    const char *open = "ムービーファイルオープン処理時にエラーが発生しました";
    struct Case {
        const char *Step;
        const char *Text;
    } cases[] = {
        {"FilterGraph", "CLSID_FilterGraph の作成に失敗しました"},
        {"MultiMediaStream", "IAMMultimediaインターフェイスを取得できませんでした！"},
        {"Initialize", "ストリームを読み取り用にセットアップできませんでした！"},
        {"MediaControl", "IID_IMediaControlインターフェイスの取得に失敗しました"},
        {"AddVideo", "プライマリビデオストリームを追加できませんでした！"},
        {"AddAudio", "デフォルトサウンドレンダラを追加できませんでした！\n"},
        {"OpenFile", "ファイル:clip.avi が開けませんでした"},
        {"MediaSeeking", "メディアシーキングインターフェースの取得に失敗しました"},
        {"BasicAudio", "BasicAudio インターフェースの取得に失敗しました"},
        {"GetMediaStream", "プライマリビデオストリームインターフェイスを取得できませんでした！"},
        {"AMMediaStream", "AMMediaStreamインターフェイスの取得に失敗しました"},
        {"DDMediaStream", "DirectDrawメディアストリームインターフェイスを取得できませんでした！"},
        {"NotAMovie", "動画ファイルではない可能性があります！"},
        {"OwnSample", "ストリームサンプルを作成できませんでした！"},
        {"GetSurface", "ストリームサンプルからIDirectDrawSurfaceインターフェイスを取得できませんでした！"},
        {"Surface4", "IDirectDrawSurface4インターフェイスを取得できませんでした！"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Step);
        Show.FailAt = k.Step;
        // NotAMovie names no step of the fake: that failure comes from GetFormat reporting a width
        // of 0, so every other case sets the width back to 64.
        Show.Width = Show.FailAt == "NotAMovie" ? 0 : 64;
        Log->Clear();
        Show.Calls.clear();
        // The tracked block count is taken before each open, so anything the failed open allocated
        // and kept shows as a difference.
        int width = 5, blocks = TrackedBlockCount();
        EXPECT_EQ(OpenMovieToGraph("clip.avi", &width, nullptr, 0), -1);
        std::string log = LogText();
        size_t at = log.find(k.Text);
        EXPECT_NE(at, std::string::npos) << log;
        // The general open failure must follow the step's own text in the log, not merely appear
        // somewhere in it.
        EXPECT_NE(log.find(open, at), std::string::npos);
        // Live counts fake objects not yet destroyed, so any reference that the failed open kept
        // shows here.
        EXPECT_EQ(Show.Live, 0) << "a fake object stayed referenced";
        EXPECT_EQ(TrackedBlockCount(), blocks);
        EXPECT_EQ(MovieTable()->Count, 0);
    }
}

TEST_F(DirectShowTest, TheFileStepCopiesToATemporaryFileAndDeletesItWhenThatFailsToo)
{
    // Every name is refused, the original and the temporary copy alike, so the open fails only
    // after trying both.
    Show.OpenFileAnswer = [](const std::wstring &) { return E_FAIL; };
    EXPECT_EQ(OpenMovieToGraph("clip.avi", nullptr, nullptr, 0), -1);
    ASSERT_EQ(Show.Calls.size() >= 2, true);
    // The second OpenFile call names the copy; the logged prefix is cut off to get its path.
    std::string copy = Show.Calls[1].substr(strlen("OpenFile "));
    EXPECT_EQ(Show.Calls[0], "OpenFile clip.avi");
    EXPECT_NE(copy.find("tmp"), std::string::npos) << copy;
    // The copy's path no longer exists once the open has given up.
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "the copy was not deleted";
    EXPECT_NE(LogText().find("ファイル:clip.avi が開けませんでした"), std::string::npos);
}

TEST_F(DirectShowTest, APlayableCopyIsExactlyTheFileAndGoesWithTheMovie)
{
    // 2,560,000 bytes: two pieces of 1 MiB and a last one of 462,848 bytes, so the copy loop runs
    // past one piece and ends on a partial one.
    MovieBytes bytes(2500 * 1024);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)(i * 131 >> 3);
    WriteFile("big.avi", bytes);
    std::string copy;
    MovieBytes copied;
    // Refuses the original name and accepts the copy, reading the copy back during OpenFile, while
    // the file still exists.
    Show.OpenFileAnswer = [&](const std::wstring &name) {
        char n[300];
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, n, sizeof n, nullptr, nullptr);
        if (std::string(n) == "big.avi") return E_FAIL;  // as for an archive member
        copy = n;
        std::ifstream f(n, std::ios::binary);
        copied.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return S_OK;
    };
    int movie = OpenMovieToGraph("big.avi", nullptr, nullptr, 0);
    ASSERT_NE(movie, -1);
    EXPECT_TRUE(copied == bytes) << "copy of " << copied.size() << " bytes";
    MovieRecord *m = GetMovieRecord(movie);
    // The movie keeps the copy's path as its file name and is marked as a temporary copy, and the
    // close below is expected to delete that file.
    EXPECT_EQ(m->TempCopy, 1);
    EXPECT_EQ(std::string(m->FileName), copy);
    int graph = Graph(64, 48);
    // The movie goes onto the graph by setting the record's index rather than through
    // AttachMovieToGraph, which forces the first frame in.
    GetGraphRecord(graph)->Movie = movie;
    EXPECT_EQ(CloseGraphMovie(graph), 0);
    // Cleared after the close so the graph no longer names the closed movie.
    GetGraphRecord(graph)->Movie = -1;
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "the copy outlived the movie";
    EXPECT_EQ(Show.Live, 0);
}

// The installed file table with the second 1-MiB piece of a read cut short.
FileAccessTable SavedFiles;
// Counts reads of exactly 1 MiB; only the second of them is shortened.
int PieceReads;
int ShortRead(void *buffer, unsigned size, unsigned count, int file)
{
    // The second piece asks for 1,048,576 bytes and is given a count of 1000; with the element
    // size of 1 that the expected length implies, 1000 bytes arrive, and the copy must stop there.
    if (size * count == 1048576 && ++PieceReads == 2) count = 1000;
    return SavedFiles.Read(buffer, size, count, file);
}

TEST_F(DirectShowTest, AShortReadEndsTheCopyWithOnlyTheBytesRead)
{
    MovieBytes bytes(2500 * 1024);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)(i * 29 >> 5);
    WriteFile("big.avi", bytes);
    MovieBytes copied;
    Show.OpenFileAnswer = [&](const std::wstring &name) {
        char n[300];
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, n, sizeof n, nullptr, nullptr);
        if (std::string(n) == "big.avi") return E_FAIL;
        std::ifstream f(n, std::ios::binary);
        copied.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return S_OK;
    };
    // The table in force is saved so the shortening wrapper can pass through to it and so it can
    // be put back afterwards.
    SavedFiles = InstalledFileAccess;
    FileAccessTable cut = SavedFiles;
    cut.Read = ShortRead;
    InstallFileAccessTable(&cut);
    PieceReads = 0;
    int movie = OpenMovieToGraph("big.avi", nullptr, nullptr, 0);
    // Put back before any ASSERT can leave the test early with the wrapper still installed.
    InstallFileAccessTable(&SavedFiles);
    ASSERT_NE(movie, -1);
    // One full piece plus the 1000 bytes of the short one; no third piece is copied.
    ASSERT_EQ(copied.size(), 1048576u + 1000u);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), bytes.begin())) << "bytes that are not the file's";
    // Handed to a graph through its record, as in the halve-width test, so the movie goes with the
    // graph.
    GetGraphRecord(Graph(64, 48))->Movie = movie;
}

TEST_F(DirectShowTest, KindsAndTheSampleFallback)
{
    // Without an overlay format kind 1 becomes 2, and at graph depth 32 kind
    // 2 becomes 0, a system-memory surface in the screen's format.
    int overlay = Screen.OverlayFormatIndex;
    Screen.OverlayFormatIndex = -1;
    // With the index at -1 no overlay format is usable, which the kinds below depend on.
    ASSERT_FALSE(GetUsableOverlayFormat());
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        int graph = OpenIntoGraph(kind);
        ASSERT_NE(graph, -1);
        MovieRecord *m = MovieOf(graph);
        EXPECT_EQ(m->RenderKind, 0);
        // The sample was made over the prepared surface: system memory, offscreen, 32 bits, and a
        // pitch of 64 × 4 = 256 bytes.
        EXPECT_EQ(Show.SampleDesc.ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN),
                  (DWORD)(DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN));
        EXPECT_EQ(Show.SampleDesc.ddpfPixelFormat.dwRGBBitCount, 32u);
        EXPECT_EQ(m->Frame.Pitch, 64 * 4);
        // Frame is the next tag the fake will paint, so Frame - 1 is the last one painted, here
        // the one forced in by the attach.
        EXPECT_EQ(GraphTag(graph), Show.Frame - 1);
        DestroyGraph(graph, 0);
    }
    // Restored so the fallback below runs with the screen's own overlay setting.
    Screen.OverlayFormatIndex = overlay;
    // The stream refuses the prepared surface: kind 0 on a surface of its own.
    Show.FailAt = "CreateSample";
    int graph = OpenIntoGraph(2);
    ASSERT_NE(graph, -1);
    EXPECT_EQ(MovieOf(graph)->RenderKind, 0);
    EXPECT_EQ(GraphTag(graph), Show.Frame - 1);  // the attach forced the first frame in
}

TEST_F(DirectShowTest, KindTwoBelowGraphDepth32IsA24BitSurface)
{
    // Both screen settings are saved here and restored right after the open, before any ASSERT can
    // return.
    int overlay = Screen.OverlayFormatIndex, depth = Screen.GraphColorDepth;
    Screen.OverlayFormatIndex = -1;
    Screen.GraphColorDepth = 16;  // as a 16-bit screen has it
    int graph = OpenIntoGraph(1);
    Screen.OverlayFormatIndex = overlay;
    Screen.GraphColorDepth = depth;
    ASSERT_NE(graph, -1);
    MovieRecord *m = MovieOf(graph);
    EXPECT_EQ(m->RenderKind, 2);
    // At depth 16 the prepared surface is 24-bit RGB with red in the top byte, so the pitch is 64
    // × 3 = 192.
    EXPECT_EQ(Show.SampleDesc.ddpfPixelFormat.dwRGBBitCount, 24u);
    EXPECT_EQ(Show.SampleDesc.ddpfPixelFormat.dwRBitMask, 0xFF0000u);
    EXPECT_EQ(m->Frame.Pitch, 64 * 3);
    // The attach forced in frame 0, the first tag the fake paints.
    EXPECT_EQ(GraphTag(graph), 0);
}

TEST_F(DirectShowTest, HalveWidthReportsHalfAndKeepsTheWhole)
{
    // With halving on, a 640-wide stream reports 320 to the caller, while the record keeps the
    // full 640 and the flag.
    SetMovieHalveWidth(1);
    Show.Width = 640;
    Show.Height = 48;
    int width = 0, height = 0;
    int movie = OpenMovieToGraph("clip.avi", &width, &height, 0);
    ASSERT_NE(movie, -1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(GetMovieRecord(movie)->Width, 640);
    EXPECT_EQ(GetMovieRecord(movie)->HalveWidth, 1);
    // The graph is made at the reported 320 and takes the movie through its record.
    int graph = Graph(320, 48);
    GetGraphRecord(graph)->Movie = movie;
}

TEST_F(DirectShowTest, UnforcedRefreshesCopyAtMostOnceIn18MsWithoutAFlip)
{
    int graph = OpenIntoGraph();
    ASSERT_NE(graph, -1);
    EXPECT_EQ(GraphTag(graph), 0);  // forced in by the attach, at flip 1 and 5000 ms
    // Not playing: nothing happens.
    FakeMovieClock::Flips++;
    EXPECT_EQ(RefreshMovieFrame(graph, 0), 0);
    EXPECT_EQ(Show.Count("Update async"), 0);
    // Play sets the stream to state 1, run.
    ASSERT_EQ(PlayGraphMovie(graph, 1, 0), 0);
    EXPECT_EQ(Show.Count("SetState 1"), 1);
    // A completed update is copied and the next one started at once.
    Show.Updates = {S_OK, MS_S_PENDING};
    RefreshMovieFrame(graph, 0);
    EXPECT_EQ(Show.Count("Update async"), 2);
    EXPECT_EQ(GraphTag(graph), 1);
    // Within 17 ms and no flip: the completed update waits.
    Show.CompletePending();
    FakeMovieClock::Milliseconds += 17;
    RefreshMovieFrame(graph, 0);
    EXPECT_EQ(GraphTag(graph), 1);
    // A flip in between lets it copy.
    FakeMovieClock::Flips++;
    Show.Updates = {MS_S_PENDING};
    RefreshMovieFrame(graph, 0);
    EXPECT_EQ(GraphTag(graph), 2);
    // So does the 18th millisecond without a flip.
    Show.CompletePending();
    FakeMovieClock::Milliseconds += 18;
    Show.Updates = {MS_S_PENDING};
    RefreshMovieFrame(graph, 0);
    EXPECT_EQ(GraphTag(graph), 3);
}

TEST_F(DirectShowTest, APendingUpdateIsPolledUntilItsEventIsSignalled)
{
    int graph = OpenIntoGraph();
    ASSERT_NE(graph, -1);
    PlayGraphMovie(graph, 1, 0);
    // Update answers pending, so the record keeps the update pending and the fake keeps the event
    // it was given.
    Show.Updates = {MS_S_PENDING};
    FakeMovieClock::Flips++;
    RefreshMovieFrame(graph, 0);
    MovieRecord *m = MovieOf(graph);
    EXPECT_EQ(m->UpdatePending, 1);
    ASSERT_TRUE(Show.LastEvent);
    int updates = Show.Count("Update async");
    FakeMovieClock::Flips++;
    RefreshMovieFrame(graph, 0);  // the event is not signalled: nothing
    EXPECT_EQ(Show.Count("Update async"), updates);
    EXPECT_EQ(GraphTag(graph), 0);
    // Signalling the event stands for the stream finishing; tag 1 was painted just before it.
    Show.CompletePending();
    FakeMovieClock::Flips++;
    Show.Updates = {MS_S_PENDING};
    RefreshMovieFrame(graph, 0);  // copied, then the next update started
    EXPECT_EQ(GraphTag(graph), 1);
    // Exactly one new Update, started after the copy.
    EXPECT_EQ(Show.Count("Update async"), updates + 1);
    EXPECT_EQ(m->UpdatePending, 1);
    // WAIT_TIMEOUT on a zero wait means the event is unsignalled again, ready for the next update.
    EXPECT_EQ(WaitForSingleObject((HANDLE)m->UpdateEvent, 0), (DWORD)WAIT_TIMEOUT) << "the event was not reset";
}

TEST_F(DirectShowTest, TheEndOfTheStreamLoopsOrEndsTheMovie)
{
    int looping = OpenIntoGraph(), ending = OpenIntoGraph();
    ASSERT_NE(looping, -1);
    ASSERT_NE(ending, -1);
    // Played with 3 the movie loops, and with 1 it plays once, as the two halves below show.
    PlayGraphMovie(looping, 3, 0);
    Show.Calls.clear();
    // End of stream on the looping movie seeks to 0 and runs the stream again; its copy time is
    // cleared to -1, and the movie is not stopped.
    Show.Updates = {MS_S_ENDOFSTREAM};
    FakeMovieClock::Flips++;
    RefreshMovieFrame(looping, 0);
    EXPECT_EQ(Show.Count("Seek 0"), 1);
    EXPECT_EQ(Show.Count("SetState 1"), 1);
    EXPECT_EQ(MovieOf(looping)->LastCopyTime, -1);
    EXPECT_EQ(MovieOf(looping)->Stopped, 0);

    PlayGraphMovie(ending, 1, 0);
    Show.Updates = {E_FAIL};  // any other answer ends it as well
    RefreshMovieFrame(ending, 0);
    MovieRecord *m = MovieOf(ending);
    EXPECT_EQ(m->Stopped, 1);
    // Ending clears WasPlaying as well as setting Stopped.
    EXPECT_EQ(m->WasPlaying, 0);
    // Once the movie is stopped, even a flip starts no further Update.
    int updates = Show.Count("Update async");
    FakeMovieClock::Flips++;
    RefreshMovieFrame(ending, 0);
    EXPECT_EQ(Show.Count("Update async"), updates);
}

TEST_F(DirectShowTest, DropAndReopenBringBackEachMovieAtItsTime)
{
    int playing = OpenIntoGraph(), stopped = OpenIntoGraph();
    ASSERT_NE(playing, -1);
    ASSERT_NE(stopped, -1);
    PlayGraphMovie(playing, 1, 0);
    // GetTime reports this one value for every stream, so both movies save the same time.
    Show.Time = 12345;
    // Dropping releases every fake object and keeps each movie's stream time.
    DropDirectShowMovies();
    EXPECT_EQ(Show.Live, 0);
    EXPECT_TRUE(IsDirectShowMovieReleased(MovieOf(playing)));
    EXPECT_EQ(MovieOf(playing)->SavedStreamTime, 12345);
    // Released: refresh, play and pause do nothing.
    EXPECT_EQ(RefreshMovieFrame(playing, 1), 0);
    EXPECT_EQ(PauseGraphMovie(playing, 0), 0);
    EXPECT_EQ(MovieOf(playing)->Stopped, 0);
    EXPECT_EQ(PlayGraphMovie(stopped, 1, 0), 0);
    EXPECT_EQ(MovieOf(stopped)->Stopped, 1);
    Show.Calls.clear();
    EXPECT_EQ(ReopenDirectShowMovies(), 0);
    // Each reopened movie seeks back to its saved time, but only the one that was playing is set
    // running.
    EXPECT_EQ(Show.Count("Seek 12345"), 2);
    EXPECT_EQ(Show.Count("SetState 1"), 1) << "only the playing one runs again";
    EXPECT_FALSE(IsDirectShowMovieReleased(MovieOf(stopped)));
    // A movie that cannot be opened again stops the reopen.
    DropDirectShowMovies();
    // Initialize fails for every stream, so the reopen returns -1 and the stopped movie stays
    // released.
    Show.FailAt = "Initialize";
    EXPECT_EQ(ReopenDirectShowMovies(), -1);
    EXPECT_TRUE(IsDirectShowMovieReleased(MovieOf(stopped)));
    // Cleared so the fixture ends with no failing step.
    Show.FailAt.clear();
}

TEST_F(DirectShowTest, CloseReleasesInItsOrder)
{
    int graph = OpenIntoGraph();
    ASSERT_NE(graph, -1);
    // Only the calls made by the close are kept.
    Show.Calls.clear();
    EXPECT_EQ(CloseGraphMovie(graph), 0);
    GetGraphRecord(graph)->Movie = -1;
    std::vector<std::string> releases;
    // Each fake logs "release " and its name when it is destroyed; that prefix of 8 characters is
    // cut off.
    for (const std::string &c : Show.Calls)
        if (c.compare(0, 8, "release ") == 0) releases.push_back(c.substr(8));
    // VideoStream comes after FilterGraph and before MultiMediaStream because the multimedia
    // stream holds the video stream and releases it in its own destructor, before its base logs
    // its own release. The sample's surface is a real one, not a fake, so it logs nothing.
    std::vector<std::string> want = {"Sample",       "AMMediaStream", "BasicAudio",  "MediaSeeking",
                                     "MediaControl", "FilterGraph",   "VideoStream", "MultiMediaStream"};
    EXPECT_EQ(releases, want);
    EXPECT_EQ(Show.Live, 0);
}

}  // namespace
