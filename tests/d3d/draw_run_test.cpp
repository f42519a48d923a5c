// Runs of draws of one set-up, natively over the fake: a frame of sprites,
// boxes and changes between them records the same calls, vertices and batch
// whether draws continue the device's run or each one is set up in full; and
// a run never outlives its piece, its device or its texture.
#include "d3d_fixture.h"
#ifdef MORVA_HOST
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_run.h"
#include "d3d/d3d_tiles.h"
#include "d3d/host/d3d_host.h"
#include "graphics/filled_box.h"
#include "memimg/memimg.h"
#include <algorithm>
#include <functional>
#include <string.h>
#include <string>
#include <vector>

namespace {

// A piece's texture is named by its owner, so that two runs of the same
// frame name the same textures; after a device loss it comes back as
// another surface.
int Restored;
int OwnerTexture(const Surface3DData *piece, PieceTexture *out)
{
    std::string name = "owner" + std::to_string(piece->Owner) + (Restored ? "-restored" : "");
    *out = {FakeSurface(name.c_str()), 0, piece->Owner == 3, 64, 64};
    return 0;
}

void SetClip(int l, int t, int r, int b)
{
    Draw.DrawClipRect = {l, t, r, b};
    const float f[4] = {(float)l, (float)t, (float)r, (float)b};
    memcpy(Draw.DrawClipRectF, f, sizeof f);
}

// A graph of one piece, the whole of a texture of its own.
struct OnePieceGraph {
    HostGraph Record = {};
    GraphRecord *Make(int owner, int width, int height)
    {
        Record = HostGraph();
        Record.Width = width, Record.Height = height;
        Record.Parts[Record.PartCount++] = AddSurface3DData(width, height, 0, 0, width, height, 0, 0, owner, nullptr,
                                                            0, 0, nullptr);
        return (GraphRecord *)&Record;
    }
    GraphRecord *Graph() { return (GraphRecord *)&Record; }
};

class DrawRunTest : public D3DTest {
protected:
    void SetUp() override
    {
        D3DTest::SetUp();
        SetScreenFormatForTest(GetStandardPixelFormat(MemImgColor32, 0, 0));
        D3D.EndSceneAfterDrawFlag = 0;
        HostPieceTexture = OwnerTexture;
        Restored = 0;
        HostFilledBoxCalls = 0;
        SetClip(0, 0, 640, 480);
        G_D3D_RefreshDiffuseColor();
    }
    void TearDown() override
    {
        if (D3D.Direct3D) DeleteAllSurface3DData();
        HostPieceTexture = nullptr;
        D3DTest::TearDown();
    }
};

// What a frame left behind: every result, call and draw, the software boxes
// and what the batch still holds.
struct FrameRecord {
    std::vector<int> Results;
    std::vector<std::string> Calls;
    std::vector<std::string> Draws;
    int SoftwareBoxes = 0;
    std::vector<uint8_t> Queued;
};

std::string DrawText(const FakeDraw &d)
{
    std::string s = std::to_string(d.Primitive) + " " + std::to_string(d.Fvf) + " " + std::to_string(d.Count) + ":";
    for (uint8_t b : d.Vertices) s += std::to_string(b) + ",";
    return s;
}

struct Graphs {
    OnePieceGraph A, B, Alpha, Blend;
};

using Step = std::function<int(Graphs &)>;

// Draws and changes between draws that a run must notice.
std::vector<Step> FrameSteps()
{
    auto sprite = [](int x, int y, int transparent = 1) {
        return [=](Graphs &g) { return G_D3D_DrawGraphAtPoint(x, y, g.A.Graph(), transparent, 1); };
    };
    auto box = [](int x1, int y1, int x2, int y2, uint32_t colour) {
        return [=](Graphs &) { return G_D3D_DrawFilledRect(x1, y1, x2, y2, colour); };
    };
    auto change = [](std::function<void()> f) {
        return [f](Graphs &) {
            f();
            return 0;
        };
    };
    // A draw-state setting written as its setter writes it.
    auto setting = [](std::function<void()> f) {
        return [f](Graphs &) {
            f();
            DrawSettingsChanged();
            return 0;
        };
    };
    auto blend = [](int mode, int param) {
        return [=](Graphs &) {
            Draw.BlendMode = mode, Draw.BlendParam = param;
            DrawSettingsChanged();
            return G_D3D_RefreshDiffuseColor();
        };
    };
    std::vector<Step> steps = {
        sprite(10, 10), sprite(50, 60), sprite(100, 100),
        // Outside the clip after inside, then across it, then inside again.
        sprite(700, 10), sprite(-10, 100), sprite(600, 460), sprite(120, 130),
        box(5, 5, 40, 40, 0xFF0000), box(60, 60, 20, 20, 0xFF0000), box(-5, 10, 30, 30, 0xFF0000),
        box(5, 5, 40, 40, 0x00FF00), box(700, 10, 720, 20, 0x00FF00), box(10, 10, 10, 40, 0x00FF00),
        sprite(200, 200),
        // The blend mode, its parameter and the bright between two draws.
        blend(BlendAlpha, 128), sprite(210, 210), sprite(220, 220), blend(BlendAlpha, 64), sprite(230, 230),
        box(1, 1, 9, 9, 0xFFFFFF), box(2, 2, 9, 9, 0xFFFFFF),
        setting([] { Draw.Bright = 0x808080, G_D3D_RefreshDiffuseColor(); }), sprite(240, 240),
        box(3, 3, 9, 9, 0xFFFFFF),
        setting([] { Draw.Bright = BrightWhite, G_D3D_RefreshDiffuseColor(); }), blend(BlendNone, 255),
        // Another graph, its own texture; an alpha-channel one; a stretch.
        [](Graphs &g) { return G_D3D_DrawGraphAtPoint(300, 300, g.B.Graph(), 1, 1); }, sprite(310, 310),
        [](Graphs &g) { return G_D3D_DrawGraphAtPoint(320, 320, g.Alpha.Graph(), 1, 1); },
        [](Graphs &g) { return G_D3D_DrawGraphAtPoint(330, 330, g.Alpha.Graph(), 0, 1); },
        [](Graphs &g) { return G_D3D_DrawGraphStretched(0, 0, 64, 64, g.A.Graph(), 1, 1); },
        [](Graphs &g) { return G_D3D_DrawGraphStretched(64, 0, 0, 64, g.A.Graph(), 1, 1); }, sprite(10, 400),
        sprite(20, 400, 0), sprite(30, 400, 0),
        // Float positions, the Z settings, the filter, the cull mode, vertex alpha.
        [](Graphs &g) {
            float f[2] = {40.25f, 400.75f};
            int bits[2];
            memcpy(bits, f, sizeof bits);
            return G_D3D_DrawGraphAtPoint(bits[0], bits[1], g.A.Graph(), 1, 0);
        },
        setting([] { Draw.ZEnable = 1, Draw.ZWrite = 1; }), sprite(50, 400), sprite(60, 400), box(0, 0, 4, 4, 1),
        setting([] { Draw.ZWrite = 0; }), sprite(70, 400),
        setting([] { Draw.ZEnable = 0; }), sprite(80, 400),
        setting([] { Draw.Filter = 1, G_D3D_SetDrawFilter(1); }), sprite(90, 400), sprite(100, 400, 0),
        setting([] { Draw.Filter = 0, G_D3D_SetDrawFilter(0); }),
        setting([] { Draw.CullMode = 1; }), sprite(110, 400), setting([] { Draw.CullMode = 0; }),
        setting([] { Draw.VertexAlpha = 1; }), sprite(120, 400), box(0, 0, 5, 5, 1),
        setting([] { Draw.VertexAlpha = 0; }),
        // Where the vertices land: the offset, the Z value, the clip.
        change([] { Draw.DrawOffsetRect = {7, 9, 647, 489}, Draw.DrawZValue2D = 0.5f; }), sprite(130, 400),
        box(10, 10, 20, 20, 1),
        change([] { SetClip(100, 100, 300, 300); }), sprite(150, 150), sprite(90, 150), sprite(10, 10),
        sprite(160, 160), box(90, 90, 120, 120, 1), box(110, 110, 120, 120, 1),
        change([] { SetClip(0, 0, 640, 480), Draw.DrawOffsetRect = {}, Draw.DrawZValue2D = 0.2f; }),
        // Another render target, the front screen, a screen Direct3D cannot draw to.
        change([] { G_D3D_SetDeviceRenderTarget(FakeSurface("graph"), D3D.CurrentDevice); }), sprite(170, 170),
        change([] { D3D.EndSceneAfterDrawFlag = 1; }), sprite(180, 180), sprite(190, 190), box(0, 0, 8, 8, 1),
        box(0, 0, 9, 9, 1), change([] { D3D.EndSceneAfterDrawFlag = 0; }), sprite(200, 180),
        change([] { D3D.NotRenderable = 1; }), sprite(210, 180), box(0, 0, 8, 8, 1),
        change([] { D3D.NotRenderable = 0; }), sprite(220, 180), box(0, 0, 8, 8, 1),
        // A blend graph, and its removal.
        [](Graphs &g) { return G_D3D_SetBlendGraphTexture(g.Blend.Graph(), 128, 0); }, sprite(230, 180),
        sprite(240, 180), sprite(-5, 180),
        [](Graphs &) { return G_D3D_SetBlendGraphTexture(nullptr, -1, -1); }, sprite(250, 180),
        // A polygon list between sprites, a flush, a full batch.
        [](Graphs &g) {
            ScreenVertex tri[3] = {{10, 10, 0, 1, 255, 255, 255, 255, 0, 0},
                                   {20, 10, 0, 1, 255, 255, 255, 255, 1, 0},
                                   {10, 20, 0, 1, 255, 255, 255, 255, 0, 1}};
            return G_D3D_DrawPolygonList(tri, 1, g.A.Graph(), 1, 0, 0);
        },
        sprite(260, 180), [](Graphs &) { return G_D3D_FlushBatch(); }, sprite(270, 180),
        [](Graphs &g) {
            int result = 0;
            for (int i = 0; i < 800; i++) result |= G_D3D_DrawGraphAtPoint(i % 600, i % 440, g.A.Graph(), 1, 1);
            for (int i = 0; i < 700; i++) result |= G_D3D_DrawFilledRect(i % 600, i % 440, i % 600 + 9, 470, 5);
            return result;
        },
        // The quit flag discards what the batch held.
        change([] { SetQuitRequestedForTest(1); }), sprite(280, 180), [](Graphs &) { return G_D3D_EndScene(); },
        change([] { SetQuitRequestedForTest(0); }), sprite(290, 180), box(0, 0, 3, 3, 1),
    };
    return steps;
}

} // namespace

TEST_F(DrawRunTest, AFrameDrawsTheSameWhetherDrawsContinueTheRunOrSetUpInFull)
{
    auto play = [this](bool everyDrawInFull) {
        FrameRecord r;
        Graphs g;
        g.A.Make(1, 32, 32);
        g.B.Make(2, 32, 32);
        g.Alpha.Make(3, 32, 32);
        g.Blend.Make(4, 32, 32);
        Fake.Clear();
        for (const Step &step : FrameSteps()) {
            if (everyDrawInFull) ForgetAllDrawRuns();
            r.Results.push_back(step(g));
        }
        r.Calls = Fake.Calls;
        for (const FakeDraw &d : Fake.Draws) r.Draws.push_back(DrawText(d));
        r.SoftwareBoxes = HostFilledBoxCalls;
        const uint8_t *queued = (const uint8_t *)Device().Buffers[Device().Batch.Format];
        r.Queued.assign(queued, queued + Device().Batch.Count * VertexFormatSize[Device().Batch.Format]);
        return r;
    };
    FrameRecord run = play(false);
    TearDown();
    SetUp();
    FrameRecord full = play(true);
    EXPECT_EQ(full.Results, run.Results);
    EXPECT_EQ(full.Calls, run.Calls);
    ASSERT_EQ(full.Draws.size(), run.Draws.size());
    for (size_t i = 0; i < full.Draws.size(); i++) EXPECT_EQ(full.Draws[i], run.Draws[i]) << "draw " << i;
    EXPECT_EQ(full.SoftwareBoxes, run.SoftwareBoxes);
    EXPECT_EQ(full.Queued, run.Queued);
    EXPECT_GT(run.Draws.size(), 10u);
}

TEST_F(DrawRunTest, RunsBeginOnceTheStatesStandAndAFullBatchKeepsThem)
{
    OnePieceGraph a;
    GraphRecord *graph = a.Make(1, 32, 32);
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 1, 1));
    EXPECT_NE(0, Device().Run.Flags);
    size_t mark = Fake.Calls.size();
    for (int i = 0; i < 400; i++) ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(i % 600, 10, graph, 1, 1));
    // 401 sprites: one full batch sent, nothing set again, the run goes on.
    EXPECT_EQ(std::vector<std::string>{"DRAW 4 0x144 2340"}, CallsSince(mark));
    EXPECT_NE(0, Device().Run.Flags);
    // A box is another run: the texture goes, the untextured states come.
    ASSERT_EQ(0, G_D3D_DrawFilledRect(0, 0, 5, 5, 1));
    EXPECT_EQ(DrawRunBox, Device().Run.Key);
}

// Each setting the set-up reads, changed as its setter changes it (and the
// draw state's reset), ends the run: the next sprite is set up again and
// sends the states the change calls for.
TEST_F(DrawRunTest, AChangedDrawSettingEndsTheRun)
{
    struct Case {
        const char *Name;
        void (*Change)();
    };
    const Case cases[] = {
        {"blend mode", [] { Draw.BlendMode = BlendAdd, Draw.BlendParam = 128, DrawSettingsChanged(); }},
        {"bright", [] { Draw.Bright = 0x808080, DrawSettingsChanged(); }},
        {"filter", [] { Draw.Filter = 1, DrawSettingsChanged(), G_D3D_SetDrawFilter(1); }},
        {"Z enable", [] { Draw.ZEnable = 1, DrawSettingsChanged(); }},
        {"cull mode", [] { Draw.CullMode = 1, DrawSettingsChanged(); }},
        {"vertex alpha", [] { Draw.VertexAlpha = 1, Draw.BlendParam = 128, DrawSettingsChanged(); }},
        {"reset", [] {
             Draw.BlendMode = BlendAdd, Draw.BlendParam = 128;
             ResetDrawState();
             SetClip(0, 0, 640, 480);
         }},
    };
    OnePieceGraph a;
    GraphRecord *graph = a.Make(1, 32, 32);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The reset case starts its run under a blend mode the reset ends.
        if (c.Change == cases[6].Change) Draw.BlendMode = BlendAdd, Draw.BlendParam = 128, DrawSettingsChanged();
        G_D3D_RefreshDiffuseColor();
        ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 1, 1));
        ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(40, 0, graph, 1, 1));
        ASSERT_NE(0, Device().Run.Flags);
        size_t mark = Fake.Calls.size();
        c.Change();
        G_D3D_RefreshDiffuseColor();
        ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(80, 0, graph, 1, 1));
        std::vector<std::string> calls = CallsSince(mark);
        // The batch of the old set-up goes before the new states; within
        // the run the sprite would have joined it.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ("DRAW 4 0x144 12", calls[0]);
        EXPECT_EQ(6, Device().Batch.Count);
        ResetDrawState();
        SetClip(0, 0, 640, 480);
        G_D3D_RefreshDiffuseColor();
        G_D3D_FlushBatch();
    }
}

TEST_F(DrawRunTest, ADeletedPieceEndsItsRunAndItsGraphRecordCanTakeANewOne)
{
    OnePieceGraph a;
    GraphRecord *graph = a.Make(1, 32, 32);
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 1, 1));
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(40, 0, graph, 1, 1));
    ASSERT_EQ(0, DeleteSurface3DData(a.Record.Parts[0]));
    // The graph still names the deleted piece: refused, nothing queued.
    EXPECT_EQ(-1, G_D3D_DrawGraphAtPoint(80, 0, graph, 1, 1));
    EXPECT_EQ(12, Device().Batch.Count);
    // The same graph record with a new, larger piece of another texture.
    a.Make(2, 48, 16);
    size_t mark = Fake.Calls.size();
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(100, 0, graph, 1, 1));
    std::vector<std::string> calls = CallsSince(mark);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("DRAW 4 0x144 12", calls[0]);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TEX 0 owner2"), calls.end());
    const ScreenVertex *v = Device().ScreenVertices;
    EXPECT_FLOAT_EQ(99.5f + 48, v[1].x);
    EXPECT_FLOAT_EQ(-0.5f + 16, v[2].y);
}

TEST_F(DrawRunTest, ALostDeviceEndsTheRunAndTheRestoredTextureIsBound)
{
    OnePieceGraph a;
    GraphRecord *graph = a.Make(1, 32, 32);
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 1, 1));
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(40, 0, graph, 1, 1));
    // Lost: the slot keeps no interface, and draws are refused.
    IDirect3DDevice7 *kept = Device().Device;
    Device().Device = nullptr;
    EXPECT_EQ(-1, G_D3D_DrawGraphAtPoint(80, 0, graph, 1, 1));
    EXPECT_EQ(-1, G_D3D_DrawFilledRect(0, 0, 5, 5, 1));
    // Made again as the restore does: queued vertices dropped, every state
    // sent again; the piece's texture is a new surface.
    Device().Device = kept;
    Device().InScene = 0;
    ResetBatch(&Device());
    G_D3D_ReapplyDeviceState(Current());
    Restored = 1;
    size_t mark = Fake.Calls.size();
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(80, 0, graph, 1, 1));
    std::vector<std::string> calls = CallsSince(mark);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TEX 0 owner1-restored"), calls.end());
    EXPECT_EQ(FakeSurface("owner1-restored"), Device().Texture);
    EXPECT_EQ(6, Device().Batch.Count);
}
#endif
