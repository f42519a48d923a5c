// The draw-state setters under Wine (software rendering): clamps, unchanged
// values, the blend graph and its table, the new-graph settings, the depth-only
// pair and the two passes of subtraction on Direct3D targets.
#include "graph_fixture.h"
#include "graphics/draw_setters.h"
#include "memimg/blend_tables.h"

TEST_F(GraphTest, DrawStateSetters)
{
    StartIn(Render::Software);
    EXPECT_EQ(0, ChangeBlendMode(BlendAlpha, 300));
    EXPECT_EQ(255, Draw.BlendParam);
    EXPECT_EQ(0, ChangeBlendMode(BlendAlpha, -5));
    EXPECT_EQ(0, Draw.BlendParam);
    EXPECT_EQ(0, SetBrightRGB(300, -1, 128));
    EXPECT_EQ(0x00FF0080u, Draw.Bright);
    EXPECT_EQ(0, SetDrawFilter(1));
    EXPECT_EQ(1, GetDrawFilter());
    EXPECT_EQ(0, SetDrawZValue(0.5f));
    EXPECT_EQ(0, SetZWriteEnabled(1));
    EXPECT_EQ(0, SetZCompareFunction(8));
    EXPECT_EQ(1, Draw.ZWrite);
    EXPECT_EQ(8, Draw.ZCompare);

    // The blend graph: a deleted graph is refused and the previous one kept.
    SetNewGraphDrawable(0);
    int blend = CreateBlankGraph(16, 16, 1), gone = CreateBlankGraph(16, 16, 1);
    DestroyGraph(gone, 0);
    EXPECT_EQ(0, SelectBlendGraph(blend, 128, -7));
    EXPECT_EQ(blend, Draw.BlendGraph);
    EXPECT_EQ(0, Draw.BorderRange);
    EXPECT_EQ(128, BlendGraphAlphaTable[128]);
    EXPECT_EQ(0, BlendGraphAlphaTable[127]);
    EXPECT_EQ(-1, SelectBlendGraph(gone, 0, 0));
    EXPECT_EQ(blend, Draw.BlendGraph);
    EXPECT_EQ(128, Draw.BorderParam);
    EXPECT_EQ(0, SelectBlendGraph(-1, 0, 0));
    EXPECT_EQ(-1, Draw.BlendGraph);
    EXPECT_EQ(255, BlendGraphAlphaTable[0]);
}

TEST_F(GraphTest, DepthOnlyDrawingPutsTheStateBack)
{
    StartIn(Render::Software);
    ChangeBlendMode(BlendAdd, 77);
    SetDrawZValue(0.3f);
    EXPECT_EQ(0, BeginDepthOnlyDraw(1));
    EXPECT_EQ(BlendKeepColor, Draw.BlendMode);
    EXPECT_EQ(255, Draw.BlendParam);
    EXPECT_EQ(1.0f, Draw.DrawZValue2D);
    EXPECT_EQ(1, Draw.ZWrite);
    EXPECT_EQ(8, Draw.ZCompare);
    EXPECT_EQ(0, EndDepthOnlyDraw());
    EXPECT_EQ(BlendAdd, Draw.BlendMode);
    EXPECT_EQ(77, Draw.BlendParam);
    EXPECT_EQ(0.3f, Draw.DrawZValue2D);
    EXPECT_EQ(0, Draw.ZWrite);
    EXPECT_EQ(4, Draw.ZCompare);
    EXPECT_EQ(0, BeginDepthOnlyDraw(0));
    EXPECT_EQ(0.0f, Draw.DrawZValue2D);
    EndDepthOnlyDraw();
}

// The draw between the passes adds; the rectangle is inverted before and
// after with a white box subtracted at full strength and white bright.
TEST_F(GraphTest, SubtractionRunsInTwoPasses)
{
    StartIn(Render::Software);
    ChangeBlendMode(BlendSubtract, 90);
    SetBrightRGB(10, 20, 30);
    IntRect r = {5, 6, 50, 60};
    EXPECT_EQ(0, BeginSubtractiveBlend(&r));
    EXPECT_EQ(BlendAddPass, Draw.BlendMode);
    EXPECT_EQ(90, Draw.BlendParam);
    EXPECT_EQ(0x0A141Eu, Draw.Bright);
    EXPECT_EQ(0, EndSubtractiveBlend(&r));
    EXPECT_EQ(BlendSubtract, Draw.BlendMode);
    EXPECT_EQ(90, Draw.BlendParam);
    EXPECT_EQ(0x0A141Eu, Draw.Bright);
}
