#include "graphics/default_palette.h"
#include <gtest/gtest.h>

// The default 8-bit palette is this library's own table: its ends and mid grey
// are fixed, and the rest is frozen by a checksum.
TEST(DefaultScreenPalette, IsFrozen)
{
    EXPECT_EQ(0, DefaultScreenPalette[0][0] | DefaultScreenPalette[0][1] | DefaultScreenPalette[0][2]);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(128, DefaultScreenPalette[160][c]);
        EXPECT_EQ(255, DefaultScreenPalette[255][c]);
    }
    long long sum = 0, weighted = 0;
    for (int i = 0; i < 768; i++) {
        int v = DefaultScreenPalette[i / 3][i % 3];
        sum += v;
        weighted = (weighted + (long long)(i + 1) * v) % 1000000007;
    }
    EXPECT_EQ(101487, sum);
    EXPECT_EQ(47725911, weighted);
}
