// The mask screen. Nothing in the library makes a mask, so these tests build
// the mask screen and set its created flag themselves, as a program could
// only through a mask maker the library does not have.
#include "core/handle.h"
#include "core/memory.h"
#include "draw_fixture.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/filled_box.h"
#include "graphics/mask_screen.h"
#include "graphics/screen_surfaces.h"
#include <string.h>

namespace {

class MaskScreenTest : public DrawTest, public testing::WithParamInterface<Render> {
protected:
    int Picture = -1;
    void SetUp() override
    {
        DrawTest::SetUp();
        StartIn(GetParam());
        ResetDrawing();
        TestImage image(40, 30);
        image.FillPattern(11);
        Picture = GraphOf(image.g);
    }
    void TearDown() override
    {
        if (Started) {
            DestroyMaskScreen();
            Draw.MaskUse = 1;  // as graph-management start leaves it
        }
        DrawTest::TearDown();
    }
    // The test's stand-in for a mask maker.
    void TurnMaskOn()
    {
        ASSERT_EQ(0, BuildMaskScreen(1, 1));
        Mask.MaskCreated = 1;
        ASSERT_EQ(0, SetMaskEnabled(1));
        ASSERT_EQ(1, Draw.MaskActive);
    }
    void SetMask(uint8_t value) { memset(Mask.MaskBuffer, value, (size_t)Mask.MaskPitch * Screen.Height); }
    RgbPixels Drawn()
    {
        ChangeBlendMode(BlendAlpha, 200);
        DrawGraphAtPoint(10, 10, Picture, 0);
        ChangeBlendMode(BlendNone, 0);
        DrawGraphAtPoint(30, 25, Picture, 0);
        DrawGraphStretched(70, 60, 0, 40, Picture, 0);
        return BackRgb(Area);
    }
    const IntRect Area = {0, 0, 80, 70};
};

INSTANTIATE_TEST_SUITE_P(Software, MaskScreenTest, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, MaskScreenTest, testing::Values(Render::DirectDraw));

}  // namespace

TEST_P(MaskScreenTest, MaskBytesDecideWhatChanges)
{
    RgbPixels background = BackRgb(Area);
    RgbPixels unmasked = Drawn();
    ClearDrawTarget();
    TurnMaskOn();
    SetMask(0);
    EXPECT_EQ(background, Drawn());
    SetMask(1);
    EXPECT_EQ(unmasked, Drawn());

    // Drawing allowed on the left half only; reversed, on the right half only.
    ClearDrawTarget();
    SetMask(0);
    for (int y = 0; y < Screen.Height; y++) memset(Mask.MaskBuffer + y * Mask.MaskPitch, 1, 40);
    RgbPixels left = Drawn();
    ClearDrawTarget();
    Mask.MaskReverse = 1;
    RgbPixels right = Drawn();
    Mask.MaskReverse = 0;
    int width = Area.right;
    for (size_t i = 0; i < left.size(); i++) {
        bool leftHalf = (int)(i % width) < 40;
        ASSERT_EQ(leftHalf ? unmasked[i] : background[i], left[i]) << i % width << "," << i / width;
        ASSERT_EQ(leftHalf ? background[i] : unmasked[i], right[i]) << i % width << "," << i / width;
    }
}

TEST_P(MaskScreenTest, Refusals)
{
    // Without a mask buffer the switch refuses and changes nothing.
    EXPECT_EQ(1, GetMaskEnabled());
    EXPECT_EQ(-1, SetMaskEnabled(0));
    EXPECT_EQ(1, GetMaskEnabled());

    // Masks can only be deleted: a live one, once.
    MaskRecord &m = MaskTable[3];
    m.CheckCounter = 5;
    m.Used = 1;
    m.Data = MV_ALLOC(64);
    int blocks = TrackedBlockCount();
    int handle = MakeResourceHandle(3, 5, HandleKindMask);
    EXPECT_EQ(-1, DeleteMask(MakeResourceHandle(3, 5, HandleKindGraph)));
    EXPECT_EQ(-1, DeleteMask(MakeResourceHandle(3, 6, HandleKindMask)));
    EXPECT_EQ(-1, DeleteMask(MakeResourceHandle(512, 5, HandleKindMask)));
    EXPECT_EQ(-1, DeleteMask(-1));
    EXPECT_EQ(0, DeleteMask(handle));
    EXPECT_EQ(blocks - 1, TrackedBlockCount());
    EXPECT_EQ(0, m.Used);
    EXPECT_EQ(-1, DeleteMask(handle));
}
