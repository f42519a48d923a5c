// Window regions from masks: the rectangles the system keeps for a mask row,
// regions equal to ones the test builds rectangle by rectangle, and the main
// window's region from mask files of 8, 24 and 32 bits.
#include "file_window_fixture.h"
#include "image_writers.h"
#include "mask_rule.h"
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

// The rule's runs joined one rectangle at a time.
HRGN UnionOfRuns(int w, int h, const unsigned char *px, int pitch, int bpp)
{
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (const MaskRect &r : RuleRuns(w, h, px, pitch, bpp)) {
        HRGN run = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
        CombineRgn(all, all, run, RGN_OR);
        DeleteObject(run);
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

namespace {

// The window's region, or null when it has none.
HRGN WindowRegionOf(HWND w)
{
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(w, r) == ERROR) {
        DeleteObject(r);
        return nullptr;
    }
    return r;
}

struct WindowRegions : FileWindowTest {};

}  // namespace

TEST_F(WindowRegions, MaskFilesShapeTheWindowAndNullTakesTheShapeOff)
{
    // A ring of 40×30 with a notch; inside pixels carry one non-zero channel
    // byte at a time, and palette entry 0, which is outside, is white.
    const int w = 40, h = 30;
    std::vector<uint32_t> indexes, colours;
    HRGN expected = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool in = (x < 6 || x >= 34 || y < 5 || y >= 25) && !(y < 3 && x >= 10 && x < 13);
            indexes.push_back(in ? 1 + (x + y) % 3 : 0);
            colours.push_back(in ? 0x01u << (8 * ((x + y) % 3)) : 0);
            if (in) {
                HRGN px = CreateRectRgn(x, y, x + 1, y + 1);
                CombineRgn(expected, expected, px, RGN_OR);
                DeleteObject(px);
            }
        }
    BmpRecipe eight;
    eight.Width = w;
    eight.Height = h;
    eight.BitCount = 8;
    eight.Palette = {0xffffff, 0x000000, 0x000000, 0x000000};
    eight.Data = PackBmpRows(indexes, w, h, 8);
    WriteBytes("MASK8.BMP", WriteBmp(eight));
    for (int bits : {24, 32}) {
        BmpRecipe recipe;
        recipe.Width = w;
        recipe.Height = -h;  // top-down rows too
        recipe.BitCount = bits;
        recipe.Data = PackBmpRows(colours, w, recipe.Height, bits);
        WriteBytes(bits == 24 ? "MASK24.BMP" : "MASK32.BMP", WriteBmp(recipe));
    }

    for (const char *file : {"MASK8.BMP", "MASK24.BMP", "MASK32.BMP"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(0, SetWindowRegionFromFile(file));
        ASSERT_NE(nullptr, Sys.WindowRegion);
        HRGN held = WindowRegionOf(Sys.MainWindow);
        ASSERT_NE(nullptr, held);
        EXPECT_TRUE(EqualRgn(held, expected));
        DeleteObject(held);
    }

    // A file that cannot be read keeps the shape.
    EXPECT_EQ(-1, SetWindowRegionFromFile("MISSING.BMP"));
    HRGN held = WindowRegionOf(Sys.MainWindow);
    ASSERT_NE(nullptr, held);
    EXPECT_TRUE(EqualRgn(held, expected));
    DeleteObject(held);

    EXPECT_EQ(0, SetWindowRegionFromFile(nullptr));
    EXPECT_EQ(nullptr, Sys.WindowRegion);
    EXPECT_EQ(nullptr, WindowRegionOf(Sys.MainWindow));
    DeleteObject(expected);
}
