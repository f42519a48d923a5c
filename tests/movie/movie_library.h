// Movie tests under Wine with the library started for real (window mode,
// DirectDraw or software), the library lock held as the public entries hold
// it, the movie clocks through the seam, and the pixels of graphs read back.
#pragma once
#include "call_table_override.h"
#include "graphics/graph_table.h"
#include "movie/movie.h"
#include "movie/movie_calls.h"
#include "movie/movie_seam.h"
#include "movie_test_support.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The clocks the movie code reads, set by the tests.
struct FakeMovieClock {
    static uint64_t Microseconds;
    static int Milliseconds;
    static uint64_t Flips;
    static int PlayTime;  // of every sound, milliseconds
    static void Install();
};

// A graph's pixel as 0x00RRGGBB, read through its surface data (2D graphs
// and texture graphs alike).
uint32_t ReadGraphPixel(int graph, int x, int y);
// The same as 0xAARRGGBB, alpha 255 for a graph without an alpha channel.
uint32_t ReadGraphPixelAlpha(int graph, int x, int y);
// The frame number the tag of the graph's picture shows, -1 for none.
int ReadGraphTag(int graph, int width, int height);

// A copy of the movie call table in place while it lives, for a test to replace slots of.
using MovieCallsInPlace = CallTableOverride<MovieCallTable, MovieCalls>;

class MovieLibraryTest : public ::testing::Test {
protected:
    // Starts the library unless it runs already in this mode.
    static void Start(bool software, int depth = 32);
    static void StopLibrary();
    static void TearDownTestSuite() { StopLibrary(); }
    void SetUp() override;
    void TearDown() override;

    // A 2D graph of the size, without a movie.
    int Graph(int width, int height);
    uint32_t GraphPixel(int graph, int x, int y) { return ReadGraphPixel(graph, x, y); }
    int GraphTag(int graph, int width = 64, int height = 48) { return ReadGraphTag(graph, width, height); }
    // Writes the bytes as a file in the test's folder.
    static void WriteFile(const std::string &name, const MovieBytes &bytes);
    std::string LogText() const;

    MovieLog *Log = nullptr;
    int Blocks = 0;
    // The test's platform calls; the real ones come back after TearDown.
    MovieCallsInPlace Platform;
};
