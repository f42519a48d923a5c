// Graph pixels under Wine, in software rendering and on DirectDraw surfaces:
// rectangle transfers that start outside the part, derived graphs as draw
// screens, surface data locks, fills, Z buffers, colour keys and loss, forced
// 16-bit and 8-bit screen formats, and movie frames copied into graphs.
#include "graph_fixture.h"
#include "d3d/d3d.h"
#include "graphics/dd_graph.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_clients.h"
#include "graphics/image_graph.h"
#include "graphics/screen_surfaces.h"
#include <string>

class GraphIn : public GraphTest, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        StartIn(GetParam());
    }
};

// One instantiation a mode, so that each mode's tests run one after another on one start.
INSTANTIATE_TEST_SUITE_P(Software, GraphIn, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, GraphIn, testing::Values(Render::DirectDraw));

static const uint32_t Ground = 0x102030;

// A 40×40 source written with its top-left at (-10, -10) of a 50×50 graph
// fills (0, 0)-(30, 30) from the source's (10, 10) and nothing else; the same
// into a derived graph leaves the parent's other pixels alone.
TEST_P(GraphIn, RectTransferStartingOutsideThePart)
{
    TestImage source(40, 40);
    source.FillPattern(5);
    IntRect all = {0, 0, 40, 40};
    int g = CreateBlankGraph(50, 50, 1);
    FillGraph(g, Ground);
    ASSERT_EQ(0, TransferImageRectToGraph(nullptr, nullptr, nullptr, nullptr, 0, &source.g, nullptr, &all, -10, -10,
                                          g, 0));
    EXPECT_EQ(0, Mismatches(g, source.g, 10, 10, 0, 0, 30, 30));
    int outside = 0;
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 50; x++)
            if ((x >= 30 || y >= 30) && GraphRgb(g, x, y) != Kept(g, Ground)) outside++;
    EXPECT_EQ(0, outside);
    EXPECT_EQ(0, GetGraphRecord(g)->SourceX);

    int parent = CreateBlankGraph(80, 80, 1);
    FillGraph(parent, Ground);
    int derived = DeriveSubGraph(20, 20, 30, 30, parent);
    ASSERT_EQ(0, TransferImageRectToGraph(nullptr, nullptr, nullptr, nullptr, 0, &source.g, nullptr, &all, -10, -10,
                                          derived, 0));
    ASSERT_EQ(0, TransferImageRectToGraph(nullptr, nullptr, nullptr, nullptr, 0, &source.g, nullptr, &all, 25, 27,
                                          derived, 0));
    EXPECT_EQ(0, Mismatches(derived, source.g, 10, 10, 0, 0, 30, 27));
    EXPECT_EQ(0, Mismatches(derived, source.g, -25, -27, 25, 27, 5, 3));
    outside = 0;
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 80; x++)
            if ((x < 20 || y < 20 || x >= 50 || y >= 50) && GraphRgb(parent, x, y) != Kept(parent, Ground)) outside++;
    EXPECT_EQ(0, outside);
}

TEST_P(GraphIn, DerivedDrawScreenIsClearedInItsOwnRectangle)
{
    SetNewGraphDrawable(1);
    int parent = CreateBlankGraph(64, 64, 1);
    FillGraph(parent, 0xFF0000);
    int derived = DeriveSubGraph(16, 16, 20, 20, parent);
    ASSERT_EQ(0, SelectDrawScreen(derived));
    EXPECT_EQ(derived, GetCurrentDrawScreen());
    SetBackground(0, 0, 255);
    ASSERT_EQ(0, ClearDrawTarget());
    int wrong = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            bool inside = x >= 16 && x < 36 && y >= 16 && y < 36;
            wrong += GraphRgb(parent, x, y) != Kept(parent, inside ? 0x0000FF : 0xFF0000);
        }
    EXPECT_EQ(0, wrong);

    // Destroying the selected graph selects the back screen first.
    ASSERT_EQ(0, DestroyGraph(derived, 0));
    EXPECT_EQ(DrawScreenBack, GetCurrentDrawScreen());
    SetBackground(0, 255, 0);
    ASSERT_EQ(0, ClearDrawTarget());
    if (Mode == Render::Software) {
        EXPECT_EQ(&Screen.BackImage, Screen.TargetImage);
        EXPECT_EQ(EncodePixel(Screen.BackImage.Format, 0, 255, 0, 255),
                  *(const uint32_t *)(Screen.BackImage.Pixels + 8 * Screen.BackImage.Pitch + 8 * 4));
    } else {
        EXPECT_EQ(EncodeScreenColor(0, 255, 0), SurfacePixel(Screen.BackSurface, 8, 8));
    }
    EXPECT_EQ(Kept(parent, 0x0000FF), GraphRgb(parent, 20, 20));  // the parent keeps the shared pixels
}

TEST_P(GraphIn, ClearingSetsTheZBufferFar)
{
    SetNewGraphDrawable(1);
    int g = CreateBlankGraph(24, 16, 1);
    Surface2DRecord *part = PartOf(g);
    if (Mode == Render::DirectDraw) {
        // A surface takes a Z buffer of Direct3D's 16-bit Z format.
        ASSERT_EQ(0, AttachSurfaceZBuffer(part->Data, 1));
        SurfaceData *d = DataOf(g);
        ASSERT_NE(nullptr, d->ZSurface);
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof desc;
        d->ZSurface->GetSurfaceDesc(&desc);
        EXPECT_EQ((DWORD)DDPF_ZBUFFER, desc.ddpfPixelFormat.dwFlags);
        EXPECT_EQ(16u, desc.ddpfPixelFormat.dwZBufferBitDepth);
        EXPECT_EQ(std::string::npos, Log->File().find("Ｚバッファの作成に失敗しました"));
        return;
    }
    ASSERT_EQ(0, AttachSurfaceZBuffer(part->Data, 1));
    SurfaceData *d = DataOf(g);
    FillMEMIMGRaw(&d->ZImage, nullptr, 0x1234);
    ASSERT_EQ(0, SelectDrawScreen(g));
    SetBackground(9, 99, 199);
    ASSERT_EQ(0, ClearDrawTarget());
    int wrong = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 24; x++) {
            wrong += ((const uint16_t *)(d->ZImage.Pixels + y * d->ZImage.Pitch))[x] != 0xFFFF;
            wrong += GraphRgb(g, x, y) != Kept(g, 0x0963C7);
        }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, AttachSurfaceZBuffer(part->Data, 0));
    EXPECT_FALSE(HasMEMIMGPixels(&d->ZImage));
}

TEST_P(GraphIn, SurfaceDataLocksAndFills)
{
    int g = CreateBlankGraph(32, 8, 1);
    int data = PartOf(g)->Data;
    SurfaceData *d = GetSurfaceData(data);
    int pitch1, pitch2;
    void *p1, *p2;
    IntRect other = {4, 4, 8, 8};
    ASSERT_EQ(0, LockSurfaceData(data, &pitch1, &p1, 0, nullptr, nullptr));
    int locks = Seam.Count(DDCallLock);
    EXPECT_EQ(-2, LockSurfaceData(data, &pitch2, &p2, 0, &other, nullptr));
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(pitch1, pitch2);
    EXPECT_EQ(locks, Seam.Count(DDCallLock));
    EXPECT_EQ(0, UnlockSurfaceData(data, nullptr));
    EXPECT_EQ(1, d->LockCount);
    EXPECT_EQ(0, UnlockSurfaceData(data, nullptr));
    EXPECT_EQ(-1, UnlockSurfaceData(data, nullptr));

    FillGraph(g, Ground);
    if (Mode == Render::Software) {
        EXPECT_EQ(-1, FillSurfaceData(data, 255, 0, 0, 255));
        EXPECT_EQ(Kept(g, Ground), GraphRgb(g, 3, 3));
    } else {
        EXPECT_EQ(0, FillSurfaceData(data, 255, 0, 0, 255));
        EXPECT_EQ(0xFF0000u, GraphRgb(g, 31, 7));
    }
    EXPECT_EQ(-1, LockSurfaceData(0x38000000 | 0x7FFF, &pitch1, &p1, 0, nullptr, nullptr));
}

TEST_P(GraphIn, SurfacesComeBackUnderTheirHandles)
{
    Draw.NewGraph.TransColor = 0xFF00FF;
    int g = CreateBlankGraph(16, 16, 1);
    int data = PartOf(g)->Data;
    ASSERT_EQ(0, ReleaseSurfaceDataSurface(data));
    SurfaceData *d = GetSurfaceData(data);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(nullptr, d->Surface);
    EXPECT_FALSE(HasMEMIMGPixels(&d->Image));
    Seam.Calls.clear();
    ASSERT_EQ(0, CreateSurfaceDataSurface(data));
    EXPECT_EQ(d, GetSurfaceData(data));
    EXPECT_EQ(0, ApplySurfaceColorKey(data));
    if (Mode == Render::Software) {
        ASSERT_TRUE(HasMEMIMGPixels(&d->Image));
        EXPECT_EQ(EncodePixel(d->Image.Format, 255, 0, 255, 255), d->Image.TransColor);
        EXPECT_EQ(0, Seam.Count(DDCallSetColorKey));
    } else {
        ASSERT_NE(nullptr, d->Surface);
        const DDCall *key = Seam.Last(DDCallSetColorKey);
        ASSERT_NE(nullptr, key);
        EXPECT_EQ((DWORD)DDCKEY_SRCBLT, key->Flags);
        // The key holds the colour bits only: DirectDraw matches no pixel
        // against a key with the unused bits set.
        EXPECT_EQ(EncodeScreenColor(255, 0, 255) & ~Screen.ScreenFormat.NM, (uint32_t)key->Width);
    }
    // A lost surface is restored and reported, so that its pixels are reloaded.
    IDirectDrawSurface7 *surface = d->Surface;
    Seam.Answer = [surface](DDCall *c) -> HRESULT {
        if (c->Id == DDCallIsLost && c->Object == surface) return DDERR_SURFACELOST;
        if (c->Id == DDCallRestore) return DDSeamHandled;
        return DD_OK;
    };
    int expected = Mode == Render::Software ? 0 : -1;
    EXPECT_EQ(expected, CheckSurfaceDataLost(data));
    EXPECT_EQ(expected, RestoreAllSurface2D());
    EXPECT_EQ(0, RestoreGraphSurfaces(g));
    int restores = 0;
    for (const DDCall &c : Seam.Calls) restores += c.Id == DDCallRestore && c.Object == surface && surface;
    EXPECT_EQ(Mode == Render::Software ? 0 : 3, restores);
    Seam.Answer = nullptr;

    // A record whose pixels cannot be drawn into takes no Z buffer.
    d->Format.DrawValid = 0;
    EXPECT_EQ(-1, AttachSurfaceZBuffer(data, 1));
}

TEST_F(GraphTest, SurfacesWiderThanTheScreenLiveInSystemMemory)
{
    StartIn(Render::DirectDraw);
    int narrow = CreateBlankGraph(64, 8, 1), wide = CreateBlankGraph(700, 8, 1);
    EXPECT_EQ(0, DataOf(narrow)->Format.SystemMemory);
    EXPECT_EQ(1, DataOf(wide)->Format.SystemMemory);
    EXPECT_EQ(SurfaceFormatStandard, DataOf(wide)->FormatIndex);
    // Alpha channels and blend graphs always live in memory images.
    TestImage image(8, 8), alpha(8, 8);
    int withAlpha = CreateGraphForGraphImage(&image.g, &alpha.g, 0);
    EXPECT_EQ(1, DataOf(withAlpha)->MemImgFlag);
    EXPECT_EQ(SurfaceFormatMem32Alpha, DataOf(withAlpha)->FormatIndex);
}

// On screens of 16 bits images are converted into the screen's layout, and
// the colour key is set after the write. A palette screen has no Direct3D
// device, so a start with hardware rendering ends in software rendering.
struct ForcedFormat {
    const char *Name;
    DWORD Flags, Bits, Red, Green, Blue;
};

class ForcedScreen : public GraphTest, public testing::WithParamInterface<ForcedFormat> {
protected:
    DDPIXELFORMAT Format = {};
    void SetUp() override
    {
        GraphTest::SetUp();
        const ForcedFormat &f = GetParam();
        Format.dwSize = sizeof Format;
        Format.dwFlags = f.Flags;
        Format.dwRGBBitCount = f.Bits;
        Format.dwRBitMask = f.Red;
        Format.dwGBitMask = f.Green;
        Format.dwBBitMask = f.Blue;
        ForcedScreenFormat = &Format;
        StartIn(Render::DirectDraw);
    }
    void TearDown() override
    {
        Stop();  // the next start must not take this one's format
        GraphTest::TearDown();
        ForcedScreenFormat = nullptr;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, ForcedScreen,
                         testing::Values(ForcedFormat{"RGB565", DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F},
                                         ForcedFormat{"RGB555", DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F},
                                         ForcedFormat{"Palette8", DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0}),
                         [](const testing::TestParamInfo<ForcedFormat> &i) { return std::string(i.param.Name); });

TEST_P(ForcedScreen, ImagesTakeTheScreensLayout)
{
    const ForcedFormat &f = GetParam();
    if (f.Bits == 8) {
        EXPECT_NE(std::string::npos, Log->File().find("現在の画面モードで使用できる描画デバイスが見つかりませんでした"));
        EXPECT_EQ(1, Screen.SoftwareRendering);
        return;
    }
    ASSERT_EQ((int)f.Bits, Screen.ColorDepth);
    TestImage image(20, 12);
    image.FillPattern(9);
    int g = CreateGraphForGraphImage(&image.g, nullptr, 0);
    ASSERT_GT(g, 0);
    SurfaceData *d = DataOf(g);
    ASSERT_NE(nullptr, d->Surface);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    d->Surface->GetSurfaceDesc(&desc);
    EXPECT_EQ(f.Bits, desc.ddpfPixelFormat.dwRGBBitCount);
    EXPECT_EQ(f.Red, desc.ddpfPixelFormat.dwRBitMask);
    Seam.Calls.clear();
    ASSERT_EQ(0, TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &image.g, nullptr, 0, 0, g, 0));
    EXPECT_EQ(0, Seam.Count(DDCallBitBlt));
    EXPECT_EQ(1, Seam.Count(DDCallLock));
    ASSERT_FALSE(Seam.Calls.empty());
    EXPECT_EQ(DDCallSetColorKey, Seam.Calls.back().Id);
    EXPECT_EQ(0, Mismatches(g, image.g));
}

static MovieFrame MovieOf(TestImage &frame)
{
    MovieFrame movie = {};
    movie.Width = frame.g.Width;
    movie.Height = frame.g.Height;
    movie.Image = &frame.g;
    return movie;
}

// A movie's frame into a graph: row by row when the layouts match, through the
// conversion when they differ, and a frame whose right half is alpha as the
// colour and alpha images would be written.
TEST_P(GraphIn, MovieFramesReachTheGraph)
{
    TestImage frame(16, 8);
    frame.FillPattern(2);
    MovieFrame movie = MovieOf(frame);
    int g = CreateBlankGraph(16, 8, 1);
    ASSERT_EQ(0, G_DD_CopyMovieFrameToGraph(&movie, GetGraphRecord(g)));
    EXPECT_EQ(0, Mismatches(g, frame.g));

    TestImage wide(32, 8), colour(16, 8), alpha(16, 8);
    wide.FillPattern(4);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            colour.Set(x, y, wide.Rgb(x, y));
            alpha.Set(x, y, wide.Rgb(16 + x, y));
        }
    movie = MovieOf(wide);
    movie.HalveWidth = 1;
    int halved = CreateGraphForGraphImage(&colour.g, &alpha.g, 0);
    int expected = CreateGraphForGraphImage(&colour.g, &alpha.g, 0);
    ASSERT_EQ(0, G_DD_CopyMovieFrameToGraph(&movie, GetGraphRecord(halved)));
    TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &colour.g, &alpha.g, 0, 0, expected, 0);
    int wrong = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            wrong += GraphRgb(halved, x, y) != GraphRgb(expected, x, y) ||
                     GraphAlpha(halved, x, y) != GraphAlpha(expected, x, y);
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, Mismatches(halved, colour.g));
}

TEST_F(GraphTest, MovieFramesConvertIntoSixteenBitGraphs)
{
    StartIn(Render::Software, 16);
    TestImage frame(16, 8);
    frame.FillPattern(6);
    MovieFrame movie = MovieOf(frame);
    int g = CreateBlankGraph(16, 8, 1);
    ASSERT_EQ(16, DataOf(g)->Format.ColorBitDepth);
    ASSERT_EQ(0, G_DD_CopyMovieFrameToGraph(&movie, GetGraphRecord(g)));
    EXPECT_EQ(0, Mismatches(g, frame.g));
}
