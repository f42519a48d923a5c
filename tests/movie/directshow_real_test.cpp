// DirectShow for real under Wine (its streaming decodes through 32-bit
// GStreamer): AVI files whose frames carry their numbers play into graphs;
// an archive member that the stream cannot open by name is copied into a
// temporary file in pieces of 1 MiB, which is deleted when the copy cannot
// be opened either.
#include "file/archive_cache.h"
#include "file/file_access.h"
#include "movie_library.h"
#include "movie_test_entries.h"
#include "mva_writer.h"
#include <objbase.h>
#include <stdlib.h>
#include <set>

namespace {

std::string Media(const char *name)
{
    const char *dir = getenv("MORVA_MOVIE_MEDIA");
    return std::string(dir ? dir : ".") + "/" + name;
}

MovieBytes ReadHostFile(const std::string &path)
{
    MovieBytes b;
    // The media folder is a host path: Wine reaches it through drive Z.
    FILE *f = fopen(("Z:" + path).c_str(), "rb");
    if (!f) return b;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) b.insert(b.end(), buffer, buffer + n);
    fclose(f);
    return b;
}

class RealDirectShowTest : public MovieLibraryTest {
protected:
    void SetUp() override
    {
        Start(false, 32);
        MovieLibraryTest::SetUp();
        MovieClock = PlatformMovieClock;  // real time
    }
};

TEST_F(RealDirectShowTest, TaggedFramesPlayIntoAGraphInOrder)
{
    for (const char *name : {"raw.avi", "mjpeg.avi"}) {
        SCOPED_TRACE(name);
        MovieBytes avi = ReadHostFile(Media(name));
        ASSERT_FALSE(avi.empty()) << "no fixture " << Media(name);
        WriteFile(name, avi);
        int w = 0, h = 0;
        int movie = OpenMovieToGraph(name, &w, &h, 0);
        ASSERT_NE(movie, -1) << LogText();
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        int graph = Graph(w, h);
        AttachMovieToGraph(graph, movie);
        ASSERT_EQ(PlayGraphMovie(graph, 1, 0), 0);
        // Drawn every 20 ms until the stream ends (2 s of pictures).
        std::vector<int> seen;
        for (int waited = 0; waited < 8000 && !GetMovieRecord(movie)->Stopped; waited += 20) {
            Sleep(20);
            RefreshMovieFrame(graph, 0);
            int tag = GraphTag(graph);
            if (tag >= 0 && (seen.empty() || seen.back() != tag)) seen.push_back(tag);
        }
        EXPECT_EQ(GetMovieRecord(movie)->Stopped, 1) << "the stream did not end";
        ASSERT_GE(seen.size(), 5u);
        for (size_t i = 1; i < seen.size(); i++) EXPECT_GT(seen[i], seen[i - 1]) << "frames out of order";
        EXPECT_GE(seen.back(), 17);
        DestroyGraph(graph, 0);
    }
}

// The archive-aware file table with its reads noted.
std::vector<unsigned> Reads;
FileAccessTable Saved;
int NotedRead(void *buffer, unsigned size, unsigned count, int file)
{
    Reads.push_back(size * count);
    return Saved.Read(buffer, size, count, file);
}

std::set<std::string> TempFiles()
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::set<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((std::string(dir) + "tmp*").c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return names;
    do names.insert(d.cFileName);
    while (FindNextFileA(f, &d));
    FindClose(f);
    return names;
}

TEST_F(RealDirectShowTest, AMemberThatIsNoMovieIsCopiedInPiecesAndTheCopyDeleted)
{
    MovieBytes member(2560 * 1024);
    for (size_t i = 0; i < member.size(); i++) member[i] = (uint8_t)(i * 7 + (i >> 12));
    MvaEntry e;
    e.Path = "CLIP.AVI";
    e.Data = member;
    MovieBytes archive = WriteMva({e});
    WriteFile("MOV.MVA", archive);
    std::set<std::string> before = TempFiles();
    Saved = InstalledFileAccess;
    FileAccessTable noted = Saved;
    noted.Read = NotedRead;
    InstallFileAccessTable(&noted);
    Reads.clear();
    int movie = OpenMovieToGraph("MOV\\CLIP.AVI", nullptr, nullptr, 0);
    InstallFileAccessTable(&Saved);
    EXPECT_EQ(movie, -1);
    // The Theora player's one 4-byte read, then the copy's pieces.
    std::vector<unsigned> want = {4, 1048576, 1048576, 524288};
    EXPECT_EQ(Reads, want);
    EXPECT_EQ(TempFiles(), before) << "the temporary copy was left behind";
    std::string log = LogText();
    size_t at = log.find("ファイル:MOV\\CLIP.AVI が開けませんでした");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("ムービーファイルオープン処理時にエラーが発生しました", at), std::string::npos);
    ReleaseUnusedArchives();
}

// A Theora stream that the player refused goes to no other player (Wine's
// DirectShow decodes through GStreamer, which has crashed on this one): the
// open fails with its log line, and no DirectShow object is made.
int DirectShowObjects;
HRESULT CountedObject(REFCLSID clsid, DWORD context, REFIID iid, void **out)
{
    DirectShowObjects++;
    return CoCreateInstance(clsid, nullptr, context, iid, out);
}

TEST_F(RealDirectShowTest, ATheoraStreamThatThePlayerRefusedIsNotHandedToDirectShow)
{
    TheoraClaims huge;
    huge.MacroblockWidth = huge.MacroblockHeight = 65535;
    huge.PictureWidth = huge.PictureHeight = 1048560;
    WriteFile("huge.ogv", ClaimInTheoraHeader(FixtureBytes(Fixture::Plain), huge));
    DirectShowObjects = 0;
    Platform.Calls.CreateObject = CountedObject;  // the real objects, counted
    EXPECT_EQ(OpenMovieToGraph("huge.ogv", nullptr, nullptr, 0), -1);
    EXPECT_EQ(DirectShowObjects, 0);
    EXPECT_EQ(LogText(), "Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n"
                         "ムービーファイルオープン処理時にエラーが発生しました");
    // Anything else still goes on to DirectShow.
    MovieBytes avi = ReadHostFile(Media("raw.avi"));
    ASSERT_FALSE(avi.empty());
    WriteFile("raw.avi", avi);
    int movie = OpenMovieToGraph("raw.avi", nullptr, nullptr, 0);
    EXPECT_NE(movie, -1) << LogText();
    EXPECT_GT(DirectShowObjects, 0);
    if (movie != -1) AttachMovieToGraph(Graph(64, 48), movie);  // closed with the graph
}

}  // namespace
