/*
 * Implements the test image helpers and the GraphTest fixture, which keeps the library started
 * across consecutive tests that ask for the same start and reads graph pixels back as colours.
 * StartIn records the start in the file-local Shared record, and SetUp reuses it when it is
 * running instead of starting the display again. TearDown destroys the test's graphs and puts
 * drawing and new-graph settings back, so the next test finds the start as StartIn left it. Pixel
 * readers lock a graph's SurfaceData, copy one pixel and decode it through its format or palette.
 */
#include "graph_fixture.h"
#include "core/lock.h"
#include "d3d/d3d.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "dd_recording_calls.h"
#include "graphics/image_graph.h"
#include "log_capture.h"
#include "morva/morva.h"
#include "graphics/display_mode.h"
#include <string.h>

// The alpha flag picks ARGB8888 over XRGB8888; both keep eight bits a channel.
TestImage::TestImage(int width, int height, bool alpha)
{
    if (alpha)
        CreateARGB8888GraphImage(width, height, &g);
    else
        CreateXRGB8888GraphImage(width, height, &g);
}

void TestImage::Set(int x, int y, uint32_t rgb, int alpha)
{
    // Splits 0xRRGGBB into channels: 0x102030 gives red 0x10, green 0x20, blue 0x30.
    SetGraphImagePixel(&g, x, y, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, alpha);
}

uint32_t TestImage::Rgb(int x, int y) const
{
    int r, gr, b;
    GetGraphImagePixel(&g, x, y, &r, &gr, &b, nullptr);
    return (uint32_t)(r << 16 | gr << 8 | b);
}

void TestImage::FillPattern(unsigned seed)
{
    // Red depends on x, green on y and blue on both, with alpha from x and y; at seed 0, pixel (1,
    // 0) gets red 37, green 0, blue 11 and alpha 5.
    for (int y = 0; y < g.Height; y++)
        for (int x = 0; x < g.Width; x++)
            Set(x, y, (uint32_t)((x * 37 + seed) & 0xFF) << 16 | (uint32_t)((y * 53 + seed) & 0xFF) << 8 |
                          (uint32_t)((x * 11 + y * 7 + seed * 3) & 0xFF),
                (x * 5 + y * 3) & 0xFF);
}

namespace {

// Describes the start that is running, so StartIn can tell whether a test's request matches it.
struct SharedStart {
    bool Running;
    Render Mode;
    int Depth;
    const DDPIXELFORMAT *Forced;
    // The tracked block count taken at start, which later tests inherit as their
    // LiveBlocksAtStart.
    int Blocks;
    // The new-graph settings just after start, which TearDown copies back after each test.
    GraphCreateSettings Settings;
};
SharedStart Shared;

// The program's end ends a start that the last test left running.
struct SharedStartEnd : testing::Environment {
    void TearDown() override
    {
        if (!Shared.Running) return;
        Shared.Running = false;
        LeaveLibraryLock();
        ApiEndLibrary();
        StopRecordingDDCalls();
    }
};
// Registering at static initialisation makes gtest run TearDown once, after every test.
testing::Environment *const SharedEnd = testing::AddGlobalTestEnvironment(new SharedStartEnd);

}  // namespace

void GraphTest::SetUp()
{
    // With no start running, the display's own SetUp runs; otherwise only the per-test state the
    // reused start needs is set here.
    if (!Shared.Running) {
        DisplayTest::SetUp();
        return;
    }
    Log = new LogCapture();
    Seam.Calls.clear();
    Seam.Answer = nullptr;
    // Each test records its own DirectDraw calls, with no answer override from the previous test.
    RecordDDCalls(RecordSeamCall);
    LiveBlocksAtStart = Shared.Blocks;
    Window = Sys.MainWindow;
    Started = true;
    Mode = Shared.Mode;
}

void GraphTest::TearDown()
{
    // Started is set only when SetUp reused the start or StartIn started it, so a test that never
    // started leaves nothing to reset.
    if (Shared.Running && Started) {
        Seam.Answer = nullptr;
        DestroyAllGraphs(0);
        SelectDrawScreen(DrawScreenFront);
        ChangeBlendMode(BlendNone, 0);
        SetBrightPacked(BrightWhite);
        SelectBlendGraph(-1, 0, 0);
        SetDrawFilter(0);
        SetZWriteEnabled(0);
        SetZCompareFunction(4);
        SetDrawZValue(0.2f);
        Draw.NewGraph = Shared.Settings;
        Started = false;  // so that the display's tear-down leaves it running
    }
    DisplayTest::TearDown();
}

void GraphTest::Stop()
{
    // Cleared first so no later SetUp reuses a start that no longer exists.
    Shared.Running = false;
    DisplayTest::Stop();
}

void GraphTest::StartIn(Render render, int depth)
{
    if (Shared.Running) {
        // A running start is kept only if mode, depth and forced screen format all match.
        if (Shared.Mode == render && Shared.Depth == depth && Shared.Forced == ForcedScreenFormat) return;
        // Another start: end this one and begin as a fresh test does.
        Stop();
        DisplayTest::TearDown();
        DisplayTest::SetUp();
    }
    Mode = render;
    // Software rendering has to be chosen before Start.
    if (render == Render::Software) SetHardwareRendering(0);
    ASSERT_EQ(0, Start(1, 640, 480, depth));
    SetNewGraphTexture(0);
    // Taken after SetNewGraphTexture so restored settings keep new graphs 2D.
    Shared = {true, render, depth, ForcedScreenFormat, LiveBlocksAtStart, Draw.NewGraph};
}

Surface2DRecord *GraphTest::PartOf(int graph) const
{
    GraphRecord *g = GetGraphRecord(graph);
    // Only the graph's first part is looked at.
    return g ? GetSurface2D(g->Parts[0]) : nullptr;
}

SurfaceData *GraphTest::DataOf(int graph) const
{
    Surface2DRecord *s = PartOf(graph);
    return s ? GetSurfaceData(s->Data) : nullptr;
}

uint32_t GraphTest::ReadPixel(int graph, int x, int y, const PixelFormat **format, const MEMIMG **image)
{
    Surface2DRecord *s = PartOf(graph);
    SurfaceData *d = DataOf(graph);
    // Failures return this value, which GraphRgb passes on unchanged.
    if (!s || !d) return 0xDEADBEEF;
    int pitch;
    void *pointer;
    if (LockSurfaceData(s->Data, &pitch, &pointer, 0, nullptr, format) != 0) return 0xDEADBEEF;
    // For a part at (5, 4) in its data, pixel (2, 1) with pitch 160 and 4 bytes a pixel starts (4
    // + 1) * 160 + (5 + 2) * 4 = 828 bytes in.
    const uint8_t *p = (const uint8_t *)pointer + (intptr_t)(s->YInData + y) * pitch +
                       (intptr_t)(s->XInData + x) * (*format)->PixelByte;
    uint32_t v = 0;
    // Only PixelByte bytes are copied, landing in v's low bytes on a little-endian machine.
    memcpy(&v, p, (*format)->PixelByte);
    UnlockSurfaceData(s->Data, nullptr);
    *image = d->MemImgFlag ? &d->Image : nullptr;
    return v;
}

uint32_t GraphTest::GraphRgb(int graph, int x, int y)
{
    const PixelFormat *f;
    const MEMIMG *img;
    uint32_t v = ReadPixel(graph, x, y, &f, &img);
    if (v == 0xDEADBEEF) return v;
    int r, g, b;
    // One byte a pixel is an index: into the image's own palette for a memory image, else into the
    // screen's palette.
    if (f->PixelByte == 1 && img) {  // a palette image: the entry in the image kind's colours
        uint32_t entry = img->Kind == MemImgColor16 ? ((const uint16_t *)img->Palette)[v]
                                                    : ((const uint32_t *)img->Palette)[v];
        DecodePixel(GetStandardPixelFormat(img->Kind, 0, 0), entry, &r, &g, &b, nullptr);
    } else if (f->PixelByte == 1) {  // a palette screen's surface
        const PALETTEENTRY &e = Screen.PaletteEntries[v & 0xFF];
        r = e.peRed, g = e.peGreen, b = e.peBlue;
    } else {
        DecodePixel(f, v, &r, &g, &b, nullptr);
    }
    return (uint32_t)(r << 16 | g << 8 | b);
}

int GraphTest::GraphAlpha(int graph, int x, int y)
{
    const PixelFormat *f;
    const MEMIMG *img;
    uint32_t v = ReadPixel(graph, x, y, &f, &img);
    // Formats with no alpha bits read as fully opaque.
    if (f->AW == 0) return 255;
    int a;
    DecodePixel(f, v, nullptr, nullptr, nullptr, &a);
    return a;
}

uint32_t GraphTest::Kept(int graph, uint32_t rgb)
{
    const PixelFormat *f;
    const MEMIMG *img;
    ReadPixel(graph, 0, 0, &f, &img);
    // Palette formats return the colour unchanged.
    if (f->PixelByte == 1) return rgb;
    int r, g, b;
    // Encoding and decoding again drops whatever the format cannot hold, giving the colour a graph
    // pixel would show.
    DecodePixel(f, EncodePixel(f, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 255), &r, &g, &b, nullptr);
    return (uint32_t)(r << 16 | g << 8 | b);
}

int GraphTest::Mismatches(int graph, const GraphImage &image, int sx, int sy, int x, int y, int w, int h)
{
    int bad = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) {
            int r, g, b;
            GetGraphImagePixel(&image, sx + i, sy + j, &r, &g, &b, nullptr);
            if (GraphRgb(graph, i, j) != Kept(graph, (uint32_t)(r << 16 | g << 8 | b))) bad++;
        }
    return bad;
}

int GraphTest::Mismatches(int graph, const GraphImage &image, int sx, int sy)
{
    GraphRecord *g = GetGraphRecord(graph);
    // A handle with no record gives -1 rather than a count.
    return g ? Mismatches(graph, image, sx, sy, 0, 0, g->Width, g->Height) : -1;
}

int GraphTest::GraphOf(const GraphImage &image)
{
    // Returns -1 if either the creation or the write fails.
    int h = CreateGraphForGraphImage(&image, nullptr, 0);
    if (h == -1) return -1;
    if (TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &image, nullptr, 0, 0, h, 0) != 0) return -1;
    return h;
}

void GraphTest::FillGraph(int graph, uint32_t rgb)
{
    GraphRecord *g = GetGraphRecord(graph);
    // An opaque XRGB image of the graph's size is written over the whole graph from (0, 0).
    TestImage fill(g->Width, g->Height);
    for (int y = 0; y < g->Height; y++)
        for (int x = 0; x < g->Width; x++) fill.Set(x, y, rgb);
    IntRect all = {0, 0, g->Width, g->Height};
    TransferImageRectToGraph(nullptr, nullptr, nullptr, nullptr, 0, &fill.g, nullptr, &all, 0, 0, graph, 0);
}
