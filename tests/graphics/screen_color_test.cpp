#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include <gtest/gtest.h>
#include <string.h>

// On an 8-bit screen a colour becomes the nearest palette entry, the first of
// equals; channels far outside 0..255 still find the nearest (no wrapped sums).
TEST(EncodeScreenColor, NearestEntryOfAnEightBitScreen)
{
    ScreenState saved = Screen;
    Screen.MemImgScreens = 0;
    Screen.ColorDepth = 8;
    memset(Screen.PaletteEntries, 0, sizeof Screen.PaletteEntries);
    Screen.PaletteEntries[1] = {255, 255, 255, 0};
    Screen.PaletteEntries[2] = {255, 0, 0, 0};
    Screen.PaletteEntries[3] = {255, 0, 0, 0};
    struct { int r, g, b; uint32_t want; } cases[] = {
        {0, 0, 0, 0}, {250, 250, 250, 1}, {200, 10, 10, 2},
        {100000, 100000, 100000, 1}, {100000, 0, 0, 2}, {-100000, -100000, -100000, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, 1}, {INT32_MIN, INT32_MIN, INT32_MIN, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(c.want, EncodeScreenColor(c.r, c.g, c.b)) << c.r << "," << c.g << "," << c.b;
    Screen = saved;
}
