// The device kept in step with the draw state, over the fake: the viewport
// from the clip, the Z settings that send what is pending, the filter and the
// diffuse colour of the draws.
#include "d3d/d3d_batch.h"
#include "d3d/d3d.h"
#include "d3d_fixture.h"

using Lines = std::vector<std::string>;

TEST_F(D3DTest, ViewportFromTheClipRectangle)
{
    Draw.DrawOffsetRect = {8, 16, 0, 0};
    IntRect clip = {10, 20, 110, 70};
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_SetViewportFromRect(&clip));
    EXPECT_EQ((Lines{"VP 18 36 100 50"}), Fake.Calls);
    // A clip of zero width or height: -1, the viewport kept.
    IntRect empty[] = {{10, 20, 10, 70}, {10, 20, 110, 20}};
    for (const IntRect &e : empty) EXPECT_EQ(-1, G_D3D_SetViewportFromRect(&e));
    EXPECT_EQ(100u, Device().Viewport.Width);
    EXPECT_EQ(1u, Fake.Calls.size());
    // While the target cannot be rendered to, nothing changes.
    D3D.NotRenderable = 1;
    IntRect other = {0, 0, 5, 5};
    EXPECT_EQ(0, G_D3D_SetViewportFromRect(&other));
    EXPECT_EQ(1u, Fake.Calls.size());
}

TEST_F(D3DTest, AZSettingChangeSendsWhatIsPendingFirst)
{
    D3D.EndSceneAfterDrawFlag = 0;
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_FlushBeforeZStateChange(12345));
    EXPECT_EQ((Lines{"DRAW 4 0x44 6"}), Fake.Calls);
    // The new value reaches the device with the next draw's state.
    Draw.ZEnable = 1;
    Draw.ZWrite = 1;
    DrawSettingsChanged();
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    EXPECT_EQ(1, Device().ZWrite);
    EXPECT_EQ(1, Fake.Counts("RS ZWRITEENABLE 1"));

    D3D.Direct3D = nullptr;
    EXPECT_EQ(0, G_D3D_FlushBeforeZStateChange(0));
}

TEST_F(D3DTest, TransformsFilterAndTheEndOfTheScene)
{
    Matrix4 m = {};
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_SetWorldTransform(&m, 2));
    EXPECT_EQ(0, G_D3D_SetViewTransform(&m));
    EXPECT_EQ(0, G_D3D_SetProjectionTransform(&m));
    EXPECT_EQ(0, G_D3D_SetDrawFilter(1));
    EXPECT_EQ(-1, G_D3D_SetDrawFilter(3));
    EXPECT_EQ((Lines{"XF 5", "XF 2", "XF 3", "TSS 0 MAGFILTER 2", "TSS 0 MINFILTER 2"}), Fake.Calls);
    EXPECT_EQ(0, G_D3D_EndScene());

    D3D.Direct3D = nullptr;
    EXPECT_EQ(-1, G_D3D_SetWorldTransform(&m, 0));
    EXPECT_EQ(-1, G_D3D_SetDrawFilter(0));
    EXPECT_EQ(-1, G_D3D_EndScene());
    EXPECT_EQ(-1, G_D3D_FlushBatch());
}

TEST_F(D3DTest, DiffuseColourOfTheDraws)
{
    struct Case {
        int Mode, Param, VertexAlpha;
        uint32_t Bright, Diffuse;
    } cases[] = {
        {BlendNone, 128, 0, 0xFFFFFF, 0xFFFFFFFF},
        {BlendAlpha, 128, 0, 0xFFFFFF, 0x80FFFFFF},
        {BlendAdd, 0, 0, 0x123456, 0x00123456},
        {BlendNone, 64, 1, 0xFFFFFF, 0x40FFFFFF},  // the parameter as vertex alpha also in mode 0
        {BlendAlpha, 300, 0, 0xFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.VertexAlpha = c.VertexAlpha;
        Draw.Bright = c.Bright;
        EXPECT_EQ(0, G_D3D_RefreshDiffuseColor());
        EXPECT_EQ(c.Diffuse, D3D.DiffuseColor) << std::hex << c.Diffuse;
    }
    // Started or not.
    D3D.Direct3D = nullptr;
    EXPECT_EQ(0, G_D3D_RefreshDiffuseColor());
}
