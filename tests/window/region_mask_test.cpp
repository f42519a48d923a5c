// The runs of a window-region mask: the rows of the rules, and the wide scan
// against the plain one on seeded random masks of every pixel size.
#include "core/kernel_settings.h"
#include "core/memory.h"
#include "mask_rule.h"
#include "window/region_mask.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace {

// The rectangles as the collector gives them (bands of equal rows merged).
std::vector<MaskRect> Collect(int w, int h, const void *pixels, int pitch, int bpp, bool reference = false)
{
    Kernels.Reference = reference;
    int count = -1;
    void *block = CollectMaskRects(w, h, pixels, pitch, bpp, 8, &count);
    Kernels.Reference = 0;
    std::vector<MaskRect> out;
    if (!block) return out;
    const MaskRect *r = (const MaskRect *)((const char *)block + 8);
    out.assign(r, r + count);
    MV_FREE(block);
    return out;
}

bool operator==(const MaskRect &a, const MaskRect &b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// The same as runs one row high, row by row, left to right.
std::vector<MaskRect> Rows(const std::vector<MaskRect> &rects)
{
    std::vector<MaskRect> out;
    for (const MaskRect &r : rects)
        for (int y = r.Top; y < r.Bottom; y++) out.push_back({r.Left, y, r.Right, y + 1});
    std::stable_sort(out.begin(), out.end(), [](const MaskRect &a, const MaskRect &b) { return a.Top < b.Top; });
    return out;
}

}  // namespace

TEST(RegionMask, RunsOfARow)
{
    const unsigned char row[] = {0, 0, 1, 1, 0, 1};
    auto rects = Collect(6, 1, row, 6, 1);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE((rects[0] == MaskRect{2, 0, 4, 1}));
    EXPECT_TRUE((rects[1] == MaskRect{5, 0, 6, 1}));

    // A 24-bit pixel 00 00 xx is inside; the pitch's padding is skipped.
    const unsigned char rgb[2][8] = {{0, 0, 0, 0, 0, 7, 9, 9}, {0, 0, 5, 0, 0, 0, 9, 9}};
    rects = Collect(2, 2, rgb, 8, 3);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE((rects[0] == MaskRect{1, 0, 2, 1}));
    EXPECT_TRUE((rects[1] == MaskRect{0, 1, 1, 2}));

    // Rows with the same runs make one band; a different row starts another.
    const unsigned char bands[4][4] = {{1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 0}, {1, 0, 1, 0}};
    rects = Collect(4, 4, bands, 4, 1);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_TRUE((rects[0] == MaskRect{0, 0, 1, 2}));
    EXPECT_TRUE((rects[1] == MaskRect{2, 0, 4, 2}));
    EXPECT_TRUE((rects[2] == MaskRect{0, 2, 1, 4}));
    EXPECT_TRUE((rects[3] == MaskRect{2, 2, 3, 4}));
    // An empty row between equal rows ends the band.
    const unsigned char gap[3][2] = {{1, 1}, {0, 0}, {1, 1}};
    EXPECT_EQ(Collect(2, 3, gap, 2, 1).size(), 2u);
}

TEST(RegionMask, RefusesWhatItCannotRead)
{
    unsigned char row[8] = {1};
    int count = 5;
    EXPECT_EQ(CollectMaskRects(2, 1, row, 8, 0, 0, &count), nullptr);
    EXPECT_EQ(CollectMaskRects(2, 1, row, 8, 5, 0, &count), nullptr);
    EXPECT_EQ(CollectMaskRects(-1, 1, row, 8, 1, 0, &count), nullptr);
    EXPECT_EQ(CollectMaskRects(4, 1, row, 7, 2, 0, &count), nullptr);  // pitch shorter than a row
    EXPECT_EQ(count, 0);
    void *empty = CollectMaskRects(0, 0, row, 0, 4, 0, &count);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(count, 0);
    MV_FREE(empty);
}

TEST(RegionMask, WideScanMatchesThePlainOne)
{
    std::mt19937 rng(23);
    for (int bpp = 1; bpp <= 4; bpp++) {
        for (int trial = 0; trial < 40; trial++) {
            int w = 1 + (int)(rng() % 300), h = 1 + (int)(rng() % 12);
            int pitch = w * bpp + (int)(rng() % 5);
            // Sparse, dense and long-run masks; inside pixels with a single
            // non-zero byte in any position.
            int density = trial % 4 == 0 ? 5 : trial % 4 == 1 ? 50 : trial % 4 == 2 ? 95 : 100;
            std::vector<unsigned char> px(pitch * h, 0);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    if ((int)(rng() % 100) < density) px[y * pitch + x * bpp + rng() % bpp] = 1 + rng() % 255;
            for (int y = 0; y < h; y++)  // padding that must not count
                for (int x = w * bpp; x < pitch; x++) px[y * pitch + x] = 0xFF;
            auto plain = Rows(Collect(w, h, px.data(), pitch, bpp, true));
            auto wide = Rows(Collect(w, h, px.data(), pitch, bpp));
            ASSERT_EQ(wide.size(), plain.size()) << bpp << " " << trial;
            for (size_t i = 0; i < wide.size(); i++) ASSERT_TRUE(wide[i] == plain[i]) << bpp << " " << trial << " " << i;
            // The plain scan itself against the rule.
            auto rule = RuleRuns(w, h, px.data(), pitch, bpp);
            ASSERT_EQ(rule.size(), plain.size()) << bpp << " " << trial;
            for (size_t i = 0; i < rule.size(); i++) ASSERT_TRUE(rule[i] == plain[i]) << bpp << " " << trial << " " << i;
        }
    }
}
