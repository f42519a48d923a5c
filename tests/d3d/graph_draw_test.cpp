// Texture graphs drawn through the Direct3D twins, natively over the fake with
// pieces of the test's own: what reaches the batch and the device.
#include "d3d_fixture.h"
#ifdef MORVA_HOST
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_graph_draw.h"
#include "d3d/d3d_tiles.h"
#include "d3d/host/d3d_host.h"
#include <math.h>
#include <memory>
#include <string.h>
#include <vector>

namespace {

// The textures a piece's Data names: four 128 × 128 graph textures and a
// 256 × 256 blend texture.
const char *const TextureNames[] = {"t0", "t1", "t2", "t3", "blend"};
const int BlendTexture = 4;

int TestPieceTexture(const Surface3DData *piece, PieceTexture *out)
{
    int size = piece->Data == BlendTexture ? 256 : 128;
    *out = {FakeSurface(TextureNames[piece->Data]), 0, 0, size, size};
    return 0;
}

const uint8_t Sentinel = 0x5A;

class GraphDrawTest : public D3DTest {
protected:
    void SetUp() override
    {
        D3DTest::SetUp();
        D3D.EndSceneAfterDrawFlag = 0;
        HostPieceTexture = TestPieceTexture;
        SetClip(0, 0, 640, 480);
        G_D3D_RefreshDiffuseColor();
        // Colours the draws must not write stay recognisable.
        for (ScreenVertex &v : Device().ScreenVertices) v.b = v.g = v.r = v.a = Sentinel;
        for (BlendVertex &v : Device().BlendVertices) v.Diffuse = 0x5A5A5A5A;
    }
    void TearDown() override
    {
        HostPieceTexture = nullptr;
        D3DTest::TearDown();
    }
    static void SetClip(int l, int t, int r, int b)
    {
        Draw.DrawClipRect = {l, t, r, b};
        const float f[4] = {(float)l, (float)t, (float)r, (float)b};
        memcpy(Draw.DrawClipRectF, f, sizeof f);
    }
    // A width × height graph cut into cols × rows pieces, each at the top-left
    // of a texture of its own (texture 0, 1, ... in reading order), or all of
    // them on texture 0 side by side.
    GraphRecord *MakeGraph(HostGraph *g, int width, int height, int cols, int rows, bool oneTexture = false,
                           int texture = 0)
    {
        *g = HostGraph();
        g->Width = width, g->Height = height;
        int pw = width / cols, ph = height / rows;
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++) {
                Kept.push_back(std::make_unique<Surface3DData>());
                Surface3DData *p = Kept.back().get();
                p->Data = oneTexture ? texture : texture + r * cols + c;
                int tx = oneTexture ? c * pw : 0, ty = oneTexture ? r * ph : 0;
                float size = p->Data == BlendTexture ? 256.0f : 128.0f;
                const int cx[4] = {0, 1, 0, 1}, cy[4] = {0, 0, 1, 1};
                for (int k = 0; k < 4; k++) {
                    float x = (float)(c * pw + cx[k] * pw), y = (float)(r * ph + cy[k] * ph);
                    p->Corners[k].x = x, p->Corners[k].y = y, p->Corners[k].rhw = 1;
                    p->Corners[k].u = (tx + cx[k] * pw) / size, p->Corners[k].v = (ty + cy[k] * ph) / size;
                    p->DiagonalFlags[k] = x / width + y / height <= 1.0f;
                }
                g->Parts[g->PartCount++] = AddHandleRecord(&D3D.Pieces, ChooseHandleSlot(&D3D.Pieces), p);
            }
        return (GraphRecord *)g;
    }
    const ScreenVertex *Queued() { return Device().ScreenVertices; }

    std::vector<std::unique_ptr<Surface3DData>> Kept;
};

// The six vertices of one piece: corner order TL TR BL BR BL TR.
void ExpectPiece(const ScreenVertex *v, float left, float top, float right, float bottom, float u0, float v0,
                 float u1, float v1)
{
    const float x[6] = {left, right, left, right, left, right}, y[6] = {top, top, bottom, bottom, bottom, top};
    const float u[6] = {u0, u1, u0, u1, u0, u1}, tv[6] = {v0, v0, v1, v1, v1, v0};
    for (int i = 0; i < 6; i++) {
        EXPECT_FLOAT_EQ(x[i], v[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(y[i], v[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(u[i], v[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(tv[i], v[i].v) << "vertex " << i;
    }
}

} // namespace

TEST_F(GraphDrawTest, APointDrawQueuesSixVerticesPerPieceColouredInTheFirstOfEachTriangle)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 64, 32, 2, 1);
    Draw.DrawOffsetRect = {5, 7, 645, 487};
    Draw.DrawZValue2D = 0.75f;
    Draw.Bright = 0x102030;
    G_D3D_RefreshDiffuseColor();
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(100, 50, graph, 0, 1));
    // Each piece on its own texture: the first piece's vertices were sent
    // when the second texture came in; the second's wait in the batch.
    ASSERT_EQ(1u, Fake.Draws.size());
    ASSERT_EQ(6u, Fake.Draws[0].Count);
    ASSERT_EQ(6, Device().Batch.Count);
    EXPECT_EQ(FakeSurface("t1"), Device().Texture);
    EXPECT_EQ(1, Fake.Counts("BEGIN"));
    const ScreenVertex *pieces[2] = {(const ScreenVertex *)Fake.Draws[0].Vertices.data(), Queued()};
    // Piece corners plus (x − 0.5 + offset x, y − 0.5 + offset y).
    ExpectPiece(pieces[0], 104.5f, 56.5f, 136.5f, 88.5f, 0, 0, 0.25f, 0.25f);
    ExpectPiece(pieces[1], 136.5f, 56.5f, 168.5f, 88.5f, 0, 0, 0.25f, 0.25f);
    for (const ScreenVertex *v : pieces)
        for (int i = 0; i < 6; i++) {
            EXPECT_FLOAT_EQ(0.75f, v[i].z) << i;
            bool coloured = i == 0 || i == 3;
            EXPECT_EQ(coloured ? 0xFF : Sentinel, v[i].a) << i;
            EXPECT_EQ(coloured ? 0x10 : Sentinel, v[i].r) << i;
            EXPECT_EQ(coloured ? 0x30 : Sentinel, v[i].b) << i;
        }
    // Pieces that share a texture share the batch.
    HostGraph shared;
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, MakeGraph(&shared, 64, 32, 2, 1, true, 1), 0, 1));
    EXPECT_EQ(18, Device().Batch.Count);
}

TEST_F(GraphDrawTest, SpritesOfOneTextureFillTheBatchBeforeEachDrawPrimitive)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 1, 1);
    // ⌈6N / 2340⌉ DrawPrimitive calls: 390 sprites fill the buffer exactly.
    const struct {
        int Sprites, Draws;
    } cases[] = {{1, 1}, {390, 1}, {391, 2}, {1000, 3}, {10000, 26}};
    for (const auto &c : cases) {
        Fake.Clear();
        for (int i = 0; i < c.Sprites; i++) ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(i % 600, i % 440, graph, 1, 1));
        G_D3D_EndScene();
        EXPECT_EQ(c.Draws, Fake.Counts("DRAW ")) << c.Sprites << " sprites";
        size_t vertices = 0;
        for (const FakeDraw &d : Fake.Draws) vertices += d.Count;
        EXPECT_EQ(6u * c.Sprites, vertices) << c.Sprites << " sprites";
    }
}

TEST_F(GraphDrawTest, DrawsAcrossTheClipAreClampedWithTheirTexels)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 1, 1);
    SetClip(10, 20, 100, 200);
    Draw.DrawOffsetRect = {3, 4, 643, 484};
    // Across the left edge: the point draw stops at the clip edge itself,
    // 12.5 pixels in from its half-pixel-shifted start, and u with it.
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(-2, 50, graph, 0, 1));
    ExpectPiece(Queued(), 13, 53.5f, 32.5f, 85.5f, 12.5f / 128, 0, 0.25f, 0.25f);
    // Across the bottom: clamped at clip bottom + offset.
    ResetBatch(&Device());
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(40, 190, graph, 0, 1));
    ExpectPiece(Queued(), 42.5f, 193.5f, 74.5f, 204, 0, 0, 0.25f, 10.5f / 128);
    // The stretched draw (× 2) clamps half a pixel before the edge.
    ResetBatch(&Device());
    ASSERT_EQ(0, G_D3D_DrawGraphStretched(90, 50, 154, 114, graph, 0, 1));
    ExpectPiece(Queued(), 92.5f, 53.5f, 102.5f, 117.5f, 0, 0, 5.0f / 128, 0.25f);
    // Wholly outside, on any side: nothing queued.
    ResetBatch(&Device());
    const int outside[][2] = {{-32, 50}, {100, 50}, {40, -12}, {40, 200}};
    for (const auto &p : outside) EXPECT_EQ(0, G_D3D_DrawGraphAtPoint(p[0], p[1], graph, 0, 1));
    EXPECT_EQ(0, G_D3D_DrawGraphStretched(100, 50, 164, 90, graph, 0, 1));
    EXPECT_EQ(0, Device().Batch.Count);
}

TEST_F(GraphDrawTest, StretchedDrawsScaleMirrorAndRefuseAnEmptyAxis)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 32, 16, 2, 1, true);
    ASSERT_EQ(0, G_D3D_DrawGraphStretched(10, 20, 74, 52, graph, 0, 1));
    ExpectPiece(Queued(), 9.5f, 19.5f, 41.5f, 51.5f, 0, 0, 0.125f, 0.125f);
    ExpectPiece(Queued() + 6, 41.5f, 19.5f, 73.5f, 51.5f, 0.125f, 0, 0.25f, 0.125f);
    // x2 < x1: the graph's left edge lands on the right.
    ResetBatch(&Device());
    ASSERT_EQ(0, G_D3D_DrawGraphStretched(74, 20, 10, 52, graph, 0, 1));
    ExpectPiece(Queued(), 73.5f, 19.5f, 41.5f, 51.5f, 0, 0, 0.125f, 0.125f);
    // Float corners as bit patterns, truncated for the checks.
    ResetBatch(&Device());
    float f[4] = {10.25f, 20.5f, 42.25f, 36.5f};
    int bits[4];
    memcpy(bits, f, sizeof bits);
    ASSERT_EQ(0, G_D3D_DrawGraphStretched(bits[0], bits[1], bits[2], bits[3], graph, 0, 0));
    ExpectPiece(Queued(), 9.75f, 20.0f, 25.75f, 36.0f, 0, 0, 0.125f, 0.125f);
    // x1 = x2 (also after truncation): -1 before the scene begins.
    G_D3D_EndScene();
    Fake.Clear();
    EXPECT_EQ(-1, G_D3D_DrawGraphStretched(10, 20, 10, 52, graph, 0, 1));
    float thin[4] = {10.25f, 20, 10.75f, 40};
    memcpy(bits, thin, sizeof bits);
    EXPECT_EQ(-1, G_D3D_DrawGraphStretched(bits[0], bits[1], bits[2], bits[3], graph, 0, 0));
    EXPECT_EQ(0, Fake.Counts("BEGIN"));
}

TEST_F(GraphDrawTest, FailuresAndTheFrontScreen)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 2, 1, true);
    // A bad second piece: the first stays queued, the draw answers -1.
    HostGraph broken = g;
    broken.Parts[1] = g.Parts[1] + 0x10000;
    EXPECT_EQ(-1, G_D3D_DrawGraphAtPoint(0, 0, (GraphRecord *)&broken, 0, 1));
    EXPECT_EQ(6, Device().Batch.Count);
    broken.Parts[0] = broken.Parts[1];
    EXPECT_EQ(-1, G_D3D_DrawGraphQuad(0, 0, 10, 0, 0, 10, 10, 10, (GraphRecord *)&broken, 0));
    HostGraph one;
    GraphRecord *single = MakeGraph(&one, 32, 32, 1, 1);
    HostGraph brokenOne = one;
    brokenOne.Parts[0] += 0x10000;
    ScreenVertex tri[3] = {};
    EXPECT_EQ(-1, G_D3D_DrawPolygonList(tri, 1, (GraphRecord *)&brokenOne, 0, 0, 0));
    // Not renderable: 0, nothing queued.
    D3D.NotRenderable = 1;
    EXPECT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 0, 1));
    EXPECT_EQ(0, G_D3D_DrawGraphStretched(0, 0, 5, 5, graph, 0, 1));
    EXPECT_EQ(0, G_D3D_DrawGraphQuad(0, 0, 10, 0, 0, 10, 10, 10, graph, 0));
    EXPECT_EQ(0, G_D3D_DrawPolygonList(tri, 1, graph, 0, 0, 0));
    EXPECT_EQ(6, Device().Batch.Count);
    D3D.NotRenderable = 0;
    // The front screen: every draw ends the scene.
    D3D.EndSceneAfterDrawFlag = 1;
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 0, 1));
    EXPECT_EQ(0, G_D3D_DrawGraphStretched(0, 0, 64, 64, graph, 0, 1));
    EXPECT_EQ(0, G_D3D_DrawGraphQuad(0, 0, 30, 2, 1, 30, 29, 31, graph, 0));
    EXPECT_EQ(0, G_D3D_DrawPolygonList(tri, 1, single, 0, 0, 0));
    EXPECT_EQ(4, Fake.Counts("END"));
    // A list of no triangles draws nothing.
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_DrawPolygonList(tri, 0, graph, 0, 0, 0));
    EXPECT_TRUE(Fake.Calls.empty());
    // Direct3D not started.
    IDirect3D7 *kept = D3D.Direct3D;
    D3D.Direct3D = nullptr;
    EXPECT_EQ(-1, G_D3D_DrawGraphAtPoint(0, 0, graph, 0, 1));
    EXPECT_EQ(-1, G_D3D_DrawGraphStretched(0, 0, 5, 5, graph, 0, 1));
    EXPECT_EQ(-1, G_D3D_DrawGraphQuad(0, 0, 10, 0, 0, 10, 10, 10, graph, 0));
    EXPECT_EQ(-1, G_D3D_DrawPolygonList(tri, 1, graph, 0, 0, 0));
    EXPECT_EQ(0, G_D3D_SetBlendGraphTexture(graph, 0, 0));
    EXPECT_EQ(-1, G_D3D_SetDrawFilter(1));
    D3D.Direct3D = kept;
}

TEST_F(GraphDrawTest, ABlendGraphSetsTheBlendTextureOnceAndItsSizeEveryTime)
{
    HostGraph g, blend;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 1, 1);
    GraphRecord *blendGraph = MakeGraph(&blend, 64, 64, 1, 1, false, BlendTexture);
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 0, 1));
    ASSERT_EQ(0, G_D3D_SetBlendGraphTexture(blendGraph, 100, 20));
    // The queued sprite went first.
    EXPECT_EQ(1, Fake.Counts("DRAW "));
    EXPECT_EQ(FakeSurface("blend"), Device().BlendTexture);
    EXPECT_EQ(100, Device().BlendThreshold);
    EXPECT_EQ(20, Device().BlendBorderRange);
    EXPECT_EQ(256.0f, D3D.BlendTextureWidth);
    EXPECT_EQ(1.0f / 256, D3D.BlendTextureInvHeight);
    // The same again changes nothing on the device, but the size is stored.
    G_D3D_ApplyBlendState(Current());
    D3D.BlendTextureWidth = 0;
    ASSERT_EQ(0, G_D3D_SetBlendGraphTexture(blendGraph, 100, 20));
    EXPECT_EQ(0, Device().BlendDirty);
    EXPECT_EQ(256.0f, D3D.BlendTextureWidth);
    // The sprite through the blend texture: BlendVertexes, blend coordinates
    // from the graph's own pixels.
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(10, 10, graph, 0, 1));
    ASSERT_EQ(VertexFormatBlend, Device().Batch.Format);
    ASSERT_EQ(6, Device().Batch.Count);
    const BlendVertex *v = Device().BlendVertices;
    EXPECT_FLOAT_EQ(9.5f, v[0].x);
    EXPECT_FLOAT_EQ(41.5f, v[3].x);
    EXPECT_FLOAT_EQ(0.125f, v[3].BlendU);
    EXPECT_FLOAT_EQ(0.125f, v[5].BlendU);
    EXPECT_FLOAT_EQ(0.25f, v[3].u);
    EXPECT_EQ(D3D.DiffuseColor, v[0].Diffuse);
    EXPECT_EQ(0x5A5A5A5Au, v[1].Diffuse);
    // No graph clears the texture; threshold and range -1 stay as they were.
    ASSERT_EQ(0, G_D3D_SetBlendGraphTexture(nullptr, -1, -1));
    EXPECT_EQ(nullptr, Device().BlendTexture);
    EXPECT_EQ(100, Device().BlendThreshold);
    EXPECT_EQ(2, Fake.Counts("DRAW "));
    // A graph whose first piece is gone.
    HostGraph broken = blend;
    broken.Parts[0] += 0x10000;
    EXPECT_EQ(-1, G_D3D_SetBlendGraphTexture((GraphRecord *)&broken, 0, 0));
}

TEST_F(GraphDrawTest, AQuadThroughABlendGraphFlushesAndDrawsAtOnceKeepingItsWinding)
{
    HostGraph g, blend;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 1, 1);
    GraphRecord *blendGraph = MakeGraph(&blend, 64, 64, 1, 1, false, BlendTexture);
    G_D3D_SetBlendGraphTexture(blendGraph, 0, 0);
    Draw.BlendGraph = 1;
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 0, 1));
    Fake.Clear();
    // Unmirrored, then mirrored left to right, then upside down.
    const int quads[][8] = {{10, 10, 50, 12, 8, 40, 52, 44}, {50, 12, 10, 10, 52, 44, 8, 40},
                            {8, 40, 52, 44, 10, 10, 50, 12}};
    for (const auto &q : quads)
        ASSERT_EQ(0, G_D3D_DrawGraphQuadInt(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], graph, 0));
    // The queued sprite first, then each quad at once.
    ASSERT_EQ(4u, Fake.Draws.size());
    EXPECT_EQ((uint32_t)PrimitiveTriangleList, Fake.Draws[0].Primitive);
    EXPECT_EQ(6u, Fake.Draws[0].Count);
    for (size_t i = 1; i < Fake.Draws.size(); i++) {
        const FakeDraw &d = Fake.Draws[i];
        EXPECT_EQ((uint32_t)PrimitiveTriangleStrip, d.Primitive);
        EXPECT_EQ(BlendVertexFvf, d.Fvf);
        ASSERT_EQ(4u, d.Count);
        const BlendVertex *v = (const BlendVertex *)d.Vertices.data();
        // Both strip triangles (0 1 2, then 1 3 2) turn as an unmirrored
        // quad's, whatever the mirroring.
        float first = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
        float second = (v[3].x - v[1].x) * (v[2].y - v[1].y) - (v[2].x - v[1].x) * (v[3].y - v[1].y);
        EXPECT_GT(first, 0) << "quad " << i;
        EXPECT_GT(second, 0) << "quad " << i;
        EXPECT_EQ(1.0f, v[0].rhw);
        EXPECT_EQ(0xFFFFFFFFu, v[0].Specular);
        EXPECT_EQ(D3D.DiffuseColor, v[2].Diffuse);
    }
    // The first quad's corners land on its own, half a pixel up and left.
    const BlendVertex *v = (const BlendVertex *)Fake.Draws[1].Vertices.data();
    EXPECT_FLOAT_EQ(9.5f, v[0].x);
    EXPECT_FLOAT_EQ(51.5f, v[3].x);
    EXPECT_FLOAT_EQ(43.5f, v[3].y);
    EXPECT_FLOAT_EQ(0.125f, v[3].BlendU);
    EXPECT_EQ(0, Device().Batch.Count);
    // An upright rectangle is the stretched draw, batched.
    ASSERT_EQ(0, G_D3D_DrawGraphQuadInt(10, 10, 50, 10, 10, 40, 50, 40, graph, 0));
    EXPECT_EQ(6, Device().Batch.Count);
    // A float quad through the blend graph takes truncated corners.
    Fake.Clear();
    ASSERT_EQ(0, G_D3D_DrawGraphQuad(10.9f, 10.2f, 50.7f, 12.9f, 8.5f, 40.5f, 52.99f, 44.1f, graph, 0));
    ASSERT_EQ(2u, Fake.Draws.size());  // the batch, then the quad
    v = (const BlendVertex *)Fake.Draws[1].Vertices.data();
    EXPECT_FLOAT_EQ(9.5f, v[0].x);
    EXPECT_FLOAT_EQ(51.5f, v[3].x);
    Draw.BlendGraph = -1;
}

TEST_F(GraphDrawTest, FloatQuadsAreTwoTrianglesOrTheGrid)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 1, 1);
    // Edges half a pixel apart: two triangles of the batch.
    ASSERT_EQ(0, G_D3D_DrawGraphQuad(0, 0, 100, 0, 0.5f, 50, 100.5f, 50, graph, 0));
    EXPECT_EQ(6, Device().Batch.Count);
    EXPECT_EQ(0, Fake.Counts("DRAWINDEXED"));
    // A trapezoid, top 100 and bottom 98: the 8 × 8 grid.
    ASSERT_EQ(0, G_D3D_DrawGraphQuad(0, 0, 100, 0, 1, 50, 99, 50, graph, 0));
    EXPECT_EQ(1, Fake.Counts("DRAWINDEXED 5 0x144 64"));
    // The integer quad without a blend graph takes the float path too.
    ASSERT_EQ(0, G_D3D_DrawGraphQuadInt(0, 0, 100, 0, 1, 50, 99, 50, graph, 0));
    EXPECT_EQ(2, Fake.Counts("DRAWINDEXED 5 0x144 64"));
}

TEST_F(GraphDrawTest, AQuadOfSeveralPiecesMapsEachPieceBilinearly)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 64, 64, 2, 2, true);
    Draw.DrawOffsetRect = {1, 2, 641, 482};
    // Twice the size, offset: every piece is an upright square of its own.
    ASSERT_EQ(0, G_D3D_DrawGraphQuad(10, 20, 138, 20, 10, 148, 138, 148, graph, 0));
    ASSERT_EQ(24, Device().Batch.Count);
    const ScreenVertex *v = Queued();
    ExpectPiece(v, 11, 22, 75, 86, 0, 0, 0.25f, 0.25f);
    ExpectPiece(v + 6, 75, 22, 139, 86, 0.25f, 0, 0.5f, 0.25f);
    ExpectPiece(v + 18, 75, 86, 139, 150, 0.25f, 0.25f, 0.5f, 0.5f);
    // All of one texture: one DrawPrimitive at the end of the scene.
    G_D3D_EndScene();
    EXPECT_EQ(1, Fake.Counts("DRAW "));
}

TEST_F(GraphDrawTest, PolygonListsGoAtOnceAndUvModeOneShowsPieceZeroPerPair)
{
    HostGraph g;
    GraphRecord *graph = MakeGraph(&g, 32, 32, 1, 1);
    ASSERT_EQ(0, G_D3D_DrawGraphAtPoint(0, 0, graph, 0, 1));
    ScreenVertex tri[9];
    for (int i = 0; i < 9; i++) tri[i] = {(float)i, (float)i, 0.5f, 1, 1, 2, 3, 4, 0.9f, 0.8f};
    Fake.Clear();
    ASSERT_EQ(0, G_D3D_DrawPolygonList(tri, 3, graph, 0, 1, 0));
    // The queued sprite first, then the caller's nine vertices.
    ASSERT_EQ(2u, Fake.Draws.size());
    EXPECT_EQ(6u, Fake.Draws[0].Count);
    EXPECT_EQ((uint32_t)PrimitiveTriangleList, Fake.Draws[1].Primitive);
    EXPECT_EQ(ScreenVertexFvf, Fake.Draws[1].Fvf);
    EXPECT_EQ(9u, Fake.Draws[1].Count);
    const float u[6] = {0, 0.25f, 0, 0.25f, 0, 0.25f}, tv[6] = {0, 0, 0.25f, 0.25f, 0.25f, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(u[i], tri[i].u) << i;
        EXPECT_EQ(tv[i], tri[i].v) << i;
    }
    for (int i = 6; i < 9; i++) {
        EXPECT_EQ(0.9f, tri[i].u) << i;
        EXPECT_EQ(0.8f, tri[i].v) << i;
    }
    // uv mode 0 keeps the caller's coordinates and shades smoothly by the
    // vertices' colours; without a graph the texture is cleared.
    ASSERT_EQ(0, G_D3D_DrawPolygonList(tri + 6, 1, nullptr, 0, 0, 0));
    EXPECT_EQ(0.9f, tri[6].u);
    EXPECT_EQ(nullptr, Device().Texture);
    EXPECT_EQ(ShadeGouraud, Device().ShadeMode);
    EXPECT_EQ(1, Device().VertexAlphaUsed);
    // A list clears the blend texture.
    HostGraph blend;
    G_D3D_SetBlendGraphTexture(MakeGraph(&blend, 64, 64, 1, 1, false, BlendTexture), 0, 0);
    ASSERT_EQ(0, G_D3D_DrawPolygonList(tri, 1, graph, 0, 0, 0));
    EXPECT_EQ(nullptr, Device().BlendTexture);
}
// u, v of a polygon run 0..1 across the graph: the device gets them on the
// graph's part of its texture, for a 48 × 40 graph at the top-left of a
// 128 × 128 texture and for one at (48, 0) of a shared texture (a derived
// graph's piece), and the positions half a pixel up and left, as the graph
// draws place theirs. A graph of several pieces is refused before anything is
// drawn.
TEST_F(GraphDrawTest, PolygonCoordinatesAcrossTheGraphLandOnItsPartOfTheTexture)
{
    HostGraph own, wide, derived;
    MakeGraph(&own, 48, 40, 1, 1);
    MakeGraph(&wide, 96, 40, 2, 1, true);
    derived = HostGraph();
    derived.Width = 48, derived.Height = 40;
    derived.Parts[derived.PartCount++] = wide.Parts[1];
    struct Case {
        const char *Name;
        HostGraph *Graph;
        float X0;  // the graph's left in its texture
    } cases[] = {{"own texture", &own, 0}, {"shared texture at (48, 0)", &derived, 48}};
    const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0.9375f, 0.925f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ScreenVertex tri[6];
        for (int i = 0; i < 6; i++)
            tri[i] = {uv[i][0] * 96, uv[i][1] * 80, 0, 1, 255, 255, 255, 255, uv[i][0], uv[i][1]};
        Fake.Clear();
        ASSERT_EQ(0, G_D3D_DrawPolygonList(tri, 2, (GraphRecord *)c.Graph, 0, 0, 0));
        ASSERT_EQ(1u, Fake.Draws.size());
        ASSERT_EQ(6u, Fake.Draws[0].Count);
        const ScreenVertex *sent = (const ScreenVertex *)Fake.Draws[0].Vertices.data();
        for (int i = 0; i < 6; i++) {
            EXPECT_FLOAT_EQ((c.X0 + uv[i][0] * 48) / 128, sent[i].u) << "vertex " << i;
            EXPECT_FLOAT_EQ(uv[i][1] * 40 / 128, sent[i].v) << "vertex " << i;
            EXPECT_FLOAT_EQ(uv[i][0] * 96 - 0.5f, sent[i].x) << "vertex " << i;
            EXPECT_FLOAT_EQ(uv[i][1] * 80 - 0.5f, sent[i].y) << "vertex " << i;
        }
        // Over (0, 0)-(96, 80) the top-left corner of pixel (90, 74) is that
        // of the graph's texel (45, 37).
        EXPECT_FLOAT_EQ((c.X0 + 45) / 128, sent[5].u);
        EXPECT_FLOAT_EQ(37.0f / 128, sent[5].v);
    }

    ScreenVertex tri[3] = {};
    Fake.Clear();
    G_D3D_EndScene();
    EXPECT_EQ(-1, G_D3D_DrawPolygonList(tri, 1, (GraphRecord *)&wide, 0, 0, 0));
    EXPECT_NE(std::string::npos, LogText().find("分割されたグラフィックはポリゴンとして描画できません"));
    EXPECT_EQ(0, Fake.Counts("DRAW"));
    EXPECT_EQ(0, Fake.Counts("BEGIN"));
}
#endif
