/*
 * Runs the movie tests against a library that is really started and reads the pixels of its graphs
 * back. Start initialises the library in a software or hardware mode at a colour depth, and the
 * library stays up across tests until a different mode or the end of the suite asks for a restart.
 * SetUp installs the fake clocks, takes the library lock and counts tracked blocks. TearDown
 * destroys every graph and compares that count again, then restores the platform clock. Pixel
 * reads lock each graph's surface data and decode the pixels into 0xAARRGGBB words.
 */
#include "movie_library.h"
#include "core/core_state.h"
#include "core/lock.h"
#include "d3d/d3d.h"
#include "graphics/display_mode.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/pixel_format.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include "../d3d/texture_texel.h"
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
    // The lambdas read the statics on every call, so a test can move the clocks after Install.
    // PlayTime ignores its argument, so every sound reports the same time.
    MovieClock = {[] { return Microseconds; }, [] { return Milliseconds; }, [] { return Flips; },
                  [](int) { return PlayTime; }};
}

namespace {
// The mode the library runs in, kept across tests so Start can tell whether a restart is needed.
bool Running, RunningSoftware;
int RunningDepth;
}  // namespace

void MovieLibraryTest::Start(bool software, int depth)
{
    // A restart costs a full end and init of the library, so a matching mode keeps the running
    // one.
    if (Running && RunningSoftware == software && RunningDepth == depth) return;
    StopLibrary();
    Sys = SystemState{};
    Core = CoreState{};
    // The fields that follow are set to -1 after the memset, so the zeroed fields are not the only
    // starting values.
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
    // The count is taken after the graphs are gone, so TearDown measures only what this test
    // leaves.
    Blocks = TrackedBlockCount();
}

void MovieLibraryTest::TearDown()
{
    if (Running) DestroyAllGraphs(0);  // closes their movies
    EXPECT_EQ(TrackedBlockCount(), Blocks) << "tracked blocks left";
    MovieClock = PlatformMovieClock;
    MovieSys.HalveWidthSetting = 0;
    LeaveLibraryLock();
    delete Log;
    Log = nullptr;
}

int MovieLibraryTest::Graph(int width, int height) { return CreateBlankGraph(width, height, 1); }

// Where the graph's pixel (x, y) lies: its surface data and the place in it
// (a 2D graph's one part, or the texture piece that holds the pixel).
static bool LocateGraphPixel(const GraphRecord *g, int x, int y, int *data, int *dx, int *dy)
{
    if (!g->Format.Texture) {
        Surface2DRecord *s = GetSurface2D(g->Parts[0]);
        if (!s) return false;
        *data = s->Data, *dx = s->XInData + x, *dy = s->YInData + y;
        return true;
    }
    // A null result means no texture piece holds the pixel, and the read fails.
    const Surface3DData *p = LocateTexturePixel(g, x, y, dx, dy);
    if (p) *data = p->Data;
    return p != nullptr;
}

// The graph's rectangle as 0xAARRGGBB words (alpha 255 without an alpha
// channel), read after the scene ends.
static bool ReadGraphPixels(int graph, int x0, int y0, int width, int height, uint32_t *out)
{
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return false;
    G_D3D_EndScene();
    int locked = -1, pitch = 0;
    void *pointer = nullptr;
    const PixelFormat *format = nullptr;
    bool read = true;
    for (int y = 0; read && y < height; y++)
        for (int x = 0; read && x < width; x++) {
            int data, dx, dy;
            read = LocateGraphPixel(g, x0 + x, y0 + y, &data, &dx, &dy);
            // Neighbouring pixels usually share one surface data, so its lock is kept until a
            // pixel lies in another one.
            if (read && data != locked) {  // each surface locked once
                if (locked != -1) UnlockSurfaceData(locked, nullptr);
                locked = LockSurfaceData(data, &pitch, &pointer, 0, nullptr, &format) == 0 ? data : -1;
                read = locked != -1;
            }
            if (!read) break;
            // For example, with pitch 256 and 4 bytes per pixel, (dx, dy) = (3, 2) lies 2·256 +
            // 3·4 = 524 bytes in.
            const uint8_t *p = (const uint8_t *)pointer + (intptr_t)dy * pitch + (intptr_t)dx * format->PixelByte;
            uint32_t v = 0;
            memcpy(&v, p, format->PixelByte);
            int r, gr, b, a = 255;
            DecodePixel(format, v, &r, &gr, &b, format->AW ? &a : nullptr);
            out[(size_t)y * width + x] = (uint32_t)(a << 24 | r << 16 | gr << 8 | b);
        }
    if (locked != -1) UnlockSurfaceData(locked, nullptr);
    // False when any pixel failed; in that case out is only partly filled.
    return read;
}

uint32_t ReadGraphPixel(int graph, int x, int y)
{
    uint32_t v;
    // The masked value never exceeds 0xFFFFFF, so 0xDEADBEEF cannot be mistaken for a pixel.
    return ReadGraphPixels(graph, x, y, 1, 1, &v) ? v & 0xFFFFFF : 0xDEADBEEF;
}

uint32_t ReadGraphPixelAlpha(int graph, int x, int y)
{
    uint32_t v;
    return ReadGraphPixels(graph, x, y, 1, 1, &v) ? v : 0xDEADBEEF;
}

int ReadGraphTag(int graph, int width, int height)
{
    std::vector<uint32_t> pixels((size_t)width * height);
    if (!ReadGraphPixels(graph, 0, 0, width, height, pixels.data())) return -1;
    // In little-endian memory each 0xAARRGGBB word is laid out as blue, green, red, alpha, which
    // is the XRGB8888 order the tag reader expects.
    return ReadXrgbTag((const uint8_t *)pixels.data(), width * 4, width, height);
}

void MovieLibraryTest::WriteFile(const std::string &name, const MovieBytes &bytes)
{
    // An ASSERT failure here returns only from WriteFile, not from the calling test.
    ASSERT_TRUE(WriteMovieFile(name, bytes)) << name;
}

std::string MovieLibraryTest::LogText() const { return Log->Text(); }
