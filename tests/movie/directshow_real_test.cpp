// DirectShow for real under Wine: the temporary copy of an archive member
// that the stream cannot open by its name, read in pieces of 1 MiB and
// deleted when the copy cannot be opened either.
#include "file/file_access.h"
#include "movie_library.h"
#include "movie_test_entries.h"
#include <stdlib.h>

namespace {

class RealDirectShowTest : public MovieLibraryTest {
protected:
    void SetUp() override
    {
        Start(false, 32);
        MovieLibraryTest::SetUp();
    }
};

TEST_F(RealDirectShowTest, Probe)
{
    for (const char *name : {"clip_raw.avi", "clip_mjpeg.avi"}) {
        Log->Clear();
        int w = 0, h = 0;
        int movie = OpenMovieToGraph(name, &w, &h, 0);
        printf("%s: %d (%d x %d)\n%s\n", name, movie, w, h, LogText().c_str());
        if (movie != -1) {
            int graph = Graph(w, h);
            AttachMovieToGraph(graph, movie);
            PlayGraphMovie(graph, 1, 0);
            for (int i = 0; i < 30; i++) {
                Sleep(30);
                FakeMovieClock::Flips++;
                RefreshMovieFrame(graph, 0);
            }
            printf("pixel %08x stopped %d\n", GraphPixel(graph, 10, 10), GetMovieRecord(movie)->Stopped);
        }
    }
}

}  // namespace
