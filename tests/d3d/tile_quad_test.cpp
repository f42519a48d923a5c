// One texture piece onto a quadrilateral, natively over the fake with a piece
// of the test's own: two triangles for a parallelogram, wound as an unmirrored
// quad, and the 8 × 8 grid for any other shape.
#include "d3d_fixture.h"
#ifdef MORVA_HOST
#include "d3d/d3d_batch.h"
#include "d3d/d3d_tiles.h"
#include "d3d/host/d3d_host.h"
#include <math.h>

class PieceQuadTest : public D3DTest {
protected:
    void SetUp() override
    {
        D3DTest::SetUp();
        D3D.EndSceneAfterDrawFlag = 0;
        Piece = Surface3DData();
        const float u[4] = {0.25f, 0.75f, 0.25f, 0.75f}, v[4] = {0.125f, 0.125f, 0.5f, 0.5f};
        for (int i = 0; i < 4; i++) {
            Piece.Corners[i].u = u[i];
            Piece.Corners[i].v = v[i];
        }
        Handle = AddHandleRecord(&D3D.Pieces, ChooseHandleSlot(&D3D.Pieces), &Piece);
        HostPieceTexture = [](const Surface3DData *, PieceTexture *out) {
            *out = {FakeSurface("piece"), 0, 0, 256, 256};
            return 0;
        };
        D3D.DiffuseColor = 0x80402010;
    }
    void TearDown() override
    {
        HostPieceTexture = nullptr;
        D3DTest::TearDown();
    }
    const ScreenVertex *Queued() { return (const ScreenVertex *)Device().Buffers[VertexFormatScreen]; }

    Surface3DData Piece;
    int Handle = -1;
};

TEST_F(PieceQuadTest, AParallelogramIsTwoTrianglesOfTheBatch)
{
    G_D3D_DrawPieceQuad(10, 20, 110, 20, 10, 70, 110, 70, Handle);
    ASSERT_EQ(6, Device().Batch.Count);
    EXPECT_EQ(FakeSurface("piece"), Device().Texture);
    const ScreenVertex *v = Queued();
    const float x[6] = {10, 110, 10, 110, 10, 110}, y[6] = {20, 20, 70, 70, 70, 20};
    const float u[6] = {0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f}, tv[6] = {0.125f, 0.125f, 0.5f, 0.5f, 0.5f, 0.125f};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(x[i], v[i].x) << i;
        EXPECT_EQ(y[i], v[i].y) << i;
        EXPECT_EQ(u[i], v[i].u) << i;
        EXPECT_EQ(tv[i], v[i].v) << i;
        EXPECT_FLOAT_EQ(0.2f, v[i].z) << i;
    }
    EXPECT_EQ(0x10, v[0].b);
    EXPECT_EQ(0x80, v[3].a);
    // Edges that differ by half a pixel are still a parallelogram.
    G_D3D_DrawPieceQuad(10, 20, 110, 20, 10.5f, 70, 110, 70, Handle);
    EXPECT_EQ(12, Device().Batch.Count);
    EXPECT_EQ(0, Fake.Counts("DRAWINDEXED"));
}

TEST_F(PieceQuadTest, AMirroredQuadKeepsTheUnmirroredWinding)
{
    G_D3D_DrawPieceQuad(110, 20, 10, 20, 110, 70, 10, 70, Handle);
    ASSERT_EQ(6, Device().Batch.Count);
    const ScreenVertex *v = Queued();
    // Vertices 1 and 2, 4 and 5 exchanged: each triangle turns as an unmirrored one.
    for (int t = 0; t < 2; t++) {
        const ScreenVertex &a = v[t * 3], &b = v[t * 3 + 1], &c = v[t * 3 + 2];
        float cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        EXPECT_GT(cross, 0) << "triangle " << t;
    }
    EXPECT_EQ(110, v[0].x);
    EXPECT_EQ(110, v[1].x);  // bottom-left moved to the second place
    EXPECT_EQ(70, v[1].y);
}

TEST_F(PieceQuadTest, ATrapezoidIsTheGrid)
{
    // The top edge 100 pixels, the bottom 98.
    G_D3D_DrawPieceQuad(0, 0, 100, 0, 1, 50, 99, 50, Handle);
    EXPECT_EQ(0, Device().Batch.Count);
    ASSERT_EQ(1u, Fake.Draws.size());
    const FakeDraw &grid = Fake.Draws[0];
    EXPECT_EQ(64u, grid.Count);
    const ScreenVertex *v = (const ScreenVertex *)grid.Vertices.data();
    // Corners on the quad's corners, texture corners on the piece's.
    EXPECT_EQ(0, v[0].x);
    EXPECT_NEAR(100, v[7].x, 1e-3);
    EXPECT_NEAR(1, v[56].x, 1e-3);
    EXPECT_NEAR(99, v[63].x, 1e-3);
    EXPECT_NEAR(50, v[63].y, 1e-3);
    EXPECT_NEAR(0.75f, v[63].u, 1e-6);
    EXPECT_NEAR(0.5f, v[63].v, 1e-6);
    EXPECT_EQ(1.0f, v[30].rhw);
    EXPECT_EQ(0x80, v[30].a);
    // A handle of no piece draws nothing.
    Fake.Clear();
    G_D3D_DrawPieceQuad(0, 0, 100, 0, 1, 50, 99, 50, Handle + 1);
    EXPECT_TRUE(Fake.Calls.empty());
}
#endif
