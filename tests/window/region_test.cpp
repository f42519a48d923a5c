// Window regions from masks: the rectangles the system keeps for a mask row,
// and regions equal to ones the test builds rectangle by rectangle.
#include "window/menu_cursor.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

std::vector<RECT> RectsOf(HRGN region)
{
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> data(size);
    GetRegionData(region, size, (RGNDATA *)data.data());
    const RGNDATAHEADER *h = (const RGNDATAHEADER *)data.data();
    const RECT *r = (const RECT *)(data.data() + h->dwSize);
    return std::vector<RECT>(r, r + h->nCount);
}

// The rule, one rectangle at a time: a pixel is outside when all its bytes are 0.
HRGN UnionOfRuns(int w, int h, const unsigned char *px, int pitch, int bpp)
{
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w;) {
            auto inside = [&](int xx) {
                for (int b = 0; b < bpp; b++)
                    if (px[y * pitch + xx * bpp + b]) return true;
                return false;
            };
            if (!inside(x)) {
                x++;
                continue;
            }
            int end = x;
            while (end < w && inside(end)) end++;
            HRGN run = CreateRectRgn(x, y, end, y + 1);
            CombineRgn(all, all, run, RGN_OR);
            DeleteObject(run);
            x = end;
        }
    return all;
}

}  // namespace

TEST(Region, MaskRowGivesItsRuns)
{
    const unsigned char rows[2][8] = {{0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, 1}};
    HRGN r = CreateRegionFromMask(6, 2, rows, 8, 1);
    ASSERT_NE(r, nullptr);
    auto rects = RectsOf(r);
    // Equal rows merge into one band.
    ASSERT_EQ(rects.size(), 2u);
    RECT a = {2, 0, 4, 2}, b = {5, 0, 6, 2};
    EXPECT_TRUE(EqualRect(&rects[0], &a));
    EXPECT_TRUE(EqualRect(&rects[1], &b));
    DeleteObject(r);

    EXPECT_EQ(CreateRegionFromMask(6, 1, rows, 8, 0), nullptr);
    EXPECT_EQ(CreateRegionFromMask(6, 1, rows, 8, 5), nullptr);
    r = CreateRegionFromMask(0, 0, rows, 0, 1);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    DeleteObject(r);
}

TEST(Region, EqualsTheUnionOfItsRuns)
{
    std::mt19937 rng(5);
    for (int bpp = 1; bpp <= 4; bpp++) {
        int w = 97, h = 41, pitch = (w * bpp + 3) & ~3;
        std::vector<unsigned char> px(pitch * h, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool in = y < 10 ? x > 20 : y < 20 ? x / 5 % 2 == 0 : rng() % 3 == 0;
                if (in) px[y * pitch + x * bpp + rng() % bpp] = 0x80;
            }
        HRGN mine = CreateRegionFromMask(w, h, px.data(), pitch, bpp);
        HRGN rule = UnionOfRuns(w, h, px.data(), pitch, bpp);
        EXPECT_TRUE(EqualRgn(mine, rule)) << bpp;
        DeleteObject(mine);
        DeleteObject(rule);
    }
}
