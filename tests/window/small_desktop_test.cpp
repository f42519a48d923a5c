// Run inside a 640×480 virtual desktop (see run_in_small_desktop): a window whose
// client area would start above or left of the desktop is moved so that the
// client's top-left corner lands on the screen's origin.
#include "window_fixture.h"

struct SmallDesktop : WindowTest {
    void SetUp() override
    {
        ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
        ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
        WindowTest::SetUp();
    }
};

struct ScaledPastTheDesktop : SmallDesktop {
    void Configure() override
    {
        Sys.WindowMode = 1;
        Sys.WindowScale = 1.5;
    }
};

TEST_F(ScaledPastTheDesktop, TheClientOriginMovesToTheScreenOrigin)
{
    RECT c = ClientOnScreen();
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.right, 960);
    EXPECT_EQ(c.bottom, 720);
    EXPECT_TRUE(EqualRect(&c, &Sys.ClientRectOnScreen));
}

// At scale 1 the centred window overhangs the desktop by its frame, but the
// client area starts inside it: the window stays centred.
using UnscaledOnSmallDesktop = SmallDesktop;

TEST_F(UnscaledOnSmallDesktop, StaysCentredWithTheClientInside)
{
    RECT w, c = ClientOnScreen();
    GetWindowRect(Sys.MainWindow, &w);
    EXPECT_EQ(w.left, (640 - (w.right - w.left)) / 2);
    EXPECT_EQ(w.top, (480 - (w.bottom - w.top)) / 2);
    EXPECT_LT(w.top, 0);
    EXPECT_GE(c.left, 0);
    EXPECT_GE(c.top, 0);
    EXPECT_EQ(c.right - c.left, 640);
    EXPECT_EQ(c.bottom - c.top, 480);
}
