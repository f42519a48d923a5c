// The blend lookup tables: their rules and the pinned entries.
#include "tables.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

TEST(BlendTables, PinnedEntries)
{
    EnsureBlendTables();
    // 200*100 = 20000, and 20000/255 truncates to 78.
    EXPECT_EQ(78, Mul255Table[200][100]);
    EXPECT_EQ(0, Mul255Table[254][1]);
    EXPECT_EQ(15, Mul255Table[128][31]);  // on a raw 5-bit channel
    // 100*-50 = -5000; 5000/255 truncates to 19 and the sign goes back on, giving -19 where
    // flooring would give -20.
    EXPECT_EQ(-19, SignedMul255(100, -50));
    EXPECT_EQ(0, SignedMul255(1, -1));
    EXPECT_EQ(-255, SignedMul255(255, -255));
    // Alpha counts out of 63: (32*31 + 31*0)/63 = 992/63, which truncates to 15.
    EXPECT_EQ(15, Blend64Table[32][31][0]);
    EXPECT_EQ(15, Blend64Table[16][31][10]);
    EXPECT_EQ(12, Blend64Table[25][31][0]);
}

TEST(BlendTables, EveryEntryFollowsItsRule)
{
    EnsureBlendTables();
    for (int i = 0; i < 256; i++) {
        for (int j = 0; j < 256; j++) ASSERT_EQ(i * j / 255, Mul255Table[i][j]) << i << "," << j;
        ASSERT_EQ(i, Mul255Table[255][i]);
        ASSERT_EQ(i, Mul255Table[i][255]);
        for (int j = -255; j <= 255; j++) {
            int q = abs(i * j) / 255;  // toward zero for negative j as well
            ASSERT_EQ(j < 0 ? -q : q, SignedMul255(i, j)) << i << "," << j;
        }
        ASSERT_EQ(0, SignedMul255Table[i][511]);  // never written
    }
    for (int a = 0; a < 64; a++)
        for (int s = 0; s < 64; s++)
            for (int d = 0; d < 64; d++)
                ASSERT_EQ((a * s + (63 - a) * d) / 63, Blend64Table[a][s][d]);
    // Full alpha 63 keeps the source and alpha 0 keeps the destination.
    EXPECT_EQ(37, Blend64Table[63][37][5]);
    EXPECT_EQ(5, Blend64Table[0][37][5]);
}

TEST(BlendTables, BuildingAgainGivesTheSameTables)
{
    EnsureBlendTables();
    // Static, so the roughly 1 MB of copies is not on the stack.
    static int32_t mul[256][256], smul[256][512];
    static uint8_t b64[64][64][64];
    memcpy(mul, Mul255Table, sizeof mul);
    memcpy(smul, SignedMul255Table, sizeof smul);
    memcpy(b64, Blend64Table, sizeof b64);
    // Building over tables already built must give byte-identical results.
    BuildBlendTables();
    EXPECT_EQ(0, memcmp(mul, Mul255Table, sizeof mul));
    EXPECT_EQ(0, memcmp(smul, SignedMul255Table, sizeof smul));
    EXPECT_EQ(0, memcmp(b64, Blend64Table, sizeof b64));
}
