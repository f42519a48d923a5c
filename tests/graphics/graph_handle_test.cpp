// Graph handles under Wine in software rendering: the slot rules, stale
// handles, deletion notices, the full table in a child process, failing
// creations, derived graphs and their shared pixels, and the end's dump.
#include "child_process.h"
#include "core/core_state.h"
#include "core/log.h"
#include "core/memory.h"
#include "font/font.h"
#include "graph_fixture.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graphics_start.h"
#include "graphics/image_graph.h"
#include "memimg/memimg.h"
#include <stdlib.h>

static int SlotOf(int handle) { return handle & 0xFFFF; }
static int CounterOf(int handle) { return handle >> 16 & 0x7FF; }

TEST_F(GraphTest, SlotsFollowTheHighWaterMark)
{
    StartIn(Render::Software);
    int a = CreateBlankGraph(4, 4, 1), b = CreateBlankGraph(4, 4, 1), c = CreateBlankGraph(4, 4, 1);
    ASSERT_GT(a, 0);
    EXPECT_EQ(0x08000000, a & 0x78000000);
    EXPECT_EQ(SlotOf(a) + 1, SlotOf(b));
    EXPECT_EQ(SlotOf(b) + 1, SlotOf(c));
    EXPECT_EQ((CounterOf(a) + 1) % 2048, CounterOf(b));

    // The highest goes: the next takes its slot, under a new counter.
    ASSERT_EQ(0, DestroyGraph(c, 0));
    int d = CreateBlankGraph(4, 4, 1);
    EXPECT_EQ(SlotOf(c), SlotOf(d));
    EXPECT_NE(c, d);
    // A lower one goes: the mark stays, the next takes the slot above it.
    ASSERT_EQ(0, DestroyGraph(a, 0));
    int e = CreateBlankGraph(4, 4, 1);
    EXPECT_EQ(SlotOf(d) + 1, SlotOf(e));
    EXPECT_TRUE(IsGraphSlotEmpty(SlotOf(a)));

    // Stale handles are invalid everywhere.
    for (int stale : {a, c}) {
        EXPECT_EQ(nullptr, GetGraphRecord(stale));
        EXPECT_EQ(-1, DestroyGraph(stale, 0));
        EXPECT_EQ(-1, GetGraphOrScreenSize(stale, nullptr, nullptr));
        int flag = 7;
        EXPECT_EQ(-1, SetGraphNotifyFlag(stale, &flag));
        EXPECT_EQ(7, flag);
        EXPECT_EQ(-1, DeriveSubGraph(0, 0, 1, 1, stale));
        EXPECT_EQ(-1, SelectDrawScreen(stale));
    }
    int w = 0, h = 0;
    EXPECT_EQ(0, GetGraphOrScreenSize(e, &w, &h));
    EXPECT_EQ(4, w);
    EXPECT_EQ(4, h);
    EXPECT_EQ(0, GetGraphOrScreenSize(DrawScreenBack, &w, &h));
    EXPECT_EQ(640, w);
}

TEST_F(GraphTest, DeletionNotices)
{
    StartIn(Render::Software);
    int a = CreateBlankGraph(8, 8, 1), b = CreateBlankGraph(8, 8, 1), c = CreateBlankGraph(8, 8, 1);
    int fa = 5, fb = 5, fc = 5;
    EXPECT_EQ(0, SetGraphNotifyFlag(a, &fa));
    EXPECT_EQ(0, SetGraphNotifyFlag(b, &fb));
    EXPECT_EQ(0, SetGraphNotifyFlag(c, &fc));
    EXPECT_EQ(0, fa);
    EXPECT_EQ(0, SetGraphNotifyFlag(c, nullptr));  // taken back: c's deletion tells nobody
    EXPECT_EQ(0, DestroyGraph(a, 0));
    EXPECT_EQ(1, fa);
    EXPECT_EQ(0, fb);
    EXPECT_EQ(0, DestroyAllGraphs(0));
    EXPECT_EQ(1, fb);
    EXPECT_EQ(0, fc);
    EXPECT_EQ(0, GraphTable.Count);

    // A 2D surface tells its own.
    GraphFormat format = {};
    format.ColorBitDepth = 32;
    int s = AddSurface2D(8, 8, 0, 0, -1, nullptr, 0, 0, &format);
    ASSERT_NE(-1, s);
    int fs = 5;
    EXPECT_EQ(0, SetSurface2DNotifyFlag(s, &fs));
    EXPECT_EQ(0, fs);
    EXPECT_EQ(0, DeleteSurface2D(s));
    EXPECT_EQ(1, fs);
}

// The child fills the table: 32768 graphs can be made, the next ends the process.
TEST_F(GraphTest, FullTableChild)
{
    if (!getenv("MORVA_GRAPH_CHILD")) GTEST_SKIP() << "runs only as the child of FullTableEndsTheProcess";
    StartIn(Render::Software);
    // The fonts' work surfaces share the 2D-surface table: with every font
    // gone (the default one, the on-screen log's), every graph of a full table
    // has its surface.
    EndFontSystem();
    int made = GraphTable.Count;
    while (made < GraphTableSize) {
        ASSERT_GT(CreateBlankGraph(1, 1, 1), 0) << made;
        made++;
    }
    WriteLogFormat("graphs: %d", GraphTable.Count);
    CreateBlankGraph(1, 1, 1);
    ADD_FAILURE() << "the graph past the table's end was made";
}

TEST_F(GraphTest, FullTableEndsTheProcess)
{
    Stop();  // the child opens the main window of its own
    ChildResult child = RunTestInChild("GraphTest.FullTableChild", "MORVA_GRAPH_CHILD", "full-table");
    EXPECT_EQ(0xFFFFFFFFu, child.ExitCode);
    size_t made = child.Log.find("graphs: 32768\r\n");
    size_t ended = child.Log.find("グラフィックの数が許容量を越えました終了します");
    EXPECT_NE(std::string::npos, made);
    EXPECT_NE(std::string::npos, ended);
    EXPECT_LT(made, ended);
}

static void *NoBlock(int) { return nullptr; }

TEST_F(GraphTest, FailingCreationsLeaveNothing)
{
    StartIn(Render::Software);
    int count = GraphTable.Count, surfaces = Surface2DTable.Count, blocks = TrackedBlockCount();
    MemImgAllocHook = NoBlock;
    EXPECT_EQ(-1, CreateBlankGraph(8, 8, 1));
    EXPECT_NE(std::string::npos, Log->File().find("グラフィックの作成に失敗しました"));
    Core.Log.LogOff = 1;  // 40,000 failures would write 120,000 lines
    int failures = 0;
    for (int i = 0; i < 40000; i++) failures += CreateBlankGraph(8, 8, 1) == -1;
    Core.Log.LogOff = 0;
    MemImgAllocHook = nullptr;
    EXPECT_EQ(40000, failures);
    EXPECT_EQ(count, GraphTable.Count);
    EXPECT_EQ(surfaces, Surface2DTable.Count);
    EXPECT_EQ(blocks, TrackedBlockCount());
    EXPECT_GT(CreateBlankGraph(8, 8, 1), 0);  // and the table still works
}

TEST_F(GraphTest, DerivedGraphsShareThePixels)
{
    StartIn(Render::Software);
    TestImage image(40, 30);
    image.FillPattern();
    int blocks = TrackedBlockCount(), datas = SurfaceDataTable.Count;
    int parent = GraphOf(image.g);
    ASSERT_GT(parent, 0);

    // The rectangle must start inside the parent and not be empty.
    EXPECT_EQ(-1, DeriveSubGraph(40, 0, 4, 4, parent));
    EXPECT_EQ(-1, DeriveSubGraph(0, 30, 4, 4, parent));
    EXPECT_EQ(-1, DeriveSubGraph(-1, 0, 4, 4, parent));
    EXPECT_EQ(-1, DeriveSubGraph(0, 0, 0, 4, parent));
    // Past the right and bottom edges it is shortened.
    int edge = DeriveSubGraph(30, 25, 100, 100, parent);
    ASSERT_GT(edge, 0);
    int w, h;
    GetGraphOrScreenSize(edge, &w, &h);
    EXPECT_EQ(10, w);
    EXPECT_EQ(5, h);

    int child = DeriveSubGraph(5, 4, 20, 20, parent);
    int grandchild = DeriveSubGraph(3, 2, 10, 10, child);
    ASSERT_GT(grandchild, 0);
    EXPECT_EQ(DataOf(parent), DataOf(grandchild));
    EXPECT_EQ(0, Mismatches(child, image.g, 5, 4));
    EXPECT_EQ(0, Mismatches(grandchild, image.g, 8, 6));
    EXPECT_EQ(8, GetGraphRecord(grandchild)->SourceX);
    EXPECT_EQ(6, GetGraphRecord(grandchild)->SourceY);

    // The pixels live on with the last sharer.
    EXPECT_EQ(0, DestroyGraph(parent, 0));
    EXPECT_EQ(0, DestroyGraph(child, 0));
    EXPECT_EQ(0, DestroyGraph(edge, 0));
    ASSERT_NE(nullptr, DataOf(grandchild));
    EXPECT_EQ(0, Mismatches(grandchild, image.g, 8, 6));
    EXPECT_EQ(datas + 1, SurfaceDataTable.Count);
    EXPECT_EQ(0, DestroyGraph(grandchild, 0));
    EXPECT_EQ(datas, SurfaceDataTable.Count);
    EXPECT_EQ(blocks, TrackedBlockCount());
}

TEST_F(GraphTest, NewGraphSettingsShapeTheFormat)
{
    StartIn(Render::Software);
    GraphRecord *g = GetGraphRecord(CreateBlankGraph(4, 4, 0));
    ASSERT_NE(nullptr, g);
    // Direct3D is not usable: 2D, keyed by colour.
    EXPECT_EQ(0, g->Format.Texture);
    EXPECT_EQ(1, g->Format.AlphaTestFlag);
    EXPECT_EQ(0, g->Format.DrawValid);
    EXPECT_EQ(32, g->Format.ColorBitDepth);
    EXPECT_EQ(-1, g->Movie);

    SetNewGraphDrawable(1);
    SetNewGraphAlphaChannel(1);
    g = GetGraphRecord(CreateBlankGraph(4, 4, 1));
    EXPECT_EQ(1, g->Format.DrawValid);
    EXPECT_EQ(0, g->Format.AlphaTestFlag);
    EXPECT_EQ(0, g->Format.AlphaChFlag);  // drawable graphs take the drawable-alpha setting
    SetNewGraphDrawable(0);
    g = GetGraphRecord(CreateBlankGraph(4, 4, 1));
    EXPECT_EQ(1, g->Format.AlphaChFlag);
    EXPECT_EQ(1, DataOf(g->Handle)->Image.AlphaFlag);
    SetNewGraphAlphaChannel(0);
    SetNewGraphTransparent(0);
    EXPECT_EQ(0, GetNewGraphTransparent());
    g = GetGraphRecord(CreateBlankGraph(4, 4, 1));
    EXPECT_EQ(0, g->Format.AlphaTestFlag);
    // Without DirectDraw output every graph is kept in system memory.
    SetNewGraphSystemMemory(0);
    EXPECT_EQ(1, Draw.NewGraph.SystemMemory);
    SetNewGraphColorDepth(16);
    g = GetGraphRecord(CreateBlankGraph(4, 4, 1));
    EXPECT_EQ(32, g->Format.ColorBitDepth);  // the depth setting counts only with DirectDraw output
}

TEST_F(GraphTest, NothingIsLiveAfterTheEnd)
{
    StartIn(Render::Software);
    {
        TestImage image(16, 16), alpha(16, 16);
        image.FillPattern();
        alpha.FillPattern(3);
        int plain = GraphOf(image.g);
        int withAlpha = CreateGraphForGraphImage(&image.g, &alpha.g, 0);
        TransferImageToGraph(nullptr, nullptr, nullptr, "pic.bmp", 0, &image.g, &alpha.g, 0, 0, withAlpha, 0);
        DeriveSubGraph(2, 2, 4, 4, plain);
    }
    SetNewGraphDrawable(1);
    int drawable = CreateBlankGraph(32, 32, 1);
    ASSERT_EQ(0, SelectDrawScreen(drawable));
    ASSERT_EQ(0, AttachSurfaceZBuffer(PartOf(drawable)->Data, 1));
    Stop();
    EXPECT_EQ(LiveBlocksAtStart, TrackedBlockCount());
    EXPECT_EQ(0, GraphTable.Count);
    EXPECT_EQ(0, Surface2DTable.Count);
    EXPECT_EQ(0, SurfaceDataTable.Count);
    EXPECT_NE(std::string::npos, Log->File().find("Alloc num:0"));
}
