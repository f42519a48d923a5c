// The size helper that image creation and file input share.
#include "core/size_check.h"
#include <gtest/gtest.h>

// CheckedImageSize multiplies width, height and bytes per pixel, returning 0 with the product
// stored, or -1 with the output untouched, as the -7 sentinel shows. It refuses negative sides,
// sides of 32768 or more and products above 256 MiB: 8192·8192·4 passes, one more row fails, and
// zero sides give 0 bytes. CheckedBlockSize keeps the same contract for two 64-bit counts, and
// anything times zero is accepted.
TEST(SizeCheck, RefusesNegativeHugeAndWrappingSizes)
{
    struct Case {
        int64_t w, h, b;
        int ok;
        int bytes;
    } cases[] = {
        {0x10000, 0x10000, 4, 0, 0},
        {32768, 1, 1, 0, 0},
        {1, 32768, 1, 0, 0},
        {-1, 1, 4, 0, 0},
        {1, -1, 4, 0, 0},
        {32767, 32767, 4, 0, 0},  // wraps 32 bits and is above 256 MiB
        {8192, 8192, 4, 1, 256 << 20},
        {8192, 8193, 4, 0, 0},
        {32767, 1, 4, 1, 32767 * 4},
        {0, 0, 4, 1, 0},
        {0, 32767, 4, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.b);
        int bytes = -7;
        int r = CheckedImageSize(c.w, c.h, c.b, &bytes);
        EXPECT_EQ(c.ok ? 0 : -1, r);
        EXPECT_EQ(c.ok ? c.bytes : -7, bytes);
    }
}

TEST(SizeCheck, BlockSizesStayIn64Bits)
{
    int bytes = -7;
    EXPECT_EQ(-1, CheckedBlockSize(INT64_MAX, 2, &bytes));
    EXPECT_EQ(-1, CheckedBlockSize(0x100000000ll, 0x100000000ll, &bytes));
    EXPECT_EQ(-1, CheckedBlockSize(-4, -4, &bytes));
    EXPECT_EQ(-7, bytes);
    EXPECT_EQ(0, CheckedBlockSize(INT64_MAX, 0, &bytes));
    EXPECT_EQ(0, bytes);
    EXPECT_EQ(0, CheckedBlockSize(480, 2560, &bytes));
    EXPECT_EQ(480 * 2560, bytes);
}
