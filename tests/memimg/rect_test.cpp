// Rectangle clipping and the draw state's defaults, which every fill reads.
#include "core/rect.h"
#include "graphics/draw_state.h"
#include <gtest/gtest.h>

// Checks the rectangle helpers and the draw-state reset against fixed values. ClipRectByRect
// returns 0 for every case here, even a rectangle wholly outside the bound, which collapses onto
// the bound's nearest edge or corner instead of inverting; a reversed input with right 5 below
// left 10 comes back with right raised to 10. OrderRectCorners swaps coordinates so left ≤ right
// and top ≤ bottom, and MeasureRect writes only its non-null outputs, here 20 and 35.
// ResetDrawState restores the defaults, zeroes the clip's right edge and keeps GraphicsSuspended
// as found, so it is run with the flag set and clear.
TEST(Rect, ClipNeverInvertsAndCollapsesOntoTheBorder)
{
    const IntRect b = {0, 0, 100, 100};
    struct Case {
        IntRect a, want;
    } cases[] = {
        {{10, 10, 5, 20}, {10, 10, 10, 20}},
        {{-5, -5, 3, 3}, {0, 0, 3, 3}},
        {{20, 30, 200, 300}, {20, 30, 100, 100}},
        {{150, 10, 200, 20}, {100, 10, 100, 20}},   // right of b: empty on its right edge
        {{-50, -60, -10, -20}, {0, 0, 0, 0}},       // above and left: the corner
        {{10, 120, 20, 150}, {10, 100, 20, 100}},
    };
    for (const Case &c : cases) {
        IntRect a = c.a;
        EXPECT_EQ(0, ClipRectByRect(&a, &b));
        EXPECT_EQ(c.want.left, a.left);
        EXPECT_EQ(c.want.top, a.top);
        EXPECT_EQ(c.want.right, a.right);
        EXPECT_EQ(c.want.bottom, a.bottom);
    }
}

TEST(Rect, OrderAndMeasure)
{
    IntRect r = {30, 40, 10, 5};
    OrderRectCorners(&r);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(5, r.top);
    EXPECT_EQ(30, r.right);
    EXPECT_EQ(40, r.bottom);
    int w = 0, h = 0;
    MeasureRect(&r, &w, nullptr);
    MeasureRect(&r, nullptr, &h);
    EXPECT_EQ(20, w);
    EXPECT_EQ(35, h);
}

TEST(DrawStateDefaults, ResetKeepsTheSuspendedFlagAndSetsTheDefaults)
{
    Draw.GraphicsSuspended = 1;
    Draw.BlendMode = 3;
    Draw.DrawClipRect = {1, 2, 3, 4};
    ResetDrawState();
    EXPECT_EQ(1, Draw.GraphicsSuspended);
    EXPECT_EQ(0, Draw.BlendMode);
    EXPECT_EQ(0, Draw.BlendParam);
    EXPECT_EQ(-1, Draw.BlendGraph);
    EXPECT_EQ(0x00FFFFFFu, Draw.Bright);
    EXPECT_EQ(4, Draw.ZCompare);
    EXPECT_EQ(3, Draw.TextureAddressMode);
    EXPECT_FLOAT_EQ(0.2f, Draw.DrawZValue2D);
    EXPECT_EQ(1, Draw.MaskUse);
    EXPECT_EQ(1, Draw.NewGraph.Texture);
    EXPECT_EQ(1, Draw.NewGraph.Transparent);
    EXPECT_EQ(0, Draw.NewGraph.Drawable);
    EXPECT_EQ(0, Draw.DrawClipRect.right);
    Draw.GraphicsSuspended = 0;
    ResetDrawState();
    EXPECT_EQ(0, Draw.GraphicsSuspended);
}
