// DIB data from images: 8-bit with the palette or 24-bit, the image's own
// block when its rows already are DIB rows, a new block otherwise.
#include "image/dib.h"
#include "image/pixel_access.h"
#include "loader_fixture.h"
#include <vector>

namespace {

struct Image {
    Loaded img;
    Image(int width, int height, int pitch, int kind)
    {
        GraphImage &g = img.g;
        switch (kind) {
        case 8:
            MakePalette8PixelFormat(&g.Format);
            for (int i = 0; i < 256; i++) g.Format.Palette[i] = {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2), 0};
            break;
        case 16: MakePixelFormatFromMasks(&g.Format, 16, 0xF800, 0x07E0, 0x001F, 0); break;
        case 24: MakeRGB888PixelFormat(&g.Format); break;
        default: MakeXRGB8888PixelFormat(&g.Format); break;
        }
        g.Width = width, g.Height = height, g.Pitch = pitch;
        g.Pixels = MV_ALLOC(pitch * height);
        for (int i = 0; i < pitch * height; i++) ((uint8_t *)g.Pixels)[i] = (uint8_t)(i * 7 + 1);
    }
};

struct DIBData : LoaderTest {};

TEST_F(DIBData, EightBitImagesKeepTheirPaletteAndTheirBlockWhenRowsFit)
{
    // Width 5 at 8 bits gives DIB rows of 8 bytes. Pitch 8 matches and shares the block (result
    // 0); pitch 5 needs a copy (result 1).
    for (int pitch : {8, 5}) {
        SCOPED_TRACE(pitch);
        Image i(5, 3, pitch, 8);
        DIBInfo header;
        // Filled with 0xEE so each checked field must have been written by the call.
        memset(&header, 0xEE, sizeof header);
        void *bits = nullptr;
        int r = ConvertGraphImageToDIB(&i.img.g, &header, &bits, 0, 0);
        EXPECT_EQ(40u, header.Header.Size);
        EXPECT_EQ(5, header.Header.Width);
        // A negative height means the rows run top-down.
        EXPECT_EQ(-3, header.Header.Height);
        EXPECT_EQ(1, header.Header.Planes);
        EXPECT_EQ(8, header.Header.BitCount);
        EXPECT_EQ(0u, header.Header.Compression);
        EXPECT_EQ(0u, header.Header.ClrUsed);
        EXPECT_EQ(0, memcmp(header.Colors, i.img.g.Format.Palette, sizeof header.Colors));
        if (pitch == 8) {
            EXPECT_EQ(0, r);
            EXPECT_EQ(i.img.g.Pixels, bits);
        } else {
            ASSERT_EQ(1, r);
            ASSERT_NE(i.img.g.Pixels, bits);
            // The copy's rows lie 8 bytes apart, with the image's 5 bytes at the start of each.
            for (int y = 0; y < 3; y++) EXPECT_EQ(0, memcmp((uint8_t *)bits + y * 8, i.img.Row(y), 5));
            // Result 1 means the block is new and the caller frees it.
            MV_FREE(bits);
        }
    }
    // A forced copy is a new block even when the rows fit.
    Image i(5, 3, 8, 8);
    DIBInfo header;
    void *bits = nullptr;
    // The fourth argument forces the copy.
    ASSERT_EQ(1, ConvertGraphImageToDIB(&i.img.g, &header, &bits, 1, 0));
    EXPECT_NE(i.img.g.Pixels, bits);
    MV_FREE(bits);
}

TEST_F(DIBData, OtherImagesBecomeTwentyFourBits)
{
    struct Case {
        const char *name;
        int width, pitch, kind, forceCopy, force24, result;
    } cases[] = {
        {"RGB888 of width 3, pitch 9", 3, 9, 24, 0, 0, 1},
        {"RGB888 whose rows fit", 4, 12, 24, 0, 0, 0},
        {"RGB888 copied by force", 4, 12, 24, 1, 0, 1},
        {"XRGB8888", 3, 12, 32, 0, 0, 1},
        {"RGB565", 3, 8, 16, 0, 0, 1},
        {"8 bits forced to 24", 3, 4, 8, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image i(c.width, 2, c.pitch, c.kind);
        DIBInfo header;
        memset(&header, 0xEE, sizeof header);
        void *bits = nullptr;
        ASSERT_EQ(c.result, ConvertGraphImageToDIB(&i.img.g, &header, &bits, c.forceCopy, c.force24));
        EXPECT_EQ(24, header.Header.BitCount);
        EXPECT_EQ(-2, header.Header.Height);
        EXPECT_EQ(0u, *(uint32_t *)header.Colors);  // the first 44 bytes are cleared
        // DIB rows of 3-byte pixels are rounded up to 4 bytes. Width 3 gives 12, so pitch 9 needs
        // a copy; width 4 at pitch 12 already fits.
        int dibRow = (c.width * 3 + 3) / 4 * 4;
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < c.width; x++) {
                const uint8_t *p = (const uint8_t *)bits + y * dibRow + x * 3;
                uint32_t got = (uint32_t)(p[2] << 16 | p[1] << 8 | p[0]);
                if (c.kind == 16) {
                    // Widened channels keep their bits on top, whatever fills the rest.
                    uint32_t v = LoadPixel16(i.img.Row(y) + x * 2);
                    // Each 16-bit pixel must equal the top 5, 6 and 5 bits of the widened red,
                    // green and blue.
                    EXPECT_EQ(v, (uint32_t)(p[2] >> 3 << 11 | p[1] >> 2 << 5 | p[0] >> 3)) << x << ", " << y;
                } else {
                    EXPECT_EQ(i.img.Rgb(x, y), got) << x << ", " << y;
                }
            }
        }
        // A shared block (result 0) is the image's own and is not freed here.
        if (c.result == 1) MV_FREE(bits);
        else EXPECT_EQ(i.img.g.Pixels, bits);
    }
}

}  // namespace
