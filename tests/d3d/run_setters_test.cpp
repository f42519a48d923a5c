// The draw-state setters against a Direct3D run of draws, under Wine with no
// display: each one that changes a setting the run's set-up read ends the
// run; setting a value already in force keeps it.
#include "d3d/d3d_run.h"
#include "graphics/draw_setters.h"
#include "graphics/draw_state.h"
#include "window/system_state.h"
#include <gtest/gtest.h>

namespace {

D3DDeviceRecord Record;

struct SetterCase {
    const char *Name;
    int (*Change)();  // a value other than the reset's
    int (*Same)();    // the value the reset put in place
};

const SetterCase SetterCases[] = {
    {"blend mode", [] { return ChangeBlendMode(BlendAdd, 255); }, [] { return ChangeBlendMode(BlendNone, 0); }},
    {"blend parameter", [] { return ChangeBlendMode(BlendNone, 128); }, [] { return ChangeBlendMode(BlendNone, 0); }},
    {"bright", [] { return SetBrightPacked(0x808080); }, [] { return SetBrightPacked(BrightWhite); }},
    {"bright RGB", [] { return SetBrightRGB(128, 255, 255); }, [] { return SetBrightRGB(255, 255, 255); }},
    {"filter", [] { return SetDrawFilter(1); }, [] { return SetDrawFilter(0); }},
    {"Z write", [] { return SetZWriteEnabled(1); }, [] { return SetZWriteEnabled(0); }},
    {"Z compare", [] { return SetZCompareFunction(8); }, [] { return SetZCompareFunction(4); }},
};

} // namespace

TEST(DrawRunSetters, EachSetterThatChangesASettingEndsTheRun)
{
    const int keptActive = Sys.WindowActive;
    Sys.WindowActive = 1;  // the blend setter waits while the window is inactive
    for (const SetterCase &c : SetterCases) {
        SCOPED_TRACE(c.Name);
        ResetDrawState();
        BeginDrawRun(&Record, 1, nullptr, 32, 32, DrawFlagTransparent);
        ASSERT_TRUE(ContinuesDrawRun(&Record, 1, DrawFlagTransparent));
        EXPECT_EQ(0, c.Same());
        EXPECT_TRUE(ContinuesDrawRun(&Record, 1, DrawFlagTransparent));
        EXPECT_EQ(0, c.Change());
        EXPECT_FALSE(ContinuesDrawRun(&Record, 1, DrawFlagTransparent));
    }
    // The reset itself ends a run begun before it.
    BeginDrawRun(&Record, 1, nullptr, 32, 32, DrawFlagTransparent);
    ResetDrawState();
    EXPECT_FALSE(ContinuesDrawRun(&Record, 1, DrawFlagTransparent));
    Sys.WindowActive = keptActive;
}
