// The cache's geometries, its refusal of blocks that cannot be made, the
// place of a slot's cell, and a cleared cache.
#include "font_test_base.h"

namespace {

// One expected geometry: the cell size and setting given in, then the width, height, capacity and
// cells per column that should come out.
struct GeometryCase {
    int Cell, Setting;
    int Width, Height, Capacity, PerColumn;
};

TEST(TextCacheGeometry, Texture)
{
    // Cells per column is the height divided by the cell, rounded down, and the columns are the
    // width divided likewise: 24 in 512 gives 21 × 21 = 441, and 200 in 1024 × 512 gives 2 × 5 =
    // 10. The 5000 row stops at 2024 cells although 128 × 128 would fit.
    const GeometryCase cases[] = {
        {16, 0, 512, 512, 1024, 32},  {24, 0, 512, 512, 441, 21},     {48, 0, 512, 512, 100, 10},
        {64, 0, 512, 512, 64, 8},     {200, 0, 1024, 512, 10, 2},     {300, 0, 2048, 1024, 18, 3},
        {32, 100, 512, 512, 256, 16}, {16, 5000, 2048, 2048, 2024, 128}, {8, 1, 16, 16, 4, 2},
    };
    for (const auto &c : cases) {
        TextCacheGeometry g;
        ASSERT_EQ(ComputeTextureCacheGeometry(c.Cell, c.Setting, &g), 0) << c.Cell << " " << c.Setting;
        EXPECT_EQ(g.Width, c.Width) << c.Cell << " " << c.Setting;
        EXPECT_EQ(g.Height, c.Height) << c.Cell << " " << c.Setting;
        EXPECT_EQ(g.Capacity, c.Capacity) << c.Cell << " " << c.Setting;
        EXPECT_EQ(g.CellsPerColumn, c.PerColumn) << c.Cell << " " << c.Setting;
    }
    TextCacheGeometry g;
    // A zero cell is refused with -1 and no geometry.
    EXPECT_EQ(ComputeTextureCacheGeometry(0, 0, &g), -1);
    EXPECT_EQ(ComputeTextureCacheGeometry(20000, 0, &g), -1);  // wider than any graph
}

TEST(TextCacheGeometry, Software)
{
    // The software cache is a single column one cell wide, so its height is capacity × cell. As in
    // the texture cache, the capacity stops at 2024.
    const GeometryCase cases[] = {
        {16, 0, 16, 20480, 1280, 1280}, {24, 0, 24, 568 * 24, 568, 568}, {200, 0, 200, 4000, 20, 20},
        {8, 0, 8, 2024 * 8, 2024, 2024}, {16, 5, 16, 80, 5, 5},          {16, 3000, 16, 2024 * 16, 2024, 2024},
    };
    for (const auto &c : cases) {
        TextCacheGeometry g;
        ASSERT_EQ(ComputeSoftwareCacheGeometry(c.Cell, c.Setting, &g), 0) << c.Cell;
        EXPECT_EQ(g.Width, c.Width) << c.Cell;
        EXPECT_EQ(g.Height, c.Height) << c.Cell;
        EXPECT_EQ(g.Capacity, c.Capacity) << c.Cell;
        EXPECT_EQ(g.CellsPerColumn, c.PerColumn) << c.Cell;
    }
}

class TextCacheTest : public FontTestBase {};

// Bitmaps are counted in 64 bits: an 8-bit cache of cell 14656 would wrap to
// a small block in 32.
TEST_F(TextCacheTest, BitmapsAboveTheBlockLimitAreRefused)
{
    // Both refusals must leave no font behind, which the count of 0 checks.
    EXPECT_EQ(MakeTestFont(1, 1, 14656), -1);
    EXPECT_EQ(MakeTestFont(0, 0, 14656), -1);  // 1 bit per pixel: still above the limit
    EXPECT_EQ(Fonts.Table.Count, 0);
    const int font = MakeTestFont(0, 0, 16);
    ASSERT_GE(font, 0);
    const FontRecord *f = Record(font);
    // A 16-pixel mono row packs into 2 bytes at 1 bit a pixel; the edged 20-pixel cell takes a
    // byte a pixel.
    EXPECT_EQ(f->BitmapBits, 1);
    EXPECT_EQ(f->BitmapPitch, 2);
    const int edged = MakeTestFont(1, 1, 20);
    EXPECT_EQ(Record(edged)->BitmapBits, 8);
    EXPECT_EQ(Record(edged)->BitmapPitch, 20);
}

TEST_F(TextCacheTest, SlotsFillColumnsTopToBottom)
{
    const int font = MakeTestTextureFont(0, 0, 16);
    ASSERT_GE(font, 0);
    const FontRecord *f = Record(font);
    EXPECT_EQ(f->CellsPerColumn, 32);
    int x, y;
    // With 32 cells a column, slot 33 is column 1, row 1, giving (16, 16); slot 31 is the last row
    // of column 0, giving y = 31 × 16 = 496.
    TextCacheCellPosition(f, 33, &x, &y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
    TextCacheCellPosition(f, 31, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 496);
    // Edged: the scratch holds a body half and an edge half.
    const int edged = MakeTestTextureFont(3, 2, 24);
    EXPECT_EQ(Record(edged)->Scratch.Width, 48);
    EXPECT_EQ(Record(edged)->Scratch.Height, 28);
    EXPECT_EQ(Record(edged)->CacheWidth, 512);
}

TEST_F(TextCacheTest, ClearingEmptiesEveryEntryAndIndex)
{
    const int font = MakeTestFont(2, 0, 16, 16, 30);
    FontRecord *f = Record(font);
    // Measuring "abc" caches three glyphs, moving the ring to 3.
    MeasureStringWidth("abc", -1, font, 0);
    ASSERT_TRUE(f->Index[(uint8_t)'a'].Cached);
    ASSERT_EQ(f->RingPosition, 3);
    EXPECT_EQ(ClearTextCache(font), 0);
    EXPECT_FALSE(f->Index[(uint8_t)'a'].Cached);
    EXPECT_EQ(f->Index[(uint8_t)'a'].Entry, nullptr);
    EXPECT_EQ(f->RingPosition, 0);
    // Clearing gives each of the 30 entries its own slot back, and entry 30 keeps -1.
    for (int i = 0; i < 30; i++) EXPECT_EQ(f->Entries[i].Slot, i);
    EXPECT_EQ(f->Entries[30].Slot, -1);
    EXPECT_EQ(f->Entries[0].InUse, 0);
    // A handle with no font is refused.
    EXPECT_EQ(ClearTextCache(font + 1), -1);
}

}  // namespace
