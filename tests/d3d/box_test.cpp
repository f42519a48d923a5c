// The Direct3D box over the fake: its six vertices, their colour from the
// diffuse colour, the clip, the runs that stay one draw, and the targets that
// send the box elsewhere.
#include "d3d/d3d_batch.h"
#include "d3d/d3d.h"
#include "d3d/d3d_vertex.h"
#include "graphics/filled_box.h"
#include "d3d_fixture.h"
#include "memimg/memimg.h"
#include <string.h>

using Lines = std::vector<std::string>;

class D3DBoxTest : public D3DTest {
protected:
    void SetUp() override
    {
        D3DTest::SetUp();
        // A 32-bit screen format makes the queued diffuse colours read as 0xAARRGGBB, which is
        // what the expected values below are written in, e.g. 0x00FF0000 becoming 0xFFFF0000.
        SetScreenFormatForTest(GetStandardPixelFormat(MemImgColor32, 0, 0));
        // With the scene not ended after each draw, boxes stay queued in the batch, so Queued can
        // read them before anything is sent.
        D3D.EndSceneAfterDrawFlag = 0;
        // The diffuse colour comes from the blend mode, parameter and bright; refreshing it here
        // makes the default draw state apply before the first box.
        G_D3D_RefreshDiffuseColor();
    }
    // The vertices the batch holds.
    std::vector<ColorVertex> Queued()
    {
        // Reads the colour-format buffer directly, so it holds boxes only while the batch format
        // is VertexFormatColor; the count comes from the batch.
        const ColorVertex *v = (const ColorVertex *)Device().Buffers[VertexFormatColor];
        return std::vector<ColorVertex>(v, v + Device().Batch.Count);
    }
};

TEST_F(D3DBoxTest, SixVerticesOnTheClippedEdges)
{
    Draw.DrawOffsetRect = {100, 50, 0, 0};
    // The box spans x -10..30 and y 20..40; clipped to x 0..30, then offset by (100, 50), it lands
    // on x 100..130 and y 70..90.
    ASSERT_EQ(0, G_D3D_DrawFilledRect(-10, 20, 30, 40, 0x00FF0000));
    std::vector<ColorVertex> v = Queued();
    ASSERT_EQ(6u, v.size());
    // No half-pixel shift; the draw offset added after the clip.
    const float xs[6] = {100, 130, 100, 130, 100, 130}, ys[6] = {70, 70, 90, 90, 90, 70};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(xs[i], v[i].x) << i;
        EXPECT_EQ(ys[i], v[i].y) << i;
        EXPECT_FLOAT_EQ(0.2f, v[i].z) << i;
        EXPECT_EQ(1.0f, v[i].rhw) << i;
    }
    // The colour goes to the first vertex of each triangle only.
    EXPECT_EQ(0xFFFF0000u, v[0].Diffuse);
    EXPECT_EQ(0xFFFF0000u, v[3].Diffuse);
    EXPECT_EQ(VertexFormatColor, Device().Batch.Format);
    EXPECT_EQ(1, Device().InScene);
    EXPECT_EQ(1, Device().DiffuseUsed);
    EXPECT_EQ(nullptr, Device().Texture);
}

TEST_F(D3DBoxTest, ReversedCornersGiveTheSameVertices)
{
    G_D3D_DrawFilledRect(5, 10, 10, 20, 0xFFFFFF);
    std::vector<ColorVertex> a = Queued();
    // Emptying the batch between boxes makes each Queued call hold exactly one box's six vertices.
    ResetBatch(&Device());
    G_D3D_DrawFilledRect(10, 10, 5, 20, 0xFFFFFF);
    std::vector<ColorVertex> b = Queued();
    ResetBatch(&Device());
    G_D3D_DrawFilledRect(10, 20, 5, 10, 0xFFFFFF);
    std::vector<ColorVertex> c = Queued();
    ASSERT_EQ(6u, a.size());
    EXPECT_EQ(0, memcmp(a.data(), b.data(), sizeof(ColorVertex) * 6));
    EXPECT_EQ(0, memcmp(a.data(), c.data(), sizeof(ColorVertex) * 6));
}

TEST_F(D3DBoxTest, BoxesOutsideTheClipQueueNothing)
{
    Draw.DrawClipRect = {100, 100, 200, 200};
    // The first four boxes only touch the clip's edges at 100 or 200, leaving no width or height
    // inside it; the last has x1 equal to x2.
    const int boxes[][4] = {{0, 0, 100, 300}, {200, 0, 300, 300}, {0, 0, 300, 100}, {0, 200, 300, 300}, {150, 150, 150, 160}};
    for (const auto &b : boxes) {
        Fake.Clear();
        EXPECT_EQ(0, G_D3D_DrawFilledRect(b[0], b[1], b[2], b[3], 0));
        EXPECT_EQ(0, Device().Batch.Count);
        // Nothing reaches the fake, not even the start of a scene.
        EXPECT_TRUE(Fake.Calls.empty());
    }
}

TEST_F(D3DBoxTest, TheColourGoesThroughTheDiffuseColour)
{
    struct Case {
        int Mode, Param;
        uint32_t Bright, Colour, Vertex;
    } cases[] = {
        {BlendNone, 255, 0xFFFFFF, 0xFFFFFF, 0xFFFFFFFF},
        {BlendNone, 10, 0xFFFFFF, 0xFFFFFF, 0xFFFFFFFF},      // mode 0: alpha 255 whatever the parameter
        {BlendNone, 255, 0x808080, 0xFFFFFF, 0xFF808080},     // bright 128: 128 × 255 / 255
        {BlendAlpha, 128, 0xFFFFFF, 0xFFFFFF, 0x80FFFFFF},
        {BlendSubtract, 255, 0xFFFFFF, 0xFFFFFF, 0xFFFFFFFF}, // the subtract emulation's white box
        {BlendAdd, 200, 0x80FF40, 0x804020, 0xC8404008},      // 128·128/255, 255·64/255, 64·32/255
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Vertex);
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.Bright = c.Bright;
        G_D3D_RefreshDiffuseColor();
        // Emptying the batch makes vertices 0 and 3 belong to this case's box.
        ResetBatch(&Device());
        ASSERT_EQ(0, G_D3D_DrawFilledRect(0, 0, 10, 10, c.Colour));
        ASSERT_EQ(6u, Queued().size());
        EXPECT_EQ(c.Vertex, Queued()[0].Diffuse);
        EXPECT_EQ(c.Vertex, Queued()[3].Diffuse);
    }
}

TEST_F(D3DBoxTest, ARunOfOneStateIsOneDraw)
{
    // Every box shares one state, so the 100 boxes add 600 vertices to a single batch and nothing
    // is drawn until the scene ends.
    for (int i = 0; i < 100; i++) G_D3D_DrawFilledRect(i, i, i + 20, i + 20, 0x00FF00);
    EXPECT_EQ(0, Fake.Counts("DRAW"));
    EXPECT_EQ(600, Device().Batch.Count);
    G_D3D_EndScene();
    EXPECT_EQ(1, Fake.Counts("DRAW 4 0x44 600"));
    EXPECT_EQ("END", Fake.Calls.back());
    // The front screen ends the scene after every box, so each shows at once.
    D3D.EndSceneAfterDrawFlag = 1;
    Fake.Clear();
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    EXPECT_EQ((Lines{"BEGIN", "DRAW 4 0x44 6", "END", "BEGIN", "DRAW 4 0x44 6", "END"}), Fake.Calls);
}

TEST_F(D3DBoxTest, TargetsDirect3DCannotDrawTakeTheSoftwareBox)
{
    D3D.NotRenderable = 1;
    // The software box's own result is taken first; the Direct3D call must return that same value
    // and queue nothing.
    int expected = RenderFilledBox(0, 0, 10, 10, 0);
    Fake.Clear();
    EXPECT_EQ(expected, G_D3D_DrawFilledRect(0, 0, 10, 10, 0));
    EXPECT_TRUE(Fake.Calls.empty());
    EXPECT_EQ(0, Device().Batch.Count);

    // Without a Direct3D object the call fails with -1 instead of falling back.
    D3D.Direct3D = nullptr;
    EXPECT_EQ(-1, G_D3D_DrawFilledRect(0, 0, 10, 10, 0));
}
