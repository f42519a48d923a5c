// What the movie tests share: the fixtures (made once per program), a player
// opened over an in-memory file, bounded waits, and the log of the build.
#pragma once
#include "core/memory.h"
#include "memory_files.h"
#include "movie/theora_player.h"
#include "movie_fixture.h"
#include <gtest/gtest.h>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#ifdef _WIN32
#include "log_capture.h"
#else
#include "core/host/log_host.h"
#endif

enum class Fixture { Plain, Sound, SmallPages, EmptyPackets, HeadersOnly, Textured, Short };

inline MovieFixture FixtureOptions(Fixture which)
{
    MovieFixture f;
    switch (which) {
    case Fixture::Sound: f.Sound = true; break;
    case Fixture::SmallPages: f.PageFill = 40; f.Textured = true; break;
    case Fixture::EmptyPackets: f.Empty = {5, 6, 21, 39}; break;
    case Fixture::HeadersOnly: f.HeadersOnly = true; break;
    case Fixture::Textured: f.Textured = true; break;
    case Fixture::Short: f.Frames = 4; f.KeyInterval = 2; break;
    default: break;
    }
    return f;
}

const MovieBytes &FixtureBytes(Fixture which);

// Polls until the condition holds, at most `ms` milliseconds; the answer.
template <class F> bool WaitFor(F condition, int ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline int ElapsedMs(std::chrono::steady_clock::time_point since)
{
    using namespace std::chrono;
    return (int)duration_cast<milliseconds>(steady_clock::now() - since).count();
}

// The frames the stock holds now.
std::set<int> StockedFrames(TheoraContext *c);
const FrameStockSlot *SlotOf(TheoraContext *c, int frame);
// The luma of a stocked frame, width × height bytes.
MovieBytes StockedLuma(TheoraContext *c, int frame);

// A player over an in-memory copy of the bytes, closed with the scope.
struct OpenedMovie {
    int File;
    TheoraContext *Context;
    explicit OpenedMovie(const MovieBytes &bytes, int stock = 10)
        : File(AddMemoryFile(bytes)), Context(OpenTheoraMovie(&MemoryFileTable, File, stock))
    {
    }
    ~OpenedMovie()
    {
        if (Context) CloseTheoraMovie(Context);
        RemoveMemoryFile(File);
    }
    MemoryFile *Memory() { return GetMemoryFile(File); }
};

// The log as the build writes it: Log.txt under Wine, memory natively.
struct MovieLog {
#ifdef _WIN32
    LogCapture Capture;
    std::string Text() const { return Capture.Text(); }
    void Clear() { Capture.Clear(); }
#else
    MovieLog() { ClearHostLog(); }
    std::string Text() const { return HostLogText(); }
    void Clear() { ClearHostLog(); }
#endif
};

// A test of the player: the conversion tables built, the log kept, and no
// tracked block left at its end.
struct TheoraTest : ::testing::Test {
    int Blocks = TrackedBlockCount();
    MovieLog Log;
    TheoraTest() { BuildYuvToRgbTables(); }
    ~TheoraTest() override { EXPECT_EQ(TrackedBlockCount(), Blocks) << "tracked blocks left"; }
};
