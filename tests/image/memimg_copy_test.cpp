// Copies out of MEMIMG images through the conversion blit: into another
// MEMIMG of any kind and into a GraphImage, clipped to both images.
#include "core/memory.h"
#include "image/convert_blt.h"
#include "memimg/memimg_copy.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

struct Mem {
    MEMIMG m;
    Mem(int w, int h, int kind, int palette = 0, int alpha = 0)
    {
        memset(&m, 0, sizeof m);
        EXPECT_EQ(0, SetupMEMIMG(&m, w, h, -1, 0, kind, palette, alpha, 0));
        memset(m.Pixels, 0, m.Pitch * h);
    }
    ~Mem() { FreeMEMIMG(&m); }
    uint32_t Get(int x, int y)
    {
        uint32_t v = 0;
        memcpy(&v, m.Pixels + y * m.Pitch + x * m.Format->PixelByte, m.Format->PixelByte);
        return v;
    }
    void Set(int x, int y, uint32_t v) { memcpy(m.Pixels + y * m.Pitch + x * m.Format->PixelByte, &v, m.Format->PixelByte); }
};

TEST(MemImgCopy, CopiesARectangleBetweenKinds)
{
    Mem src(4, 3, MemImgColor16), dst(5, 4, MemImgColor32);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) src.Set(x, y, (uint32_t)(x * 0x0841 + y * 0x1000));
    memset(dst.m.Pixels, 0xEE, dst.m.Pitch * 4);
    IntRect r = {1, 1, 3, 3};
    EXPECT_EQ(0, CopyMEMIMGRect(&dst.m, &src.m, &r, 2, 0));
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++) {
            if (x < 2 || x >= 4 || y >= 2) {
                EXPECT_EQ(0xEEEEEEEEu, dst.Get(x, y)) << x << "," << y;
                continue;
            }
            uint32_t v = src.Get(x - 1, y + 1);
            uint32_t want = (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x1F) << 3;  // the RGB565 pair
            EXPECT_EQ(want, dst.Get(x, y)) << x << "," << y;
        }
    // Null rectangle: the whole source.
    Mem same(4, 3, MemImgColor16);
    EXPECT_EQ(0, CopyMEMIMGRect(&same.m, &src.m, nullptr, 0, 0));
    for (int y = 0; y < 3; y++) EXPECT_EQ(0, memcmp(src.m.Pixels + y * src.m.Pitch, same.m.Pixels + y * same.m.Pitch, 8));
    IntRect empty = {2, 0, 2, 3};
    EXPECT_EQ(-1, CopyMEMIMGRect(&same.m, &src.m, &empty, 0, 0));
}

// An alpha flag of 2 is no alpha: the block holds 2-byte pixels and the
// copy writes 2-byte pixels, exactly to the block's end.
TEST(MemImgCopy, AFlagOtherThanOneGivesTheImageAndItsFormatOnePixelSize)
{
    Mem src(16, 2, MemImgColor32), dst(16, 2, MemImgColor16, 0, 2);
    for (int x = 0; x < 16; x++) src.Set(x, 1, 0x00FF0000);
    ASSERT_EQ(2, dst.m.Format->PixelByte);
    EXPECT_EQ(0, CopyMEMIMGRect(&dst.m, &src.m, nullptr, 0, 0));
    EXPECT_EQ(0xF800u, dst.Get(15, 1));
    EXPECT_EQ(0u, dst.Get(15, 0));
}

TEST(MemImgCopy, RectanglesReachingOutsideEitherImageAreClipped)
{
    Mem src(6, 6, MemImgColor32), dst(4, 4, MemImgColor32);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) src.Set(x, y, (uint32_t)(y * 16 + x));
    struct Case {
        IntRect r;
        int x, y;
        int result;
    } cases[] = {
        {{-2, -2, 3, 3}, 0, 0, 0},    // source corner cut: lands at (2, 2)
        {{0, 0, 6, 6}, 1, 1, 0},      // too big for the destination
        {{2, 2, 6, 6}, -3, -3, 0},    // destination point outside
        {{0, 0, 2, 2}, 4, 0, -1},     // wholly right of the destination
        {{6, 0, 8, 2}, 0, 0, -1},     // wholly right of the source
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << " at " << c.x << "," << c.y);
        memset(dst.m.Pixels, 0xEE, dst.m.Pitch * 4);
        EXPECT_EQ(c.result, CopyMEMIMGRect(&dst.m, &src.m, &c.r, c.x, c.y));
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                int sx = x - c.x + c.r.left, sy = y - c.y + c.r.top;
                int inside = c.result == 0 && sx >= c.r.left && sx < c.r.right && sy >= c.r.top && sy < c.r.bottom &&
                             sx >= 0 && sy >= 0 && sx < 6 && sy < 6;
                EXPECT_EQ(inside ? src.Get(sx, sy) : 0xEEEEEEEEu, dst.Get(x, y)) << x << "," << y;
            }
    }
}

TEST(MemImgCopy, ToGraphImageSkipsTheTransparentColourAndRefusesPaletteAndAlphaImages)
{
    GraphImage g;
    memset(&g, 0, sizeof g);
    ASSERT_EQ(0, CreateXRGB8888GraphImage(4, 2, &g));
    Mem src(3, 2, MemImgColor32);
    for (int x = 0; x < 3; x++) {
        src.Set(x, 0, x == 1 ? 0x00FF00FF : 0x00102030 + x);
        src.Set(x, 1, 0x00405060);
    }
    memset(g.Pixels, 0x11, g.Pitch * 2);
    CopyMEMIMGToGraphImage(&g, &src.m, 0, 0, 3, 2, 1, 0, 0x00FF00FF, 1);
    uint32_t *row0 = (uint32_t *)g.Pixels, *row1 = (uint32_t *)((uint8_t *)g.Pixels + g.Pitch);
    EXPECT_EQ(0x11111111u, row0[0]);
    EXPECT_EQ(0x00102030u, row0[1]);
    EXPECT_EQ(0x11111111u, row0[2]);  // transparent: left out
    EXPECT_EQ(0x00102032u, row0[3]);
    EXPECT_EQ(0x00405060u, row1[1]);
    // Without the skip flag every pixel arrives.
    CopyMEMIMGToGraphImage(&g, &src.m, 0, 0, 3, 2, 1, 0, 0x00FF00FF, 0);
    EXPECT_EQ(0x00FF00FFu, row0[2]);
    // Palette and alpha images are not copied; a too wide request is clipped.
    Mem pal(3, 2, MemImgColor32, 1, 0), alpha(3, 2, MemImgColor32, 0, 1);
    memset(g.Pixels, 0x11, g.Pitch * 2);
    CopyMEMIMGToGraphImage(&g, &pal.m, 0, 0, 3, 2, 0, 0, 0, 0);
    CopyMEMIMGToGraphImage(&g, &alpha.m, 0, 0, 3, 2, 0, 0, 0, 0);
    EXPECT_EQ(0x11111111u, row0[0]);
    CopyMEMIMGToGraphImage(&g, &src.m, 0, 0, 100, 100, 2, 1, 0, 0);
    EXPECT_EQ(0x00102030u, row1[2]);
    EXPECT_EQ(0x00FF00FFu, row1[3]);
    EXPECT_EQ(0x11111111u, row0[3]);
    FreeGraphImage(&g);
}

}  // namespace
