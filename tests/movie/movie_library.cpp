#include "movie_library.h"
#include "core/lock.h"
#include "graphics/display_mode.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/pixel_format.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include <stdio.h>

uint64_t FakeMovieClock::Microseconds;
int FakeMovieClock::Milliseconds;
uint64_t FakeMovieClock::Flips;
int FakeMovieClock::PlayTime;

void FakeMovieClock::Install()
{
    Microseconds = 1000000;
    Milliseconds = 5000;
    Flips = 1;
    PlayTime = 0;
    MovieClock = {[] { return Microseconds; }, [] { return Milliseconds; }, [] { return Flips; },
                  [](int) { return PlayTime; }};
}

namespace {
bool Running, RunningSoftware;
int RunningDepth;
}  // namespace

void MovieLibraryTest::Start(bool software, int depth)
{
    if (Running && RunningSoftware == software && RunningDepth == depth) return;
    StopLibrary();
    Sys = SystemState{};
    memset(&Screen, 0, sizeof Screen);  // as before any start
    Screen.OverlayFormatIndex = -1;
    Screen.MenuShownState = -1;
    Screen.FrameTime = Screen.RefreshHz = Screen.VSyncThreshold = -1;
    Sys.WindowMode = 1;
    ApplyScreenMode(640, 480, depth, 0, -1);  // before start: recorded only
    if (software) SetHardwareRendering(0);
    ASSERT_EQ(ApiInitLibrary(), 0);
    Running = true;
    RunningSoftware = software;
    RunningDepth = depth;
}

void MovieLibraryTest::StopLibrary()
{
    if (!Running) return;
    Running = false;
    ApiEndLibrary();
}

void MovieLibraryTest::SetUp()
{
    BuildYuvToRgbTables();
    Log = new MovieLog();
    FakeMovieClock::Install();
    EnterLibraryLock();
    // Fonts keep their glyph caches in graphs while texture graphs are in
    // use; those go with every graph at the end of a test, so they go first.
    if (Running) DestroyAllGraphs(0);
    Blocks = TrackedBlockCount();
}

void MovieLibraryTest::TearDown()
{
    if (Running) DestroyAllGraphs(0);  // closes their movies
    EXPECT_EQ(TrackedBlockCount(), Blocks) << "tracked blocks left";
    MovieClock = PlatformMovieClock;
    MovieObjectFactoryHook = nullptr;
    MovieSys.HalveWidthSetting = 0;
    LeaveLibraryLock();
    delete Log;
    Log = nullptr;
}

int MovieLibraryTest::Graph(int width, int height) { return CreateBlankGraph(width, height, 1); }

// The graph's rectangle (0, 0, width, height) as XRGB8888 words, locked once.
static bool ReadGraphPixels(int graph, int x0, int y0, int width, int height, uint32_t *out)
{
    GraphRecord *g = GetGraphRecord(graph);
    Surface2DRecord *s = g ? GetSurface2D(g->Parts[0]) : nullptr;
    if (!s) return false;
    int pitch;
    void *pointer;
    const PixelFormat *format;
    if (LockSurfaceData(s->Data, &pitch, &pointer, 0, nullptr, &format) != 0) return false;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t *p = (const uint8_t *)pointer + (intptr_t)(s->YInData + y0 + y) * pitch +
                               (intptr_t)(s->XInData + x0 + x) * format->PixelByte;
            uint32_t v = 0;
            memcpy(&v, p, format->PixelByte);
            int r, gr, b;
            DecodePixel(format, v, &r, &gr, &b, nullptr);
            out[(size_t)y * width + x] = (uint32_t)(r << 16 | gr << 8 | b);
        }
    UnlockSurfaceData(s->Data, nullptr);
    return true;
}

uint32_t ReadGraphPixel(int graph, int x, int y)
{
    uint32_t v;
    return ReadGraphPixels(graph, x, y, 1, 1, &v) ? v : 0xDEADBEEF;
}

int ReadGraphTag(int graph, int width, int height)
{
    std::vector<uint32_t> pixels((size_t)width * height);
    if (!ReadGraphPixels(graph, 0, 0, width, height, pixels.data())) return -1;
    return ReadXrgbTag((const uint8_t *)pixels.data(), width * 4, width, height);
}

void MovieLibraryTest::WriteFile(const std::string &name, const MovieBytes &bytes)
{
    ASSERT_TRUE(WriteMovieFile(name, bytes)) << name;
}

std::string MovieLibraryTest::LogText() const { return Log->Text(); }
