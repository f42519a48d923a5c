// The texture-graph piece plan and the piece table, natively over the fake
// device with counted stand-in textures.
#include "d3d_fixture.h"
#ifdef MORVA_HOST
#include "d3d/d3d_texture_edges.h"
#include "d3d/d3d_tiles.h"
#include "d3d/d3d_values.h"
#include "d3d/host/d3d_host.h"
#include <vector>

class TilePlanTest : public D3DTest {
protected:
    void SetUp() override
    {
        D3DTest::SetUp();
        // Lowered to 1 before every test, so any smaller piece sizes the planner returns in the
        // worked examples come from the planner's own rules.
        D3D.MinTextureSize = 1;
        HostScreenWidth = 640;
        // Zero lets every piece texture be created; only the failed-texture test sets it to 1 to
        // make the next creation fail.
        HostPieceTextureFailAt = 0;
    }
    void TearDown() override
    {
        // Frees any pieces a test left behind, including after a failed ASSERT, so the piece table
        // and HostPieceTexturesAlive start empty in the next test.
        DeleteAllSurface3DData();
        // Both overrides are set by single tests and would otherwise carry over into later ones.
        D3D.PieceSizeOverride = 0;
        D3D.ChosenDevice.TriCaps.TextureCaps = 0;
        D3DTest::TearDown();
    }
    // Returns the planned sizes, or an empty vector when the planner returns a negative count. The
    // buffer has one slot more than the largest capacity, so a guard can sit at index capacity
    // even at full capacity. The check then proves nothing past the capacity is written, on
    // success and on failure alike.
    std::vector<int> Plan(int length, int capacity = PieceListLimit)
    {
        int sizes[PieceListLimit + 1];
        sizes[capacity] = -7;  // a guard one past the capacity
        int n = G_D3D_PlanPieceSizes(length, sizes, capacity, 0);
        EXPECT_EQ(-7, sizes[capacity]);
        return n < 0 ? std::vector<int>() : std::vector<int>(sizes, sizes + n);
    }
};

// Each case sets the largest texture size and compares the whole list. For example, largest 256
// and length 600: 256 + 256 leaves 88, which 64 + 32 = 96 covers, for a total of 608. Largest 2048
// and length 1300: 1024 + 256 + 32 = 1312.
TEST_F(TilePlanTest, PlansTheWorkedExamples)
{
    struct Case {
        int largest, length;
        std::vector<int> sizes;
    } cases[] = {
        {256, 300, {256, 64}},
        {256, 600, {256, 256, 64, 32}},
        {256, 2048, {256, 256, 256, 256, 256, 256, 256, 256}},
        {2048, 300, {512}},
        {2048, 640, {512, 128}},
        {2048, 700, {512, 128, 64}},
        {2048, 1000, {1024}},
        {2048, 1300, {1024, 256, 32}},
        {2048, 10, {16}},
        {2048, 33, {64}},
    };
    for (const Case &c : cases) {
        D3D.MaxTextureSize = c.largest;
        // The largest size and the length are streamed into the failure message to name the
        // failing case.
        EXPECT_EQ(c.sizes, Plan(c.length)) << c.largest << " " << c.length;
    }
}

TEST_F(TilePlanTest, ALengthNeedingMoreThanTheCapacityFailsWithoutWritingPastIt)
{
    D3D.MaxTextureSize = 256;
    // At largest 256, a length of 30000 needs over a hundred sizes. That is more than the list can
    // hold, so the plan is refused.
    EXPECT_TRUE(Plan(30000).empty());
    // Length 600 needs four sizes (256, 256, 64, 32). A capacity of 3 refuses it, and a capacity
    // of 4 is enough.
    EXPECT_TRUE(Plan(600, 3).empty());
    EXPECT_EQ(4u, Plan(600, 4).size());
    PiecePlace places[PieceListLimit];
    // 2048 × 2048 is 8 × 8 pieces of 256. One more pixel each way needs a ninth column and row, 81
    // pieces, which gives the -2 result.
    EXPECT_EQ(64, PlanGraphPieces(2048, 2048, 0, places));
    EXPECT_EQ(-2, PlanGraphPieces(2049, 2048, 0, places));
    // 30000 wide by 16 high needs over a hundred columns in one row, so it also gets -2.
    EXPECT_EQ(-2, PlanGraphPieces(30000, 16, 0, places));
}

TEST_F(TilePlanTest, ForcedSizeListsPiecesRowByRowAndVisibleParts)
{
    D3D.MaxTextureSize = 8192;
    // The override caps pieces at 256 although the device allows 8192. So 300 splits into 256 + 64
    // on each axis, and the four pieces are listed along x first, then down.
    D3D.PieceSizeOverride = 256;
    PiecePlace places[PieceListLimit];
    ASSERT_EQ(4, PlanGraphPieces(300, 300, 0, places));
    const int expect[4][4] = {{0, 0, 256, 256}, {256, 0, 64, 256}, {0, 256, 256, 64}, {256, 256, 64, 64}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(expect[i][0], places[i].X) << i;
        EXPECT_EQ(expect[i][1], places[i].Y) << i;
        EXPECT_EQ(expect[i][2], places[i].TextureWidth) << i;
        EXPECT_EQ(expect[i][3], places[i].TextureHeight) << i;
    }
}

TEST_F(TilePlanTest, SquareOnlyDevicesGetSquaresInsideTheGraph)
{
    D3D.MaxTextureSize = 8192;
    D3D.ChosenDevice.TriCaps.TextureCaps = TextureCapsSquareOnly;
    PiecePlace places[PieceListLimit];
    // A 512 × 64 texture: the squares at 320, 384 and 448 would lie past the edge.
    ASSERT_EQ(5, PlanGraphPieces(300, 40, 0, places));
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(64 * i, places[i].X);
        EXPECT_EQ(0, places[i].Y);
        EXPECT_EQ(64, places[i].TextureWidth);
        EXPECT_EQ(64, places[i].TextureHeight);
    }
    // 256 × 64 texture with the largest size 256: four squares of 64.
    D3D.MaxTextureSize = 256;
    ASSERT_EQ(4, PlanGraphPieces(256, 64, 0, places));
    EXPECT_EQ(192, places[3].X);
    // 16 × 4096 texture with the largest size forced: 64 squares of 16 fit, 65 do not.
    D3D.MaxTextureSize = 8192;
    D3D.PieceSizeOverride = 4096;
    // Forced to squares of 16: 1024 / 16 = 64 pieces are accepted, while 1040 / 16 = 65 give -2.
    EXPECT_EQ(64, PlanGraphPieces(16, 1024, 0, places));
    EXPECT_EQ(-2, PlanGraphPieces(16, 1040, 0, places));
}

TEST_F(TilePlanTest, PiecesWithoutDirect3DAreRefused)
{
    IDirect3D7 *started = D3D.Direct3D;
    // The pointer is restored after EXPECTs only, so it is put back even when a check fails,
    // before TearDown deletes pieces.
    D3D.Direct3D = nullptr;
    int sizes[4];
    EXPECT_EQ(-1, G_D3D_PlanPieceSizes(100, sizes, 4, 0));
    EXPECT_EQ(-1, AddSurface3DData(64, 64, 0, 0, 64, 64, 0, 0, 1, nullptr, 0, 0, nullptr));
    EXPECT_NE(std::string::npos, LogText().find("３Ｄグラフィックエンジンが初期化されていません\n"));
    EXPECT_EQ(-1, DeleteAllSurface3DData());
    D3D.Direct3D = started;
}

TEST_F(TilePlanTest, PieceGeometryAndDerivedPiecesShareTheTexture)
{
    // Texture 256 × 128, placed at (64, 32) with a size of 200 × 100. So x runs from 64 to 264, u
    // ends at 200/256, and v ends at 100/128.
    int h = AddSurface3DData(256, 128, 64, 32, 200, 100, 64, 32, 7, nullptr, 0, 0, nullptr);
    ASSERT_NE(-1, h);
    // The counter bits 16 to 26 are masked out here; only the tag bits above them are compared.
    EXPECT_EQ(0x30000000, h & 0x78000000);
    Surface3DData *p = GetSurface3DData(h);
    const float x[4] = {64, 264, 64, 264}, y[4] = {32, 32, 132, 132};
    const float u[4] = {0, 200 / 256.0f, 0, 200 / 256.0f}, v[4] = {0, 0, 100 / 128.0f, 100 / 128.0f};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(x[i], p->Corners[i].x) << i;
        EXPECT_EQ(y[i], p->Corners[i].y) << i;
        EXPECT_EQ(u[i], p->Corners[i].u) << i;
        EXPECT_EQ(v[i], p->Corners[i].v) << i;
        EXPECT_EQ(1.0f, p->Corners[i].rhw);
        EXPECT_EQ(0xFF, p->Corners[i].a);
    }
    // A graph 300 × 150: H − x·H/W ≥ y.
    SetPieceDiagonalFlags(p, 300, 150);
    const uint8_t flags[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; i++) EXPECT_EQ(flags[i], p->DiagonalFlags[i]) << i;

    int alive = HostPieceTexturesAlive;
    // Derived from p at offset (8, 4) with size 32 × 16. The source becomes 64 + 8 = 72 and 32 + 4
    // = 36. u spans 8/256 to 40/256, and the bottom v is 20/128. No texture is created, and Data
    // is shared.
    int d = AddSurface3DData(0, 0, 0, 0, 32, 16, 8, 4, 9, p, 8, 4, nullptr);
    ASSERT_NE(-1, d);
    Surface3DData *q = GetSurface3DData(d);
    EXPECT_EQ(alive, HostPieceTexturesAlive);
    EXPECT_EQ(p->Data, q->Data);
    EXPECT_EQ(8, q->TextureX);
    EXPECT_EQ(72, q->SourceX);
    EXPECT_EQ(36, q->SourceY);
    EXPECT_EQ(8 / 256.0f, q->Corners[CornerTopLeft].u);
    EXPECT_EQ(40 / 256.0f, q->Corners[CornerBottomRight].u);
    EXPECT_EQ(20 / 128.0f, q->Corners[CornerBottomRight].v);
    EXPECT_EQ(64, p->X);  // the parent is unchanged
    // The shared texture lives until its last piece goes.
    EXPECT_EQ(0, DeleteSurface3DData(h));
    EXPECT_EQ(alive, HostPieceTexturesAlive);
    EXPECT_EQ(0, DeleteSurface3DData(d));
    EXPECT_EQ(alive - 1, HostPieceTexturesAlive);
    EXPECT_EQ(-1, DeleteSurface3DData(d));
}

TEST_F(TilePlanTest, TopSlotCounterWrapAndAFailedTexture)
{
    int a = AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr);
    int b = AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr);
    int c = AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr);
    // Mark is one past the highest occupied slot. Freeing b in the middle keeps it at 3, freeing c
    // drops it past b's empty slot to 1, and freeing a drops it to 0.
    ASSERT_EQ(3, D3D.Pieces.Mark);
    DeleteSurface3DData(b);
    EXPECT_EQ(3, D3D.Pieces.Mark);
    DeleteSurface3DData(c);
    EXPECT_EQ(1, D3D.Pieces.Mark);
    DeleteSurface3DData(a);
    EXPECT_EQ(0, D3D.Pieces.Mark);

    int alive = HostPieceTexturesAlive, count = D3D.Pieces.Count;
    HostPieceTextureFailAt = 1;
    // The failed creation returns -1 and leaves both the texture count and the table count as they
    // were.
    EXPECT_EQ(-1, AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr));
    EXPECT_EQ(alive, HostPieceTexturesAlive);
    EXPECT_EQ(count, D3D.Pieces.Count);

    int first = AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr);
    // The counter field is 11 bits, so it takes 2048 values. The 2047 added and deleted pieces
    // plus this next one bring it back to the start, while first still holds its slot, so the full
    // handle differs.
    int counter = first >> 16 & 0x7FF;
    for (int i = 0; i < 2047; i++) {
        int h = AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr);
        DeleteSurface3DData(h);
    }
    // The 2049th piece since this one reuses its counter, in a new slot.
    int again = AddSurface3DData(32, 32, 0, 0, 32, 32, 0, 0, 1, nullptr, 0, 0, nullptr);
    EXPECT_EQ(counter, again >> 16 & 0x7FF);
    EXPECT_NE(first, again);
    // Clearing the table leaves first's handle pointing at nothing.
    EXPECT_EQ(0, DeleteAllSurface3DData());
    EXPECT_EQ(0, D3D.Pieces.Count);
    EXPECT_EQ(nullptr, GetSurface3DData(first));
}

// The used part of a texture is its graph's: a derived piece, and one derived
// from it, keep their first parent's size, so that a write into them that
// reaches that graph's edge fills the texture beyond it and no other does.
TEST_F(TilePlanTest, DerivedPiecesKnowTheirTexturesUsedPart)
{
    // A 64 × 64 texture holding a 48 × 40 graph. The used size comes from the graph, not the
    // texture.
    int h = AddSurface3DData(64, 64, 0, 0, 48, 40, 0, 0, 7, nullptr, 0, 0, nullptr);
    ASSERT_NE(-1, h);
    Surface3DData *p = GetSurface3DData(h);
    EXPECT_EQ(48, p->UsedWidth);
    EXPECT_EQ(40, p->UsedHeight);
    int d = AddSurface3DData(0, 0, 0, 0, 32, 24, 16, 16, 8, p, 16, 16, nullptr);
    ASSERT_NE(-1, d);
    Surface3DData *q = GetSurface3DData(d);
    // Offset (8, 0) inside q, which sits at (16, 16), puts r at texture position (24, 16).
    int e = AddSurface3DData(0, 0, 0, 0, 8, 8, 8, 0, 9, q, 8, 0, nullptr);
    ASSERT_NE(-1, e);
    Surface3DData *r = GetSurface3DData(e);
    for (const Surface3DData *s : {q, r}) {
        EXPECT_EQ(48, s->UsedWidth);
        EXPECT_EQ(40, s->UsedHeight);
    }
    // The derived piece at (16, 16) of 32 × 24 ends on the graph's edges.
    IntRect written = {q->TextureX, q->TextureY, q->TextureX + q->Width, q->TextureY + q->Height};
    // The written area ends at 48 and 40, the used edges, so the repeat area extends to the full
    // 64 × 64 texture.
    IntRect area = PieceEdgeRepeatArea(q, written, 64, 64);
    EXPECT_EQ(64, area.right);
    EXPECT_EQ(64, area.bottom);
    // The one inside it at (24, 16) of 8 × 8 ends on neither.
    written = {r->TextureX, r->TextureY, r->TextureX + r->Width, r->TextureY + r->Height};
    // The written area ends at 32 and 24, short of both used edges, so the area stays as written.
    area = PieceEdgeRepeatArea(r, written, 64, 64);
    EXPECT_EQ(32, area.right);
    EXPECT_EQ(24, area.bottom);
}
#endif
