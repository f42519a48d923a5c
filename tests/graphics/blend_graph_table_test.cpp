#include "graphics/blend_graph_table.h"
#include "memimg/blend_tables.h"
#include <gtest/gtest.h>

// The blend-graph table at a few border settings.
TEST(BlendGraphAlphaTable, RampsOfTheBorderSettings)
{
    struct Case {
        int Param, Range;
        int Index[3], Value[3];
    } cases[] = {
        {0, 0, {0, 128, 255}, {255, 255, 255}},      // nothing hidden
        {0, 255, {0, 1, 255}, {255, 255, 255}},
        {255, 0, {0, 254, 255}, {0, 0, 1}},           // only the top value shows, barely
        {128, 0, {127, 128, 129}, {0, 128, 255}},     // one step at 128
        {128, 255, {0, 127, 255}, {0, 127, 255}},     // a ramp of slope 1 through 0
        {64, 127, {0, 32, 96}, {64, 128, 255}},      // slope 2 from 64
    };
    for (const Case &c : cases) {
        BuildBlendGraphAlphaTable(nullptr, c.Param, c.Range);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(c.Value[k], BlendGraphAlphaTable[c.Index[k]])
                << c.Param << "," << c.Range << " [" << c.Index[k] << "]";
    }
}
