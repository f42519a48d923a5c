// Capture of the draw screen into texture graphs under Wine: a known pattern on
// the back screen (or on the desktop) read back from the textures, each method
// forced, the dispatcher's search and memory, and the failures through the
// DirectDraw seam and the Direct3D call table.
#include "capture_entry.h"
#include "d3d/d3d.h"
#include "d3d/d3d_capture.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_tiles.h"
#include "display_fixture.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface_data.h"
#include "texture_texel.h"
#include "window/message_step.h"
#include <memory>
#include <string>
#include <string.h>
#include <vector>

namespace {

const uint32_t Key = 0xFF00FF;

// Every pixel a colour of its own; every 13th column of every 7th row the key.
uint32_t PatternRgb(int x, int y)
{
    if (x % 13 == 5 && y % 7 == 3) return Key;
    return (uint32_t)((x * 7 + y) & 0xFF) << 16 | (uint32_t)((y * 5 + 40) & 0xFF) << 8 |
           (uint32_t)((x * 3 + y * 11) & 0xFF);
}


const D3DCallTable *RealCalls;
D3DCallTable TestCalls;
int BusyAnswers, LoadCalls;
int32_t LoadAnswer;  // 0: the real Load once the busy answers are used up

int32_t SeamLoad(IDirect3DDevice7 *device, IDirectDrawSurface7 *destination, int x, int y,
                 IDirectDrawSurface7 *source, int left, int top, int right, int bottom, uint32_t flags)
{
    LoadCalls++;
    if (BusyAnswers > 0) {
        BusyAnswers--;
        return (int32_t)0x887601AE;  // DDERR_SURFACEBUSY
    }
    if (LoadAnswer) return LoadAnswer;
    return RealCalls->Load(device, destination, x, y, source, left, top, right, bottom, flags);
}

// A graph of the test's own: texture pieces listed in a graph record that
// the graph table does not hold.
struct TestGraph {
    GraphRecord Record = {};
    std::vector<std::unique_ptr<Surface3DData>> Pieces;
};

}  // namespace

class CaptureTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        RealCalls = D3DCalls;
        TestCalls = *RealCalls;
        TestCalls.Load = SeamLoad;
        D3DCalls = &TestCalls;
        BusyAnswers = LoadCalls = 0;
        LoadAnswer = 0;
        ASSERT_EQ(0, Start(1, 640, 480, 32));
        ASSERT_EQ(1, D3D.Started);
        ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
        PaintPattern(Screen.BackSurface, 0, 0, 640, 480);
        Log->Clear();
    }
    void TearDown() override
    {
        for (TestGraph *g : Graphs) {
            for (int i = 0; i < g->Record.PartCount; i++) RemoveHandleRecord(&D3D.Pieces, HandleSlot(g->Record.Parts[i]));
            delete g;
        }
        Graphs.clear();
        for (int t : Textures) DeleteSurfaceData(t);
        Textures.clear();
        DisplayTest::TearDown();
        D3DCalls = RealCalls;
    }

    // The pattern written into the surface's rectangle, its (0, 0) at (left, top).
    void PaintPattern(IDirectDrawSurface7 *s, int left, int top, int width, int height)
    {
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof desc;
        RECT r = {left, top, left + width, top + height};
        ASSERT_EQ(DD_OK, s->Lock(&r, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
        for (int y = 0; y < height; y++) {
            uint32_t *row = (uint32_t *)((uint8_t *)desc.lpSurface + y * desc.lPitch);
            for (int x = 0; x < width; x++) {
                uint32_t c = PatternRgb(x, y);
                row[x] = EncodeScreenColor(c >> 16, c >> 8 & 0xFF, c & 0xFF);
            }
        }
        s->Unlock(&r);
    }

    // A texture of the test's own, filled with the colour.
    int Texture(int width, int height, bool alpha, uint32_t fill = 0x000000)
    {
        GraphFormat f = {1, (uint8_t)alpha, 0, 0, 0, 0, 32, 0, 0};
        int t = AddSurfaceData(1, (uint16_t)width, (uint16_t)height, Key, &f);
        EXPECT_GT(t, 0);
        if (t > 0) Textures.push_back(t);
        FillTexture(t, fill);
        return t;
    }
    void FillTexture(int texture, uint32_t rgb)
    {
        EXPECT_EQ(0, FillSurfaceData(texture, rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF, 255));
    }
    GraphRecord *NewGraph(int width, int height)
    {
        Graphs.push_back(new TestGraph);
        GraphRecord *g = &Graphs.back()->Record;
        g->Format = {1, 0, 0, 0, 0, 0, 32, 0, 0};
        g->Width = width;
        g->Height = height;
        return g;
    }
    // A piece at (x, y) of the graph, w by h, at (tx, ty) of the texture.
    void AddPiece(GraphRecord *g, int texture, int x, int y, int w, int h, int tx, int ty)
    {
        TestGraph *owner = nullptr;
        for (TestGraph *t : Graphs)
            if (&t->Record == g) owner = t;
        auto p = std::make_unique<Surface3DData>();
        p->X = (int16_t)x;
        p->Y = (int16_t)y;
        p->Width = (int16_t)w;
        p->Height = (int16_t)h;
        p->TextureX = (uint16_t)tx;
        p->TextureY = (uint16_t)ty;
        p->Data = texture;
        int handle = AddHandleRecord(&D3D.Pieces, ChooseHandleSlot(&D3D.Pieces), p.get());
        g->Parts[g->PartCount++] = handle;
        owner->Pieces.push_back(std::move(p));
    }
    // 96 by 80 in four pieces over two textures, three of them away from the
    // texture's top-left.
    GraphRecord *FourPieceGraph(bool alpha)
    {
        GraphRecord *g = NewGraph(96, 80);
        int a = Texture(64, 64, alpha), b = Texture(64, 128, alpha);
        AddPiece(g, a, 0, 0, 64, 64, 0, 0);
        AddPiece(g, b, 64, 0, 32, 64, 32, 0);
        AddPiece(g, b, 0, 64, 64, 16, 0, 64);
        AddPiece(g, b, 64, 64, 32, 16, 16, 96);
        return g;
    }
    // One piece over the texture's (x, y, w, h), as a graph derived from it is.
    GraphRecord *PieceOf(int texture, int x, int y, int w, int h)
    {
        GraphRecord *g = NewGraph(w, h);
        AddPiece(g, texture, 0, 0, w, h, x, y);
        return g;
    }

    // Texels of the piece's rectangle that do not show the pattern at
    // (sx + i, sy + j); with checkAlpha the key must have alpha 0 and every
    // other colour 255.
    int PatternMisses(const GraphRecord *g, int part, int sx, int sy, int w, int h, bool checkAlpha)
    {
        Surface3DData *p = GetSurface3DData(g->Parts[part]);
        int misses = 0;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                TexelValue t = ReadTexel(p->Data, p->TextureX + i, p->TextureY + j);
                uint32_t want = PatternRgb(sx + i, sy + j);
                bool ok = t.Rgb == want && (!checkAlpha || t.Alpha == (want == Key ? 0 : 255));
                if (!ok && misses++ < 3)
                    ADD_FAILURE() << "part " << part << " texel (" << i << ", " << j << "): " << std::hex << t.Rgb
                                  << " alpha " << std::dec << t.Alpha << ", screen " << std::hex << want;
            }
        return misses;
    }
    // The whole graph against the screen from (x1, y1).
    int GraphMisses(const GraphRecord *g, int x1, int y1, bool checkAlpha)
    {
        int misses = 0;
        for (int i = 0; i < g->PartCount; i++) {
            Surface3DData *p = GetSurface3DData(g->Parts[i]);
            misses += PatternMisses(g, i, x1 + p->X, y1 + p->Y, p->Width, p->Height, checkAlpha);
        }
        return misses;
    }
    // Texels of the texture's rectangle that are not the colour.
    int NotColour(int texture, int x, int y, int w, int h, uint32_t rgb)
    {
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) n += ReadTexel(texture, i, j).Rgb != rgb;
        return n;
    }
    int Kind(const GraphRecord *g)
    {
        SurfaceData *d = GetSurfaceData(GetSurface3DData(g->Parts[0])->Data);
        return d->Format.AlphaChFlag || d->Format.AlphaTestFlag ? 1 : 0;
    }
    bool Logged(const char *text) { return Log->Text().find(text) != std::string::npos; }

    std::vector<TestGraph *> Graphs;
    std::vector<int> Textures;
};

TEST_F(CaptureTest, EachMethodCopiesThePatternIntoEveryPiece)
{
    for (int alpha = 0; alpha < 2; alpha++)
        for (int method = 1; method <= 5; method++) {
            SCOPED_TRACE(testing::Message() << "method " << method << (alpha ? ", alpha" : ""));
            GraphRecord *g = FourPieceGraph(alpha);
            ASSERT_EQ(0, CaptureWithMethod(method, 100, 50, 196, 130, g, 1));
            // Methods 3 and 5 turn the key into alpha 0; how the others leave
            // alpha is the device's.
            EXPECT_EQ(0, GraphMisses(g, 100, 50, alpha && (method == 3 || method == 5)));
            EXPECT_EQ(-1, D3D.CaptureMethod[0]);
            EXPECT_EQ(-1, D3D.CaptureMethod[1]);
        }
    EXPECT_EQ("", Log->Text());
}

TEST_F(CaptureTest, TheDispatcherRemembersTheFirstMethodThatWorksPerAlphaKind)
{
    GraphRecord *plain = FourPieceGraph(false), *alpha = FourPieceGraph(true);
    EXPECT_EQ(0, Kind(plain));
    EXPECT_EQ(1, Kind(alpha));
    ASSERT_EQ(0, G_D3D_GetDrawScreenGraph(10, 20, 106, 100, plain, 1));
    EXPECT_EQ(0, GraphMisses(plain, 10, 20, false));
    EXPECT_EQ(0, D3D.CaptureMethod[0]);  // method 5, first in the table
    EXPECT_EQ(-1, D3D.CaptureMethod[1]);
    ASSERT_EQ(0, G_D3D_GetDrawScreenGraph(30, 40, 126, 120, alpha, 1));
    EXPECT_EQ(0, GraphMisses(alpha, 30, 40, true));
    EXPECT_EQ(0, D3D.CaptureMethod[1]);

    // Method 5 failing through the seam: its copy into the work surface.
    IDirectDrawSurface7 *work = Screen.WorkSurface1;
    static IDirectDrawSurface7 *failing;
    failing = work;
    Seam.Answer = [](DDCall *c) -> HRESULT {
        bool copy = c->Id == DDCallBltFast || c->Id == DDCallBlt || c->Id == DDCallSurfaceGetDC;
        return copy && c->Object == failing ? DDERR_GENERIC : DD_OK;
    };
    D3D.CaptureMethod[0] = -1;
    ASSERT_EQ(0, G_D3D_GetDrawScreenGraph(0, 0, 96, 80, plain, 1));
    EXPECT_EQ(1, D3D.CaptureMethod[0]);
    EXPECT_EQ(0, GraphMisses(plain, 0, 0, false));
    // The next capture of that kind calls method 1 first: nothing touches the
    // work surface, one BltFast per piece.
    Seam.Calls.clear();
    ASSERT_EQ(0, G_D3D_GetDrawScreenGraph(5, 5, 101, 85, plain, 1));
    EXPECT_EQ(0, GraphMisses(plain, 5, 5, false));
    EXPECT_EQ(4, Seam.Count(DDCallBltFast));
    for (const DDCall &c : Seam.Calls) EXPECT_NE(work, c.Object);
    EXPECT_EQ(0, D3D.CaptureMethod[1]);  // the other kind as it was

    // The remembered method failing starts the search again from method 5.
    static IDirectDrawSurface7 *texture;
    texture = GetSurfaceData(GetSurface3DData(plain->Parts[0])->Data)->Surface;
    Seam.Answer = [](DDCall *c) -> HRESULT {
        return c->Id == DDCallBltFast && c->Object == texture ? DDERR_GENERIC : DD_OK;
    };
    ASSERT_EQ(0, G_D3D_GetDrawScreenGraph(7, 9, 103, 89, plain, 1));
    EXPECT_EQ(0, D3D.CaptureMethod[0]);
    EXPECT_EQ(0, GraphMisses(plain, 7, 9, false));
    EXPECT_TRUE(Logged("Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:-2147467259\n"));
}

TEST_F(CaptureTest, AnInvalidRectangleFailsEveryMethodSilently)
{
    GraphRecord *g = FourPieceGraph(false);
    Seam.Calls.clear();
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {10, 10, 10, 90},    // x1 = x2
        {10, 10, 106, 10},   // y1 = y2
        {-1, 0, 95, 80},     // x1 < 0
        {0, -1, 96, 79},     // y1 < 0
        {0, 0, 97, 80},      // wider than the graph
        {0, 0, 96, 81},      // taller than the graph
        {641, 0, 737, 80},   // starting beyond the draw screen
        {20, 10, 10, 90},    // x2 < x1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2);
        D3D.CaptureMethod[0] = 1;
        EXPECT_EQ(-1, G_D3D_GetDrawScreenGraph(c.x1, c.y1, c.x2, c.y2, g, 1));
        EXPECT_EQ(-1, D3D.CaptureMethod[0]);
        for (int method = 1; method <= 5; method++)
            EXPECT_EQ(-1, CaptureWithMethod(method, c.x1, c.y1, c.x2, c.y2, g, 1)) << "method " << method;
    }
    EXPECT_EQ("", Log->Text());
    // A graph whose first piece is gone: -1 before any method.
    GraphRecord *empty = NewGraph(16, 16);
    EXPECT_EQ(-1, G_D3D_GetDrawScreenGraph(0, 0, 16, 16, empty, 1));
    EXPECT_EQ(0, Seam.Count(DDCallBltFast));
}

TEST_F(CaptureTest, ADrawScreenDirect3DCannotRenderToIsNotCopied)
{
    int t = Texture(64, 64, false, 0x00FF00);
    GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
    D3D.NotRenderable = 1;
    EXPECT_EQ(0, G_D3D_GetDrawScreenGraph(0, 0, 64, 64, g, 1));
    D3D.NotRenderable = 0;
    EXPECT_EQ(0, NotColour(t, 0, 0, 64, 64, 0x00FF00));
    EXPECT_EQ(-1, D3D.CaptureMethod[0]);
}

TEST_F(CaptureTest, MethodFiveFailsWhenItsCopyFailsAndMethodOneTakesOver)
{
    // x2 beyond the back screen: the copy into the work surface fails, while
    // method 1 copies what lies on the screen (40 columns).
    int t = Texture(64, 64, false, 0x00FF00);
    GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
    EXPECT_EQ(-1, CaptureWithMethod(5, 600, 0, 664, 64, g, 1));
    EXPECT_EQ(0, NotColour(t, 0, 0, 64, 64, 0x00FF00));
    D3D.CaptureMethod[0] = 0;
    ASSERT_EQ(0, G_D3D_GetDrawScreenGraph(600, 0, 664, 64, g, 1));
    EXPECT_EQ(1, D3D.CaptureMethod[0]);
    EXPECT_EQ(0, PatternMisses(g, 0, 600, 0, 40, 64, false));
    EXPECT_EQ(0, NotColour(t, 40, 0, 24, 64, 0x00FF00));
}

TEST_F(CaptureTest, AGraphLargerThanTheRectangle)
{
    // Method 5 reads nothing beyond the rectangle: the texels past it keep
    // their colour. Methods 1 to 4 fill the graph's size from the screen.
    for (int method = 1; method <= 5; method++) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        int t = Texture(64, 64, false, 0xFF0000);
        GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
        ASSERT_EQ(0, CaptureWithMethod(method, 20, 30, 52, 54, g, 1));
        if (method == 5) {
            EXPECT_EQ(0, PatternMisses(g, 0, 20, 30, 32, 24, false));
            EXPECT_EQ(0, NotColour(t, 32, 0, 32, 64, 0xFF0000));
            EXPECT_EQ(0, NotColour(t, 0, 24, 32, 40, 0xFF0000));
        } else {
            EXPECT_EQ(0, PatternMisses(g, 0, 20, 30, 64, 64, false));
        }
    }
    // At the draw screen's edge: the part beyond it keeps its colour, and a
    // piece that starts beyond it is left alone.
    for (int method = 1; method <= 5; method++) {
        SCOPED_TRACE(testing::Message() << "method " << method << " at the edge");
        int a = Texture(64, 64, false, 0xFF0000), b = Texture(64, 64, false, 0xFF0000),
            c = Texture(64, 64, false, 0xFF0000);
        GraphRecord *g = NewGraph(160, 64);
        AddPiece(g, a, 0, 0, 64, 64, 0, 0);
        AddPiece(g, b, 64, 0, 64, 64, 0, 0);
        AddPiece(g, c, 128, 0, 32, 64, 0, 0);
        ASSERT_EQ(0, CaptureWithMethod(method, 560, 416, 624, 480, g, 1));
        EXPECT_EQ(0, PatternMisses(g, 0, 560, 416, 64, 64, false));
        if (method == 5) {
            EXPECT_EQ(0, NotColour(b, 0, 0, 64, 64, 0xFF0000));  // beyond x2
        } else {
            EXPECT_EQ(0, PatternMisses(g, 1, 624, 416, 16, 64, false));
            EXPECT_EQ(0, NotColour(b, 16, 0, 48, 64, 0xFF0000));
        }
        EXPECT_EQ(0, NotColour(c, 0, 0, 64, 64, 0xFF0000));
    }
}

// A 48 × 40 graph on a 64 × 64 texture: every method leaves the texture's
// unused part repeating the graph's last column and row, so that the filter
// and the edges of turned quads sample the graph's own colours; a capture cut
// short by the rectangle (method 5) leaves it as it was.
TEST_F(CaptureTest, TheTexturesUnusedPartRepeatsTheGraphsLastColumnAndRow)
{
    for (int method = 1; method <= 5; method++) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        int t = Texture(64, 64, false, 0x000000);
        GraphRecord *g = PieceOf(t, 0, 0, 48, 40);
        Surface3DData *p = GetSurface3DData(g->Parts[0]);
        p->UsedWidth = 48, p->UsedHeight = 40;
        ASSERT_EQ(0, CaptureWithMethod(method, 100, 50, 148, 90, g, 1));
        EXPECT_EQ(0, PatternMisses(g, 0, 100, 50, 48, 40, false));
        int misses = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                if (x < 48 && y < 40) continue;
                uint32_t want = PatternRgb(100 + (x < 48 ? x : 47), 50 + (y < 40 ? y : 39));
                TexelValue got = ReadTexel(t, x, y);
                if (got.Rgb != want && misses++ < 3)
                    ADD_FAILURE() << "texel (" << x << ", " << y << "): " << std::hex << got.Rgb << ", want " << want;
            }
        EXPECT_EQ(0, misses);
    }
    // Method 5 cut short by the rectangle: nothing reached the edge.
    int t = Texture(64, 64, false, 0xFF0000);
    GraphRecord *g = PieceOf(t, 0, 0, 48, 40);
    Surface3DData *p = GetSurface3DData(g->Parts[0]);
    p->UsedWidth = 48, p->UsedHeight = 40;
    ASSERT_EQ(0, CaptureWithMethod(5, 100, 50, 130, 70, g, 1));
    EXPECT_EQ(0, NotColour(t, 48, 0, 16, 64, 0xFF0000));
    EXPECT_EQ(0, NotColour(t, 0, 40, 48, 24, 0xFF0000));
}

TEST_F(CaptureTest, AGraphSharingItsParentsTextureChangesOnlyItsOwnTexels)
{
    for (int method = 1; method <= 5; method++) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        int parent = Texture(64, 64, false, 0xFF0000);
        GraphRecord *derived = PieceOf(parent, 16, 16, 32, 32);
        ASSERT_EQ(0, CaptureWithMethod(method, 200, 100, 232, 132, derived, 1));
        EXPECT_EQ(0, PatternMisses(derived, 0, 200, 100, 32, 32, false));
        EXPECT_EQ(0, NotColour(parent, 0, 0, 64, 16, 0xFF0000));
        EXPECT_EQ(0, NotColour(parent, 0, 48, 64, 16, 0xFF0000));
        EXPECT_EQ(0, NotColour(parent, 0, 16, 16, 32, 0xFF0000));
        EXPECT_EQ(0, NotColour(parent, 48, 16, 16, 32, 0xFF0000));
    }
}

// Method 5's conversions read only inside the rectangle it locked: the seam
// answers the work surface's lock with a buffer of the test's own, whose
// pixels outside the asked rectangle are a colour the screen does not have.
namespace {
const uint32_t Poison = 0x123456;
std::vector<uint32_t> LockBuffer;
RECT AskedRect;
int LockPitch;
IDirectDrawSurface7 *LockedWork;
}  // namespace

TEST_F(CaptureTest, MethodFiveReadsOnlyTheRectangleItLocked)
{
    int a = Texture(64, 64, false, 0xFF0000), b = Texture(64, 64, false, 0xFF0000);
    GraphRecord *g = NewGraph(80, 40);
    AddPiece(g, a, 0, 0, 48, 40, 0, 0);
    AddPiece(g, b, 48, 0, 32, 40, 8, 8);
    LockedWork = Screen.WorkSurface1;
    LockPitch = 256;
    AskedRect = {-1, -1, -1, -1};
    Seam.Answer = [](DDCall *c) -> HRESULT {
        if (c->Id != DDCallLock || c->Object != LockedWork) return DD_OK;
        AskedRect = c->Rect ? *c->Rect : RECT{0, 0, 640, 480};
        int w = AskedRect.right - AskedRect.left, h = AskedRect.bottom - AskedRect.top;
        // Two poisoned rows below, a poisoned margin right of every row.
        LockBuffer.assign((size_t)LockPitch * (h + 2), EncodeScreenColor(0x12, 0x34, 0x56));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w && x < LockPitch; x++) {
                uint32_t p = PatternRgb(x, y);
                LockBuffer[(size_t)y * LockPitch + x] = EncodeScreenColor(p >> 16, p >> 8 & 0xFF, p & 0xFF);
            }
        DDSURFACEDESC2 *desc = (DDSURFACEDESC2 *)c->Out;
        desc->lpSurface = LockBuffer.data();
        desc->lPitch = LockPitch * 4;
        return DDSeamHandled;
    };
    // The rectangle is 60 by 30 of the 80 by 40 graph.
    ASSERT_EQ(0, CaptureWithMethod(5, 0, 0, 60, 30, g, 1));
    EXPECT_EQ(0, AskedRect.left);
    EXPECT_EQ(0, AskedRect.top);
    EXPECT_EQ(60, AskedRect.right);
    EXPECT_EQ(30, AskedRect.bottom);
    EXPECT_EQ(0, PatternMisses(g, 0, 0, 0, 48, 30, false));
    EXPECT_EQ(0, PatternMisses(g, 1, 48, 0, 12, 30, false));
    EXPECT_EQ(0, NotColour(a, 0, 30, 48, 10, 0xFF0000));
    EXPECT_EQ(0, NotColour(b, 8 + 12, 8, 20, 40, 0xFF0000));
    EXPECT_EQ(0, NotColour(b, 8, 8 + 30, 12, 10, 0xFF0000));
    for (int t : {a, b})
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) ASSERT_NE(Poison, ReadTexel(t, x, y).Rgb) << x << ", " << y;
}

TEST_F(CaptureTest, ABusyLoadIsRetriedAfterARestore)
{
    int t = Texture(64, 64, false);
    GraphRecord *g = PieceOf(t, 8, 8, 48, 48);
    static IDirectDrawSurface7 *texture;
    texture = GetSurfaceData(t)->Surface;
    BusyAnswers = 3;
    ASSERT_EQ(0, CaptureWithMethod(4, 50, 60, 98, 108, g, 1));
    EXPECT_EQ(4, LoadCalls);
    int restores = 0;
    for (const DDCall &c : Seam.Calls) restores += c.Id == DDCallRestore && c.Object == texture;
    EXPECT_EQ(3, restores);
    EXPECT_EQ(0, PatternMisses(g, 0, 50, 60, 48, 48, false));
    EXPECT_EQ("", Log->Text());

    // Busy ten times: the method gives up with the three lines, the point
    // and rectangle those of the piece in its texture.
    BusyAnswers = 100;
    LoadCalls = 0;
    EXPECT_EQ(-1, CaptureWithMethod(4, 50, 60, 98, 108, g, 1));
    EXPECT_EQ(10, LoadCalls);
    EXPECT_TRUE(Logged("hr:-2005532242  W:640  H:480  FullMode:0  Point x:8 y:8   Rect top:8 bottom:56 left:8 "
                       "right:56\n"));
    EXPECT_TRUE(Logged("AlphaCh:0  AlphaTest:0  ColorBitDepth:32\n"));
    EXPECT_TRUE(Logged("ScreenColor:32  SizeX:48  SizeY:48  DrawPointX:0  DrawPointY:0  WndRect.left:0  "
                       "WndRect.top:0  left:50  top:60\n"));
    // Any other error fails at once.
    BusyAnswers = 0;
    LoadCalls = 0;
    LoadAnswer = (int32_t)DDERR_GENERIC;
    Log->Clear();
    EXPECT_EQ(-1, CaptureWithMethod(4, 50, 60, 98, 108, g, 1));
    EXPECT_EQ(1, LoadCalls);
    EXPECT_TRUE(Logged("hr:-2147467259  W:640"));
}

// Each failure through the seam: the method's line, -1, nothing held (the
// same method works at once afterwards).
TEST_F(CaptureTest, FailuresLogTheirLineAndReleaseWhatTheyHold)
{
    static IDirectDrawSurface7 *source, *texture, *work;
    static DDCallId failingId;
    static int failingWhich;  // 0 source, 1 texture, 2 work surface, 3 any system-memory texture
    struct Case {
        int Method;
        DDCallId Id;
        int Which;
        const char *Text;
    } cases[] = {
        {1, DDCallBltFast, 1, "Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:-2147467259\n"},
        {2, DDCallSurfaceGetDC, 0,
         "Error  G_D3D_GetDrawScreenGraphFunction2  ＤＣ取得に失敗しました  GetDC ReturnValue:-2147467259\n"},
        {2, DDCallSurfaceGetDC, 1,
         "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC "
         "ReturnValue:-2147467259\n"},
        {2, DDCallBitBlt, 4,
         "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  "
         "BitBlt  ErrorCode:"},
        {3, DDCallSurfaceGetDC, 0,
         "Error  G_D3D_GetDrawScreenGraphFunction3 　ＤＣ取得に失敗しました  GetDC  ReturnValue:-2147467259\n"},
        {3, DDCallCreateSurface, 3,
         "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  "
         "ReturnValue:-2147467259\n"},
        {3, DDCallBitBlt, 4,
         "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  "
         "BitBlt  ErrorCode:"},
        {3, DDCallLock, 1,
         "Error  G_D3D_GetDrawScreenGraphFunction3 　転送先テクスチャサーフェスのロックに失敗しました  Lock  "
         "ReturnValue:-2147467259\n"},
        {4, DDCallCreateSurface, 3,
         "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  "
         "ReturnValue:-2147467259\n"},
        {4, DDCallSurfaceGetDC, 0,
         "Error  G_D3D_GetDrawScreenGraphFunction4 　ＤＣ取得に失敗しました  GetDC  ReturnValue:-2147467259\n"},
        {5, DDCallLock, 2,
         "Error  G_D3D_GetDrawScreenGraphFunction5 　作業用テクスチャサーフェスのロックに失敗しました  Lock  "
         "ReturnValue:-2147467259\n"},
        {5, DDCallLock, 1,
         "Error  G_D3D_GetDrawScreenGraphFunction5 　転送先テクスチャサーフェスのロックに失敗しました  Lock  "
         "ReturnValue:-2147467259\n"},
    };
    int t = Texture(64, 64, false);
    GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
    source = Screen.BackSurface;
    texture = GetSurfaceData(t)->Surface;
    work = Screen.WorkSurface1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        failingId = c.Id;
        failingWhich = c.Which;
        Seam.Answer = [](DDCall *call) -> HRESULT {
            if (call->Id != failingId) return DD_OK;
            bool hit = failingWhich == 0   ? call->Object == source
                       : failingWhich == 1 ? call->Object == texture
                       : failingWhich == 2 ? call->Object == work
                       : failingWhich == 3 ? (call->Flags & DDSCAPS_SYSTEMMEMORY) != 0
                                           : true;
            return hit ? DDERR_GENERIC : DD_OK;
        };
        Log->Clear();
        EXPECT_EQ(-1, CaptureWithMethod(c.Method, 0, 0, 64, 64, g, 1));
        EXPECT_TRUE(Logged(c.Text)) << Log->Text();
        Seam.Answer = nullptr;
        EXPECT_EQ(0, CaptureWithMethod(c.Method, 0, 0, 64, 64, g, 1));
    }
}

// A texture's DC that the system refuses to take back: the GDI methods log
// their line and fail, and hold nothing afterwards (the DC is given back for
// real before the refusal, so the same method works at once).
TEST_F(CaptureTest, ARefusedDCReleaseLogsItsLine)
{
    static IDirectDrawSurface7 *source;
    struct Case {
        int Method;
        const char *Text;
    } cases[] = {
        {2, "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC "
            "ReturnValue:-2147467259\n"},
        {3, "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC  "
            "ReturnValue:-2147467259\n"},
        {4, "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC  "
            "ReturnValue:-2147467259\n"},
    };
    int t = Texture(64, 64, false);
    GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
    source = Screen.BackSurface;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        Seam.Answer = [](DDCall *call) -> HRESULT {
            if (call->Id != DDCallSurfaceReleaseDC || call->Object == source) return DD_OK;
            ((IDirectDrawSurface7 *)call->Object)->ReleaseDC((HDC)call->Out);
            return DDERR_GENERIC;
        };
        Log->Clear();
        EXPECT_EQ(-1, CaptureWithMethod(c.Method, 0, 0, 64, 64, g, 1));
        EXPECT_TRUE(Logged(c.Text)) << Log->Text();
        Seam.Answer = nullptr;
        EXPECT_EQ(0, CaptureWithMethod(c.Method, 0, 0, 64, 64, g, 1));
    }
}

TEST_F(CaptureTest, TheFrontScreenWithTheClientFlagZeroReadsTheDesktop)
{
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenFront));
    ASSERT_TRUE(IsWindowMode());
    int desktopWidth = GetSystemMetrics(SM_CXSCREEN), desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(1024, desktopWidth);
    EXPECT_EQ(768, desktopHeight);
    RECT client;
    GetClientRect(Window, &client);
    POINT origin = {0, 0};
    ClientToScreen(Window, &origin);
    ASSERT_EQ(origin.x, Draw.DrawOffsetRect.left);
    ASSERT_EQ(origin.y, Draw.DrawOffsetRect.top);
    // The pattern on the front surface, its (0, 0) at the client's (0, 0).
    PaintPattern(Screen.PrimarySurface, origin.x, origin.y, 200, 120);
    for (int method = 1; method <= 4; method++) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        int t = Texture(64, 64, false);
        GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
        // Desktop coordinates: the client's (10, 20).
        ASSERT_EQ(0, CaptureWithMethod(method, origin.x + 10, origin.y + 20, origin.x + 74, origin.y + 84, g, 0));
        EXPECT_EQ(0, PatternMisses(g, 0, 10, 20, 64, 64, false));
        // Client coordinates with the flag 1.
        ASSERT_EQ(0, CaptureWithMethod(method, 30, 40, 94, 104, g, 1));
        EXPECT_EQ(0, PatternMisses(g, 0, 30, 40, 64, 64, false));
    }
    int t = Texture(64, 64, false);
    GraphRecord *g = PieceOf(t, 0, 0, 64, 64);
    EXPECT_EQ(-1, CaptureWithMethod(5, origin.x + 10, origin.y + 20, origin.x + 74, origin.y + 84, g, 0));
    ASSERT_EQ(0, CaptureWithMethod(5, 30, 40, 94, 104, g, 1));
    EXPECT_EQ(0, PatternMisses(g, 0, 30, 40, 64, 64, false));
    // The desktop's extent, not the window's, bounds the rectangle.
    EXPECT_EQ(-1, CaptureWithMethod(1, 700, 0, 764, 64, g, 1));
    EXPECT_EQ(0, CaptureWithMethod(1, 700, 0, 764, 64, g, 0));
}

// Texture graphs made by the graph operations, captured through the public
// capture: a derived graph filled by methods 3 and 4 leaves its parent's other
// texels, and a graph of several pieces is filled whole.
TEST_F(CaptureTest, TextureGraphsOfTheGraphOperations)
{
    int usable = Draw.Direct3DUsable;
    Draw.Direct3DUsable = 1;
    SetNewGraphTexture(1);
    int parent = CreateBlankGraph(64, 64, 0);
    ASSERT_NE(-1, parent);
    ASSERT_EQ(1, GetGraphRecord(parent)->Format.Texture);
    int derived = DeriveSubGraph(16, 16, 32, 32, parent);
    ASSERT_NE(-1, derived);
    int parentTexture = GetSurface3DData(GetGraphRecord(parent)->Parts[0])->Data;
    const struct {
        int Method, Index;
    } forced[] = {{3, 2}, {4, 4}};
    for (const auto &f : forced) {
        SCOPED_TRACE(testing::Message() << "method " << f.Method);
        ASSERT_EQ(0, FillGraphColor(parent, 255, 0, 0, 255));
        D3D.CaptureMethod[0] = f.Index;
        ASSERT_EQ(0, GetDrawScreenGraph(200, 100, 232, 132, derived, 1));
        EXPECT_EQ(f.Index, D3D.CaptureMethod[0]);
        EXPECT_EQ(0, PatternMisses(GetGraphRecord(derived), 0, 200, 100, 32, 32, false));
        EXPECT_EQ(0, NotColour(parentTexture, 0, 0, 64, 16, 0xFF0000));
        EXPECT_EQ(0, NotColour(parentTexture, 0, 48, 64, 16, 0xFF0000));
        EXPECT_EQ(0, NotColour(parentTexture, 0, 16, 16, 32, 0xFF0000));
        EXPECT_EQ(0, NotColour(parentTexture, 48, 16, 16, 32, 0xFF0000));
    }

    D3D.PieceSizeOverride = 64;
    int big = CreateBlankGraph(150, 100, 0);
    D3D.PieceSizeOverride = 0;
    ASSERT_NE(-1, big);
    GraphRecord *g = GetGraphRecord(big);
    EXPECT_GT(g->PartCount, 1);
    for (int index = 0; index < DrawScreenGraphFunctionCount; index++) {
        SCOPED_TRACE(testing::Message() << "table index " << index);
        D3D.CaptureMethod[0] = index;
        ASSERT_EQ(0, GetDrawScreenGraph(10 + index, 20, 160 + index, 120, big, 1));
        EXPECT_EQ(index, D3D.CaptureMethod[0]);
        EXPECT_EQ(0, GraphMisses(g, 10 + index, 20, false));
    }
    DestroyAllGraphs(0);
    Draw.Direct3DUsable = usable;
}
