// Texture graphs under Wine (wined3d on llvmpipe): images written into their
// pieces read back exactly, forced piece sizes, rectangle transfers across
// piece borders, derived graphs sharing textures, a failed texture, and the
// pieces around a lost device.
#include "core/lock.h"
#include "d3d/d3d.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_tiles.h"
#include "display_fixture.h"
#include "dd_recording_calls.h"
#include "graphics/draw_geometry.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/screen_surfaces.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/surface_data.h"
#include "image/graph_image.h"
#include "texture_texel.h"
#include <string>

static int TextureCreations, FailTextureAt;
static HRESULT FailNthTexture(DDCall *call)
{
    if (call->Id == DDCallCreateSurface && (call->Flags & DDSCAPS_TEXTURE) && ++TextureCreations == FailTextureAt)
        return DDERR_OUTOFVIDEOMEMORY;
    return DD_OK;
}

// Refuses every lock of one surface, and counts the system-memory textures made.
static const void *LockRefused;
static int WorkTextures;
static HRESULT RefuseLock(DDCall *call)
{
    if (call->Id == DDCallCreateSurface && (call->Flags & (DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY)) ==
                                                 (DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY))
        WorkTextures++;
    return call->Id == DDCallLock && call->Object == LockRefused ? DDERR_SURFACEBUSY : DD_OK;
}

class TileDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(0, Start(1, 640, 480, 32));
        ASSERT_EQ(1, D3D.Started);
        EnterLibraryLock();
        Usable = Draw.Direct3DUsable;
        Draw.Direct3DUsable = 1;
    }
    void TearDown() override
    {
        DDCallHook = nullptr;
        D3D.PieceSizeOverride = 0;
        Draw.Direct3DUsable = Usable;
        DestroyAllGraphs(0);
        LeaveLibraryLock();
        DisplayTest::TearDown();
    }
    // A pattern image: every pixel a colour of its own, the key colour where
    // (x + y) % 7 == 0 when asked.
    void Pattern(GraphImage *image, int w, int h, bool keys = false, uint32_t salt = 0)
    {
        ASSERT_EQ(0, CreateXRGB8888GraphImage(w, h, image));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint32_t c = (uint32_t)((x * 7 + salt) & 0xFF) << 16 | (uint32_t)((y * 5) & 0xFF) << 8 |
                             (uint32_t)((x + y + salt) & 0xFF);
                if (keys && (x + y) % 7 == 0) c = Draw.NewGraph.TransColor;
                ((uint32_t *)((uint8_t *)image->Pixels + y * image->Pitch))[x] = c;
            }
    }
    uint32_t At(const GraphImage &image, int x, int y)
    {
        return ((const uint32_t *)((const uint8_t *)image.Pixels + y * image.Pitch))[x] & 0xFFFFFF;
    }
    int Graph(int w, int h, int alpha = 0)
    {
        int g = CreateSizedGraph(w, h, 1, alpha, 0);
        EXPECT_GT(g, 0);
        GraphRecord *r = GetGraphRecord(g);
        EXPECT_TRUE(r && r->Format.Texture);
        return g;
    }
    int Put(int graph, const GraphImage &image, int sx = 0, int sy = 0)
    {
        return TransferImageToGraph(&image.Format, nullptr, nullptr, "", 0, &image, nullptr, sx, sy, graph, 0);
    }
    // The graph's pixel (x, y) found in the piece that holds it, read after the scene ends.
    uint32_t Read(int graph, int x, int y, int *alpha = nullptr)
    {
        G_D3D_EndScene();
        int tx, ty;
        const Surface3DData *p = LocateTexturePixel(GetGraphRecord(graph), x, y, &tx, &ty);
        if (!p) return 0xDEADBEEF;
        TexelValue t = ReadTexel(p->Data, tx, ty);
        if (alpha) *alpha = t.Alpha;
        return t.Rgb;
    }
    // Pixels of the graph's rectangle differing from the image at (sx + x, sy + y).
    int Mismatches(int graph, const GraphImage &image, int sx, int sy, int x0, int y0, int w, int h)
    {
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) n += Read(graph, x, y) != At(image, sx + x, sy + y);
        return n;
    }
    // The back screen as the draw screen of both renderers, cleared white.
    void WhiteBack()
    {
        ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
        ASSERT_EQ(0, G_D3D_SelectDrawScreen(DrawScreenBack));
        ASSERT_EQ(0, G_D3D_SetViewportFromRect(&Draw.DrawClipRect));
        SetBackground(255, 255, 255);
        ASSERT_EQ(0, ClearDrawTarget());
    }
    // The back screen's colour at a point, read after the scene ends.
    uint32_t Back(int x, int y)
    {
        G_D3D_EndScene();
        int r = 0, g = 0, b = 0;
        DecodeScreenColor(SurfacePixel(Screen.BackSurface, x, y), &r, &g, &b);
        return (uint32_t)(r << 16 | g << 8 | b);
    }
    // Each channel within the rounding llvmpipe needs.
    static bool Near(uint32_t want, uint32_t got, int margin = 2)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (abs((int)(want >> shift & 0xFF) - (int)(got >> shift & 0xFF)) > margin) return false;
        return true;
    }
    int Usable = 0;
};

TEST_F(TileDisplayTest, AnImageReadsBackExactlyWithKeyPixelsAtAlphaZero)
{
    GraphImage image;
    Pattern(&image, 100, 60, true);
    int g = Graph(100, 60, 1);
    ASSERT_EQ(0, Put(g, image));
    int wrong = 0, wrongAlpha = 0;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 100; x++) {
            int a = -1;
            wrong += Read(g, x, y, &a) != At(image, x, y);
            wrongAlpha += a != ((x + y) % 7 == 0 ? 0 : 255);
        }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, wrongAlpha);
    FreeGraphImage(&image);
}

TEST_F(TileDisplayTest, AForcedPieceSizeCutsTheGraphAndRectanglesCrossBorders)
{
    D3D.PieceSizeOverride = 256;
    int g = Graph(300, 300);
    GraphRecord *r = GetGraphRecord(g);
    ASSERT_EQ(4, r->PartCount);
    const int expect[4][4] = {{256, 256, 256, 256}, {64, 256, 44, 256}, {256, 64, 256, 44}, {64, 64, 44, 44}};
    for (int i = 0; i < 4; i++) {
        Surface3DData *p = GetSurface3DData(r->Parts[i]);
        ASSERT_TRUE(p);
        SurfaceData *d = GetSurfaceData(p->Data);
        EXPECT_EQ(expect[i][0], d->Width) << i;
        EXPECT_EQ(expect[i][1], d->Height) << i;
        EXPECT_EQ(expect[i][2], p->Width) << i;
        EXPECT_EQ(expect[i][3], p->Height) << i;
    }
    GraphImage image, patch;
    Pattern(&image, 300, 300);
    ASSERT_EQ(0, Put(g, image));
    EXPECT_EQ(0, Mismatches(g, image, 0, 0, 240, 240, 40, 40));
    EXPECT_EQ(0, Mismatches(g, image, 0, 0, 0, 0, 8, 8));
    EXPECT_EQ(0, Mismatches(g, image, 0, 0, 292, 292, 8, 8));
    // 100 × 100 of another pattern, taken from (10, 20) of it, at (200, 210): over all four pieces.
    Pattern(&patch, 120, 130, false, 99);
    IntRect s = {10, 20, 110, 120};
    ASSERT_EQ(0, TransferImageRectToGraph(&patch.Format, nullptr, nullptr, "", 0, &patch, nullptr, &s, 200, 210, g, 0));
    EXPECT_EQ(0, Mismatches(g, patch, 10 - 200, 20 - 210, 200, 210, 100, 90));
    EXPECT_EQ(0, Mismatches(g, image, 0, 0, 190, 200, 10, 100));  // left of it unchanged
    EXPECT_EQ(0, Mismatches(g, image, 0, 0, 200, 200, 100, 10));  // above it unchanged
    // Nowhere on the graph: nothing changes.
    ASSERT_EQ(0, TransferImageRectToGraph(&patch.Format, nullptr, nullptr, "", 0, &patch, nullptr, &s, 400, 0, g, 0));
    FreeGraphImage(&image);
    FreeGraphImage(&patch);
}

TEST_F(TileDisplayTest, ADerivedGraphWritesIntoItsPlaceOfTheSharedTextureAndOutlivesItsParent)
{
    int parent = Graph(64, 64);
    ASSERT_EQ(0, FillGraphColor(parent, 255, 0, 0, 255));
    int child = DeriveSubGraph(16, 16, 32, 32, parent);
    ASSERT_GT(child, 0);
    Surface3DData *p = GetSurface3DData(GetGraphRecord(parent)->Parts[0]);
    Surface3DData *c = GetSurface3DData(GetGraphRecord(child)->Parts[0]);
    ASSERT_TRUE(p && c);
    EXPECT_EQ(p->Data, c->Data);
    GraphImage blue;
    ASSERT_EQ(0, CreateXRGB8888GraphImage(32, 32, &blue));
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) ((uint32_t *)((uint8_t *)blue.Pixels + y * blue.Pitch))[x] = 0x0000FF;
    IntRect s = {0, 0, 32, 32};
    ASSERT_EQ(0, TransferImageRectToGraph(&blue.Format, nullptr, nullptr, "", 0, &blue, nullptr, &s, 0, 0, child, 0));
    EXPECT_EQ(0x0000FFu, Read(parent, 16, 16));
    EXPECT_EQ(0x0000FFu, Read(parent, 47, 47));
    EXPECT_EQ(0xFF0000u, Read(parent, 15, 16));
    EXPECT_EQ(0xFF0000u, Read(parent, 48, 47));
    EXPECT_EQ(0x0000FFu, Read(child, 0, 0));

    int data = c->Data;
    ASSERT_EQ(0, DestroyGraph(parent, 0));
    ASSERT_TRUE(GetSurfaceData(data));
    EXPECT_EQ(0x0000FFu, Read(child, 31, 31));
    ASSERT_EQ(0, DestroyGraph(child, 0));
    EXPECT_FALSE(GetSurfaceData(data));
    FreeGraphImage(&blue);
}

// A texture that refuses its lock is written through a system-memory work
// texture and the device's Load, into the piece's own place of the texture.
TEST_F(TileDisplayTest, ATextureThatCannotBeLockedIsWrittenThroughAWorkTexture)
{
    int parent = Graph(64, 64);
    ASSERT_EQ(0, FillGraphColor(parent, 255, 0, 0, 255));
    int child = DeriveSubGraph(16, 16, 32, 32, parent);
    GraphImage image;
    Pattern(&image, 32, 32);
    LockRefused = GetSurfaceData(GetSurface3DData(GetGraphRecord(child)->Parts[0])->Data)->Surface;
    WorkTextures = 0;
    DDCallHook = RefuseLock;
    ASSERT_EQ(0, Put(child, image));
    DDCallHook = nullptr;
    EXPECT_EQ(1, WorkTextures);
    EXPECT_EQ(0, Mismatches(child, image, 0, 0, 0, 0, 32, 32));
    int red = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            if (x < 16 || x >= 48 || y < 16 || y >= 48) red += Read(parent, x, y) == 0xFF0000u;
    EXPECT_EQ(64 * 64 - 32 * 32, red);
    FreeGraphImage(&image);
}

TEST_F(TileDisplayTest, ADerivedGraphOfSeveralPiecesGetsTheOverlaps)
{
    D3D.PieceSizeOverride = 64;
    int parent = Graph(128, 128);
    ASSERT_EQ(4, GetGraphRecord(parent)->PartCount);
    GraphImage image;
    Pattern(&image, 128, 128);
    ASSERT_EQ(0, Put(parent, image));
    int child = DeriveSubGraph(40, 50, 60, 30, parent);
    ASSERT_GT(child, 0);
    GraphRecord *r = GetGraphRecord(child);
    ASSERT_EQ(4, r->PartCount);
    Surface3DData *last = GetSurface3DData(r->Parts[3]);
    EXPECT_EQ(24, last->X);
    EXPECT_EQ(14, last->Y);
    EXPECT_EQ(36, last->Width);
    EXPECT_EQ(16, last->Height);
    EXPECT_EQ(64, last->SourceX);  // the overlap's top-left in the parent
    EXPECT_EQ(64, last->SourceY);
    EXPECT_EQ(0, Mismatches(child, image, 40, 50, 0, 0, 60, 30));
    FreeGraphImage(&image);
}

TEST_F(TileDisplayTest, AFailedThirdTextureLeavesNothingBehind)
{
    D3D.PieceSizeOverride = 64;
    int pieces = D3D.Pieces.Count, textures = SurfaceDataTable.Count;
    TextureCreations = 0;
    FailTextureAt = 3;
    DDCallHook = FailNthTexture;
    EXPECT_EQ(-1, CreateSizedGraph(200, 64, 1, 0, 0));
    DDCallHook = nullptr;
    EXPECT_EQ(3, TextureCreations);
    EXPECT_EQ(pieces, D3D.Pieces.Count);
    EXPECT_EQ(textures, SurfaceDataTable.Count);
}

TEST_F(TileDisplayTest, TooManyPiecesFailWithTheMessage)
{
    D3D.PieceSizeOverride = 32;
    int pieces = D3D.Pieces.Count;
    EXPECT_EQ(-1, CreateSizedGraph(32 * 9, 32 * 8, 1, 0, 0));
    EXPECT_EQ(pieces, D3D.Pieces.Count);
    EXPECT_NE(std::string::npos, Log->File().find("エラー：画像の分割数が最大数の 64 を超えました"));
}

TEST_F(TileDisplayTest, AfterALostDeviceTexturesComeBackEmptyAndTheGraphIsRefilled)
{
    int g = Graph(64, 64);
    GraphImage image;
    Pattern(&image, 64, 64);
    ASSERT_EQ(0, Put(g, image));
    int piece = GetGraphRecord(g)->Parts[0];
    ASSERT_EQ(0, G_D3D_ReleaseObject());
    ASSERT_EQ(0, G_D3D_ReacquireObject());
    ASSERT_TRUE(GetSurface3DData(piece));
    EXPECT_GT(Mismatches(g, image, 0, 0, 0, 0, 64, 64), 0);  // empty again
    ASSERT_EQ(0, Put(g, image));
    EXPECT_EQ(0, Mismatches(g, image, 0, 0, 0, 0, 64, 64));
    FreeGraphImage(&image);
}

TEST_F(TileDisplayTest, FillColourFillsEveryPiece)
{
    D3D.PieceSizeOverride = 64;
    int g = Graph(100, 100, 1);
    ASSERT_EQ(4, GetGraphRecord(g)->PartCount);
    ASSERT_EQ(0, FillGraphColor(g, 10, 200, 30, 128));
    int a = 0;
    EXPECT_EQ(0x0AC81Eu, Read(g, 99, 99, &a));
    EXPECT_EQ(128, a);
    EXPECT_EQ(0x0AC81Eu, Read(g, 0, 0));
}

// A 48 × 40 graph sits on a 64 × 64 texture: written under a lock or through a
// work texture, the texture's unused part repeats the graph's last column and
// row; a rectangle written away from those edges leaves it as it is.
TEST_F(TileDisplayTest, TheTexturesUnusedPartRepeatsTheGraphsLastColumnAndRow)
{
    GraphImage image, other;
    Pattern(&image, 48, 40);
    Pattern(&other, 8, 8, false, 77);
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "through a work texture" : "under a lock");
        int g = Graph(48, 40);
        const Surface3DData *p = GetSurface3DData(GetGraphRecord(g)->Parts[0]);
        SurfaceData *d = GetSurfaceData(p->Data);
        ASSERT_EQ(64, d->Width);
        ASSERT_EQ(64, d->Height);
        if (refuse) {
            LockRefused = d->Surface;
            DDCallHook = RefuseLock;
        }
        ASSERT_EQ(0, Put(g, image));
        IntRect inside = {0, 0, 8, 8};
        ASSERT_EQ(0, TransferImageRectToGraph(&other.Format, nullptr, nullptr, "", 0, &other, nullptr, &inside, 10,
                                              10, g, 0));
        DDCallHook = nullptr;
        G_D3D_EndScene();
        int misses = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                if (x < 48 && y < 40) continue;
                uint32_t want = At(image, x < 48 ? x : 47, y < 40 ? y : 39), got = ReadTexel(p->Data, x, y).Rgb;
                if (want != got && misses++ < 3)
                    ADD_FAILURE() << "texel (" << x << ", " << y << "): " << std::hex << got << ", want " << want;
            }
        EXPECT_EQ(0, misses);
        DestroyGraph(g, 0);
    }
    FreeGraphImage(&other);
    FreeGraphImage(&image);
}

// Multiply (mode 4) at 255 on a white ground: key pixels and texels of alpha
// 0 leave the ground white, as software leaves it; every other pixel shows
// the texel (white times it).
TEST_F(TileDisplayTest, MultiplyLeavesTheGroundUnderKeyAndAlphaZeroTexels)
{
    GraphImage image;
    Pattern(&image, 48, 40, true);
    for (int alpha : {0, 1}) {
        SCOPED_TRACE(alpha ? "alpha graph" : "keyed graph");
        int g = Graph(48, 40, alpha);
        ASSERT_EQ(0, Put(g, image));
        WhiteBack();
        ChangeBlendMode(BlendMultiply, 255);
        ASSERT_EQ(0, DrawGraphAtPoint(20, 10, g, 1));
        ChangeBlendMode(BlendNone, 255);
        int misses = 0;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 48; x++) {
                uint32_t want = (x + y) % 7 == 0 ? 0xFFFFFFu : At(image, x, y), got = Back(20 + x, 10 + y);
                if (!Near(want, got) && misses++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << ", want " << want;
            }
        EXPECT_EQ(0, misses);
        DestroyGraph(g, 0);
    }
    FreeGraphImage(&image);
}

// A polygon's u, v run 0..1 across the graph: a fan over (0, 0)-(96, 80),
// moved a quarter pixel, shows a 48 × 40 graph at twice its size, pixel
// (x, y) showing texel (x / 2, y / 2), through Direct3D (on a 64 × 64
// texture) as through the software triangles. With pixel centres at +0.5
// every pixel samples at least an eighth of a texel from a texel edge; with
// centres on whole coordinates every even column and row would show the
// texel before. A graph of several pieces is refused with its log line and
// draws nothing.
TEST_F(TileDisplayTest, PolygonCoordinatesRunAcrossTheGraph)
{
    GraphImage image;
    Pattern(&image, 48, 40);
    PolygonVertex v[4] = {{0.25f, 0.25f, 0, 0, 255, 255, 255, 255},
                          {96.25f, 0.25f, 1, 0, 255, 255, 255, 255},
                          {96.25f, 80.25f, 1, 1, 255, 255, 255, 255},
                          {0.25f, 80.25f, 0, 1, 255, 255, 255, 255}};
    for (int texture : {1, 0}) {
        SCOPED_TRACE(texture ? "Direct3D" : "software triangles");
        int g = CreateSizedGraph(48, 40, texture, 0, 0);
        ASSERT_GT(g, 0);
        ASSERT_EQ(texture != 0, GetGraphRecord(g)->Format.Texture != 0);
        ASSERT_EQ(0, Put(g, image));
        WhiteBack();
        ASSERT_EQ(0, DrawPolygonPrimitive(v, 4, PolygonTriangleFan, g, 0));
        int misses = 0;
        for (int y = 0; y < 80; y++)
            for (int x = 0; x < 96; x++) {
                uint32_t want = At(image, x / 2, y / 2), got = Back(x, y);
                if (!Near(want, got) && misses++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << ", want " << want;
            }
        EXPECT_EQ(0, misses);
        DestroyGraph(g, 0);
    }

    D3D.PieceSizeOverride = 32;
    int cut = Graph(48, 40);
    ASSERT_GT(GetGraphRecord(cut)->PartCount, 1);
    WhiteBack();
    EXPECT_EQ(-1, DrawPolygonPrimitive(v, 4, PolygonTriangleFan, cut, 0));
    EXPECT_EQ(0xFFFFFFu, Back(48, 40));
    EXPECT_NE(std::string::npos, Log->Text().find("分割されたグラフィックはポリゴンとして描画できません"));
    FreeGraphImage(&image);
}

// A graph of one colour drawn stretched three times under the bilinear filter
// keeps that colour to its last column and row, and turned on a white ground
// its edges show its colour or the ground, never the texture's unused part.
TEST_F(TileDisplayTest, FilteredAndTurnedDrawsSampleOnlyTheGraphsColours)
{
    GraphImage image;
    ASSERT_EQ(0, CreateXRGB8888GraphImage(48, 40, &image));
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 48; x++) ((uint32_t *)((uint8_t *)image.Pixels + y * image.Pitch))[x] = 0xC8285A;
    int g = Graph(48, 40);
    ASSERT_EQ(0, Put(g, image));
    WhiteBack();
    SetDrawFilter(1);
    ASSERT_EQ(0, DrawGraphStretched(10, 10, 154, 130, g, 0));
    SetDrawFilter(0);
    for (const int *p : {(const int[]){153, 70}, (const int[]){80, 129}, (const int[]){153, 129}, (const int[]){80, 70}})
        EXPECT_TRUE(Near(0xC8285A, Back(p[0], p[1]))) << p[0] << ", " << p[1] << ": " << std::hex << Back(p[0], p[1]);

    // Drawn without transparency: with it, the key (black) would hide a black
    // unused part, the very thing the check looks for.
    WhiteBack();
    ASSERT_EQ(0, DrawGraphQuad(260, 100, 330, 140, 290, 190, 220, 150, g, 0));
    int dark = 0;
    for (int y = 90; y < 200; y++)
        for (int x = 210; x < 340; x++) {
            uint32_t c = Back(x, y);
            dark += (c >> 16) < 100 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100;
        }
    EXPECT_EQ(0, dark);
    FreeGraphImage(&image);
}
