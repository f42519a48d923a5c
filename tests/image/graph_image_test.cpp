// GraphImage records: creation in the fixed formats with the size check,
// release with nothing left in the tracked memory, fills, single pixels, the
// packed colour code and mirroring.
#include "core/memory.h"
#include "image/graph_image.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

// The destructor frees the record even when an ASSERT leaves the test early, so the tracked-block
// counts stay right. The zeroing lets a record that was never created be freed.
struct Image {
    GraphImage g;
    Image() { memset(&g, 0, sizeof g); }
    ~Image() { FreeGraphImage(&g); }
    // Rows step by Pitch, not by Width × PixelByte, so row padding is reachable.
    uint8_t *Row(int y) { return (uint8_t *)g.Pixels + y * g.Pitch; }
};

TEST(GraphImage, CreateSetsFormatSizeAndPitchRoundedToFourBytes)
{
    typedef int (*Create)(int, int, GraphImage *);
    // The pitch is width × PixelByte rounded up to 4: RGB888 width 1 gives 3 → 4, and width 5
    // gives 15 → 16.
    struct Case {
        Create create;
        int width, pixelByte, pitch, depth;
        uint32_t am, nm;
    } cases[] = {
        {CreateRGB888GraphImage, 1, 3, 4, 24, 0, 0},
        {CreateRGB888GraphImage, 4, 3, 12, 24, 0, 0},
        {CreateRGB888GraphImage, 5, 3, 16, 24, 0, 0},
        {CreateXRGB8888GraphImage, 3, 4, 12, 32, 0, 0xFF000000},
        {CreateARGB8888GraphImage, 5, 4, 20, 32, 0xFF000000, 0},
    };
    int before = TrackedBlockCount(), beforeTotal = TrackedTotalSize();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        Image img;
        ASSERT_EQ(0, c.create(c.width, 3, &img.g));
        EXPECT_NE(nullptr, img.g.Pixels);
        EXPECT_EQ(c.width, img.g.Width);
        EXPECT_EQ(3, img.g.Height);
        EXPECT_EQ(c.pitch, img.g.Pitch);
        EXPECT_EQ(c.pixelByte, img.g.Format.PixelByte);
        EXPECT_EQ(c.depth, img.g.Format.ColorBitDepth);
        EXPECT_EQ(0x00FF0000u, img.g.Format.RM);
        EXPECT_EQ(c.am, img.g.Format.AM);
        EXPECT_EQ(c.nm, img.g.Format.NM);
        EXPECT_EQ(before + 1, TrackedBlockCount());
        // The block holds exactly Pitch × Height bytes, and img is freed at the end of each pass,
        // which the count after the loop checks.
        EXPECT_EQ(beforeTotal + c.pitch * 3, TrackedTotalSize());
    }
    EXPECT_EQ(before, TrackedBlockCount());
}

TEST(GraphImage, SizesTheCheckRefusesAllocateNothing)
{
    struct Case {
        int width, height;
        int ok;
    } cases[] = {
        {0x10000, 0x10000, 0}, {32768, 1, 0}, {1, 32768, 0}, {-1, 1, 0}, {1, -1, 0},
        {20000, 20000, 0},  // 1.6 GB: over the block limit
        {32767, 1, 1}, {0, 0, 1}, {0, 5, 1},
    };
    int before = TrackedBlockCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Image img;
        EXPECT_EQ(c.ok ? 0 : -1, CreateXRGB8888GraphImage(c.width, c.height, &img.g));
        EXPECT_EQ(before + (c.ok ? 1 : 0), TrackedBlockCount());
        if (!c.ok) {
            EXPECT_EQ(nullptr, img.g.Pixels);
        }
        EXPECT_EQ(0, FreeGraphImage(&img.g));  // a refused record frees safely
        EXPECT_EQ(before, TrackedBlockCount());
    }
}

TEST(GraphImage, FreeEmptiesTheRecordAndFreesTheBlockOnce)
{
    int before = TrackedBlockCount();
    GraphImage g;
    memset(&g, 0, sizeof g);
    // Freeing a zeroed record returns 0 and releases nothing.
    EXPECT_EQ(0, FreeGraphImage(&g));
    EXPECT_EQ(before, TrackedBlockCount());
    ASSERT_EQ(0, CreateARGB8888GraphImage(7, 7, &g));
    ASSERT_EQ(0, FillGraphImage(&g, 1, 2, 3, 4));
    EXPECT_EQ(before + 1, TrackedBlockCount());
    EXPECT_EQ(0, FreeGraphImage(&g));
    EXPECT_EQ(before, TrackedBlockCount());
    GraphImage zero;
    memset(&zero, 0, sizeof zero);
    // After a free the whole record is zero, so the second free is a no-op. Dispose leaves the
    // same state.
    EXPECT_EQ(0, memcmp(&zero, &g, sizeof g));
    EXPECT_EQ(0, FreeGraphImage(&g));
    ASSERT_EQ(0, CreateRGB888GraphImage(3, 3, &g));
    EXPECT_EQ(0, DisposeGraphImage(&g));
    EXPECT_EQ(before, TrackedBlockCount());
    EXPECT_EQ(0, memcmp(&zero, &g, sizeof g));
}

TEST(GraphImage, FillWritesEveryPixelAndLeavesTheRowPadding)
{
    Image argb, rgb, x16;
    ASSERT_EQ(0, CreateARGB8888GraphImage(3, 2, &argb.g));
    ASSERT_EQ(0, CreateRGB888GraphImage(3, 2, &rgb.g));  // 9 bytes of pixels, pitch 12
    // The padding bytes 9–11 of each row are preset to 0x5A to show the fill writes only pixels.
    memset(rgb.g.Pixels, 0x5A, rgb.g.Pitch * 2);
    EXPECT_EQ(0, FillGraphImage(&argb.g, 255, 0, 0, 255));
    EXPECT_EQ(0, FillGraphImage(&rgb.g, 0, 0, 0, 255));
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 3; x++) {
            // ARGB8888 lies in memory as B, G, R, A, so red at full alpha reads 0, 0, 255, 255.
            const uint8_t want[4] = {0, 0, 255, 255};
            EXPECT_EQ(0, memcmp(want, argb.Row(y) + 4 * x, 4));
        }
        for (int i = 0; i < 9; i++) EXPECT_EQ(0, rgb.Row(y)[i]);
        for (int i = 9; i < 12; i++) EXPECT_EQ(0x5A, rgb.Row(y)[i]);
    }
    // A 16-bit image made by hand: the encoded value with the unused bit set.
    x16.g.Format.ColorBitDepth = 16;
    MakePixelFormatFromMasks(&x16.g.Format, 16, 0x7C00, 0x03E0, 0x001F, 0);
    x16.g.Width = 3;
    x16.g.Height = 1;
    x16.g.Pitch = 8;
    x16.g.Pixels = MV_ALLOC(8);
    memset(x16.g.Pixels, 0x11, 8);
    EXPECT_EQ(0, FillGraphImage(&x16.g, 255, 0, 255, 0));
    uint16_t words[4];
    memcpy(words, x16.g.Pixels, 8);
    // Red 0x7C00 plus blue 0x001F is 0x7C1F. The unused top bit adds 0x8000, giving 0xFC1F.
    // words[3] lies past width 3 and keeps its 0x11 bytes.
    EXPECT_EQ(0xFC1F, words[0]);
    EXPECT_EQ(0xFC1F, words[2]);
    EXPECT_EQ(0x1111, words[3]);
}

TEST(GraphImage, PalettePixelsAreWrittenSinglyButNotFilled)
{
    Image pal;
    MakePalette8PixelFormat(&pal.g.Format);
    for (int i = 0; i < 256; i++) pal.g.Format.Palette[i] = {(uint8_t)i, 0, 0, (uint8_t)(255 - i)};
    pal.g.Width = 4;
    pal.g.Height = 1;
    pal.g.Pitch = 4;
    pal.g.Pixels = MV_ALLOC(4);
    memset(pal.g.Pixels, 7, 4);
    // The fill returns 0 on a palette image but leaves the 7s in place.
    EXPECT_EQ(0, FillGraphImage(&pal.g, 0, 0, 200, 0));
    EXPECT_EQ(7, ((uint8_t *)pal.g.Pixels)[0]);
    EXPECT_EQ(0, SetGraphImagePixel(&pal.g, 2, 0, 0, 0, 200, 0));
    EXPECT_EQ(200, ((uint8_t *)pal.g.Pixels)[2]);
    int r = -1, g = -1, b = -1, a = -1;
    // The pixel reads back through palette entry 200, so alpha comes out as 255 − 200 = 55 even
    // though 0 was asked for.
    EXPECT_EQ(0, GetGraphImagePixel(&pal.g, 2, 0, &r, &g, &b, &a));
    EXPECT_EQ(0, r);
    EXPECT_EQ(0, g);
    EXPECT_EQ(200, b);
    EXPECT_EQ(55, a);
}

TEST(GraphImage, PixelsRoundTripThroughSetAndGet)
{
    Image argb, rgb, xrgb;
    ASSERT_EQ(0, CreateARGB8888GraphImage(4, 4, &argb.g));
    ASSERT_EQ(0, CreateRGB888GraphImage(4, 4, &rgb.g));
    ASSERT_EQ(0, CreateXRGB8888GraphImage(4, 4, &xrgb.g));
    EXPECT_EQ(0, SetGraphImagePixel(&argb.g, 3, 2, 10, 20, 30, 40));
    EXPECT_EQ(0, SetGraphImagePixel(&rgb.g, 3, 2, 10, 20, 30, 40));
    EXPECT_EQ(0, SetGraphImagePixel(&xrgb.g, 3, 2, 10, 20, 30, 40));
    // RGB888 stores B, G, R at x × 3, so x = 3 starts at byte 9.
    const uint8_t rgbBytes[3] = {30, 20, 10};
    EXPECT_EQ(0, memcmp(rgbBytes, rgb.Row(2) + 9, 3));
    int r, g, b, a;
    GetGraphImagePixel(&argb.g, 3, 2, &r, &g, &b, &a);
    EXPECT_EQ(10, r); EXPECT_EQ(20, g); EXPECT_EQ(30, b); EXPECT_EQ(40, a);
    GetGraphImagePixel(&xrgb.g, 3, 2, &r, &g, &b, &a);
    EXPECT_EQ(10, r); EXPECT_EQ(20, g); EXPECT_EQ(30, b); EXPECT_EQ(0, a);  // no alpha channel
    // 10, 20, 30 are 0x0A, 0x14, 0x1E, and the unused byte reads 0xFF.
    EXPECT_EQ(0xFF0A141Eu, *(uint32_t *)(xrgb.Row(2) + 12));                 // unused byte set
    EXPECT_EQ(0, GetGraphImagePixel(&rgb.g, 3, 2, nullptr, nullptr, nullptr, nullptr));
    // The code packs alpha << 24 | R << 16 | G << 8 | B, giving 40 = 0x28 on top for ARGB. Formats
    // without alpha leave the top byte 0.
    EXPECT_EQ(0x0A141Eu, GetGraphImagePixelCode(&rgb.g, 3, 2));
    EXPECT_EQ(0x280A141Eu, GetGraphImagePixelCode(&argb.g, 3, 2));
    EXPECT_EQ(0x0A141Eu, GetGraphImagePixelCode(&xrgb.g, 3, 2));
}

TEST(GraphImage, PixelCodeKeepsNarrowChannelsInTheTopBitsOfTheirByte)
{
    Image img;
    MakePixelFormatFromMasks(&img.g.Format, 16, 0x7C00, 0x03E0, 0x001F, 0);
    img.g.Width = 2;
    img.g.Height = 1;
    img.g.Pitch = 4;
    img.g.Pixels = MV_ALLOC(4);
    uint16_t px[2] = {0x7FFF, 0x0421};
    memcpy(img.g.Pixels, px, 4);
    // Each 5-bit channel is shifted up to its byte's top bits: 31 → 0xF8 and 1 → 0x08, with no low
    // bits filled in.
    EXPECT_EQ(0x00F8F8F8u, GetGraphImagePixelCode(&img.g, 0, 0));
    EXPECT_EQ(0x00080808u, GetGraphImagePixelCode(&img.g, 1, 0));
    Image empty;
    EXPECT_EQ(0u, GetGraphImagePixelCode(&empty.g, 0, 0));
}

TEST(GraphImage, MirrorReversesEveryRowAndTwiceRestores)
{
    for (int kind = 0; kind < 3; kind++) {
        SCOPED_TRACE(kind);
        Image img;
        int (*create[3])(int, int, GraphImage *) = {CreateRGB888GraphImage, CreateXRGB8888GraphImage,
                                                    CreateARGB8888GraphImage};
        ASSERT_EQ(0, create[kind](3, 2, &img.g));
        int bytes = img.g.Format.PixelByte;
        // Every byte gets its own offset as its value, so the compare can tell where each pixel
        // moved.
        for (int i = 0; i < img.g.Pitch * 2; i++) ((uint8_t *)img.g.Pixels)[i] = (uint8_t)i;
        std::vector<uint8_t> before((uint8_t *)img.g.Pixels, (uint8_t *)img.g.Pixels + img.g.Pitch * 2);
        EXPECT_EQ(0, MirrorGraphImage(&img.g));
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 3; x++)
                EXPECT_EQ(0, memcmp(&before[y * img.g.Pitch + (2 - x) * bytes], img.Row(y) + x * bytes, bytes));
            // Row padding (RGB888: bytes 9–11 of a 12-byte row) stays put.
            for (int i = 3 * bytes; i < img.g.Pitch; i++) EXPECT_EQ(before[y * img.g.Pitch + i], img.Row(y)[i]);
        }
        EXPECT_EQ(0, MirrorGraphImage(&img.g));
        EXPECT_EQ(0, memcmp(before.data(), img.g.Pixels, before.size()));
    }
    Image one, none;
    ASSERT_EQ(0, CreateXRGB8888GraphImage(1, 2, &one.g));
    memset(one.g.Pixels, 0x42, 8);
    // A single column mirrors to itself. A zero-width image is created fine, but mirroring it
    // returns −1.
    EXPECT_EQ(0, MirrorGraphImage(&one.g));
    EXPECT_EQ(0x42424242u, *(uint32_t *)one.g.Pixels);
    ASSERT_EQ(0, CreateXRGB8888GraphImage(0, 2, &none.g));
    EXPECT_EQ(-1, MirrorGraphImage(&none.g));
}

}  // namespace
