// Storing GraphImages into MEMIMGs: the pixels through the conversion, the
// palette and its count, the key turned into alpha, the Mono8 road, the
// refusal of an empty rectangle, clipping, and the extras rebuilt or marked
// stale.
#include "memimg/run_codes.h"
#include "memimg/store_image.h"
#include "test_image.h"
#include <limits.h>

namespace {

// A GraphImage over a vector the test owns.
struct Graph {
    GraphImage g = {};
    std::vector<uint8_t> bytes;
    Graph(int w, int h, int bpp, int (*make)(PixelFormat *), int pad = 0)
    {
        make(&g.Format);
        g.Width = w;
        g.Height = h;
        g.Pitch = w * bpp + pad;
        bytes.assign((size_t)g.Pitch * h, 0);
        g.Pixels = bytes.data();
    }
    void Set(int x, int y, uint32_t v)
    {
        memcpy(bytes.data() + (size_t)y * g.Pitch + (size_t)x * g.Format.PixelByte, &v, g.Format.PixelByte);
    }
};

TEST(StoreImage, PixelsAndRunCodesOfAWholeImage)
{
    Graph src(3, 2, 3, MakeRGB888PixelFormat);
    const uint32_t colours[2][3] = {{0xFF00FF, 0x123456, 0x123456}, {0x000001, 0xFF00FF, 0xFF00FF}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) src.Set(x, y, colours[y][x]);
    TestImage img(MemImgColor32, 3, 2, 0, 0, -1, 1);
    img.m.TransColor = 0xFFFF00FF;  // stored XRGB8888 pixels carry 0xFF in byte 3
    EXPECT_EQ(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 0, 0, 3, 2, 0, 0, 0));
    EXPECT_EQ(0xFF123456u, img.At(1, 0));
    EXPECT_EQ(0xFF000001u, img.At(0, 1));
    EXPECT_EQ(1, img.m.RunCodesValid);
    EXPECT_EQ(0, img.m.PremultipliedValid);  // no alpha channel
    const uint8_t want[] = {0x00, 0x41, 0xC0, 0x40, 0x01, 0xC0};
    EXPECT_EQ(0, memcmp(want, img.m.RunCodes, sizeof want));

    // A smaller store leaves the codes stale, wherever it lands.
    EXPECT_EQ(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 0, 0, 2, 2, 0, 0, 0));
    EXPECT_EQ(0, img.m.RunCodesValid);
}

TEST(StoreImage, PaletteImagesGetTheirCountAndAllEntries)
{
    Graph src(4, 1, 1, MakePalette8PixelFormat);
    for (int i = 0; i < 256; i++) src.g.Format.Palette[i] = {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 3), 0};
    const uint32_t indices[4] = {3, 17, 9, 0};
    for (int x = 0; x < 4; x++) src.Set(x, 0, indices[x]);
    for (int kind = 0; kind < 2; kind++) {
        TestImage img(kind, 4, 1, 1);
        EXPECT_EQ(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 0, 0, 4, 1, 0, 0, 0));
        EXPECT_EQ(18, img.m.PaletteCount);
        EXPECT_EQ(17u, img.At(1, 0));
        for (int i : {0, 17, 200, 255}) {
            const PaletteColor &c = src.g.Format.Palette[i];
            if (kind == MemImgColor16)
                EXPECT_EQ((uint32_t)((c.Red >> 3) << 11 | (c.Green >> 2) << 5 | c.Blue >> 3), ((uint16_t *)img.m.PaletteStore)[i]);
            else
                EXPECT_EQ((uint32_t)(c.Red << 16 | c.Green << 8 | c.Blue), img.m.PaletteStore[i]);
        }
    }
}

// A 16-bit image with alpha keeps its key as an RGB565 word: the pixels of
// that colour still become transparent.
TEST(StoreImage, KeyToAlphaIn16BitAlphaImages)
{
    Graph src(3, 1, 3, MakeRGB888PixelFormat);
    src.Set(0, 0, 0xFF00FF);
    src.Set(1, 0, 0xFE00FE);  // differs from the key in bits that RGB565 drops: the same colour there
    src.Set(2, 0, 0x808080);
    TestImage img(MemImgColor16, 3, 1, 0, 1, -1, 1);
    img.m.TransColor = 0x00FFF81F;
    EXPECT_EQ(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 0, 0, 3, 1, 0, 0, 1));
    EXPECT_EQ(0x0000F81Fu, img.At(0, 0) & 0x00FFFFFF);
    EXPECT_EQ(0x0000F81Fu, img.At(1, 0) & 0x00FFFFFF);
    EXPECT_EQ(0x00FF8410u, img.At(2, 0) & 0x00FFFFFF);
    const uint8_t want[] = {0x01, 0x40, 0xC0};
    EXPECT_EQ(0, memcmp(want, img.m.RunCodes, sizeof want));
    EXPECT_EQ(1, img.m.PremultipliedValid);
}

TEST(StoreImage, AlphaFromASecondImage)
{
    Graph src(2, 1, 4, MakeXRGB8888PixelFormat), alpha(2, 1, 4, MakeXRGB8888PixelFormat);
    src.Set(0, 0, 0x00102030);
    src.Set(1, 0, 0x00405060);
    alpha.Set(0, 0, 0x00800000);  // red 0x80
    alpha.Set(1, 0, 0x00FF0000);
    TestImage img(MemImgColor32, 2, 1, 0, 1, -1, 1);
    EXPECT_EQ(0, StoreGraphImageInMEMIMG(&src.g, &alpha.g, &img.m, 0, 0, 2, 1, 0, 0, 0));
    EXPECT_EQ(0x80102030u, img.At(0, 0));
    EXPECT_EQ(0xFF405060u, img.At(1, 0));
    const uint8_t want[] = {0x80, 0x40, 0xC0};
    EXPECT_EQ(0, memcmp(want, img.m.RunCodes, sizeof want));
}

TEST(StoreImage, Mono8TakesTheRedChannel)
{
    Graph src(3, 1, 4, MakeXRGB8888PixelFormat);
    src.Set(0, 0, 0x00FF0000);
    src.Set(1, 0, 0x0080FFFF);
    src.Set(2, 0, 0x0000FFFF);
    TestImage img(MemImgMono8, 3, 1);
    EXPECT_EQ(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 0, 0, 3, 1, 0, 0, 0));
    EXPECT_EQ(0xFFu, img.At(0, 0));
    EXPECT_EQ(0x80u, img.At(1, 0));
    EXPECT_EQ(0x00u, img.At(2, 0));
}

TEST(StoreImage, AnEmptyRectangleChangesNothing)
{
    Graph src(4, 4, 4, MakeXRGB8888PixelFormat);
    TestImage img(MemImgColor32, 4, 4, 1, 0, -1, 1);
    img.m.PaletteCount = 5;
    RefreshMEMIMGExtras(&img.m, 4, 4);
    EXPECT_GT(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 1, 1, 0, 3, 0, 0, 0));
    EXPECT_GT(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 1, 1, 3, -2, 0, 0, 0));
    // A far corner below the smallest int is still below the near one.
    EXPECT_GT(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, 0, -2, 1, INT_MIN, 0, 0, 0));
    EXPECT_GT(0, StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, INT_MIN, 0, -1, 1, 0, 0, 0));
    EXPECT_EQ(5, img.m.PaletteCount);
    EXPECT_EQ(1, img.m.RunCodesValid);
}

// Rectangles reaching past the source or the destination store only the part
// inside both; exact rows show any byte written or read outside.
TEST(StoreImage, RectanglesAreCutToTheImages)
{
    Graph src(5, 5, 4, MakeXRGB8888PixelFormat);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++) src.Set(x, y, (uint32_t)(0x00100000 * y + x));
    struct Case {
        int sx, sy, w, h, dx, dy;
    } cases[] = {{-2, -1, 5, 5, 0, 0}, {3, 3, 9, 9, 0, 0}, {0, 0, 5, 5, -3, -2}, {0, 0, 5, 5, 2, 3}, {0, 0, 5, 5, 9, 9},
                 // Far corners past the largest int: the part inside, no wrap.
                 {0, 1, 1, INT_MAX, 0, 0}, {2, 0, INT_MAX, 2, 0, 1}, {-1, -1, INT_MAX, INT_MAX, 0, 0},
                 {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {0, 0, 5, 5, INT_MAX, 0}};
    for (const Case &c : cases) {
        TestImage img(MemImgColor32, 4, 4, 0, 0, 0);
        FillMEMIMGRaw(&img.m, nullptr, 0xEEEEEEEE);
        StoreGraphImageInMEMIMG(&src.g, nullptr, &img.m, c.sx, c.sy, c.w, c.h, c.dx, c.dy, 0);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                int64_t sx = (int64_t)c.sx + x - c.dx, sy = (int64_t)c.sy + y - c.dy;
                bool inside = sx >= c.sx && sx < (int64_t)c.sx + c.w && sy >= c.sy && sy < (int64_t)c.sy + c.h && sx >= 0 &&
                              sx < 5 && sy >= 0 && sy < 5;
                uint32_t want = inside ? (uint32_t)(0x00100000 * sy + sx) : 0xEEEEEEEE;  // a same-format copy
                ASSERT_EQ(want, img.At(x, y)) << c.sx << "," << c.sy << " at " << x << "," << y;
            }
    }
}

}  // namespace
