// Pixel formats: building from masks and DirectDraw records, encoding and decoding.
#include "image/pixel_format.h"
#include "memimg/memimg.h"
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

namespace {

// Builds a format from masks on a zeroed record. A non-zero return is recorded as a failure, but
// the test goes on and the caller still gets the record.
PixelFormat FromMasks(int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    PixelFormat f;
    memset(&f, 0, sizeof f);
    EXPECT_EQ(0, MakePixelFormatFromMasks(&f, depth, r, g, b, a));
    return f;
}

TEST(PixelFormat, MasksGivePositionsWidthsAndNoneMask)
{
    struct Case {
        int depth;
        uint32_t r, g, b, a;
        // The expected positions (lowest set bit) and widths of each channel. Then the none mask
        // nm (bits that belong to no channel) with its position nl and width nw.
        int rl, gl, bl, al, rw, gw, bw, aw;
        uint32_t nm;
        int nl, nw;
    } cases[] = {
        {16, 0xF800, 0x07E0, 0x001F, 0, 11, 5, 0, 0, 5, 6, 5, 0, 0, 0, 0},
        {16, 0x7C00, 0x03E0, 0x001F, 0, 10, 5, 0, 0, 5, 5, 5, 0, 0x8000, 15, 1},
        {16, 0x7C00, 0x03E0, 0x001F, 0x8000, 10, 5, 0, 15, 5, 5, 5, 1, 0, 0, 0},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, 16, 8, 0, 0, 8, 8, 8, 0, 0xFF000000, 24, 8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 16, 8, 0, 24, 8, 8, 8, 8, 0, 0, 0},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, 16, 8, 0, 0, 8, 8, 8, 0, 0, 0, 0},
        // A mask with a gap: only the run from the lowest bit counts.
        {32, 0x00F0F000, 0, 0x0F, 0, 12, 0, 0, 0, 4, 0, 4, 0, 0xFF0F0FF0, 4, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.r);
        // In the gap case, red 0x00F0F000 starts at bit 12 and its run is 0xF000, 4 bits wide. The
        // channels cover 0x00F0F00F, so the none mask is the complement 0xFF0F0FF0. Its lowest
        // run, 0xFF0, gives position 4 and width 8.
        PixelFormat f = FromMasks(c.depth, c.r, c.g, c.b, c.a);
        EXPECT_EQ(c.depth, f.ColorBitDepth);
        // Bytes per pixel are depth / 8: 16 gives 2, 24 gives 3, 32 gives 4.
        EXPECT_EQ(c.depth / 8, f.PixelByte);
        EXPECT_EQ(c.rl, f.RL); EXPECT_EQ(c.gl, f.GL); EXPECT_EQ(c.bl, f.BL); EXPECT_EQ(c.al, f.AL);
        EXPECT_EQ(c.rw, f.RW); EXPECT_EQ(c.gw, f.GW); EXPECT_EQ(c.bw, f.BW); EXPECT_EQ(c.aw, f.AW);
        EXPECT_EQ(c.nm, f.NM);
        EXPECT_EQ(c.nl, f.NL);
        EXPECT_EQ(c.nw, f.NW);
    }
}

TEST(PixelFormat, DirectDrawRecordsRoundTripForEveryStandardFormat)
{
    for (int i = 0; i < 10; i++) {
        // For i from 0 to 7, kind is 0 or 1. Bit 1 clear selects alpha and bit 0 clear selects
        // palette, so each kind gets all four flag pairs. i = 8 and i = 9 give kinds 2 and 3, both
        // with alpha; the first has the palette flag and the second does not.
        int kind = i < 8 ? i / 4 : i - 6, alpha = (i & 2) ? 0 : 1, palette = (i & 1) ? 0 : 1;
        SCOPED_TRACE(i);
        const PixelFormat *std = GetStandardPixelFormat(kind, alpha, palette);
        ASSERT_NE(nullptr, std);

        DDPixelFormatRecord dd;
        // Filling with 0xCC makes any field MakeDDPixelFormat leaves unset show up in the checks
        // below.
        memset(&dd, 0xCC, sizeof dd);
        ASSERT_EQ(0, MakeDDPixelFormat(&dd, std->ColorBitDepth, std->RM, std->GM, std->BM, std->AM));
        EXPECT_EQ(32u, dd.Size);
        EXPECT_EQ(0x40u, dd.Flags);  // DDPF_RGB alone, also with an alpha mask
        EXPECT_EQ(0u, dd.FourCC);

        PixelFormat back;
        memset(&back, 0, sizeof back);
        ASSERT_EQ(0, MakePixelFormatFromDDPF(&dd, &back));
        EXPECT_EQ(1, IsSamePixelFormat(std, &back));
        EXPECT_EQ(std->RW, back.RW); EXPECT_EQ(std->GW, back.GW); EXPECT_EQ(std->BW, back.BW);
        EXPECT_EQ(std->AW, back.AW);
        EXPECT_EQ(std->RL, back.RL); EXPECT_EQ(std->AL, back.AL);
        // The none mask is compared only for kinds 0 and 1.
        if (i < 8) {
            EXPECT_EQ(std->NM, back.NM);
        }

        // The standard DirectDraw record must carry the same bit count and masks as the standard
        // pixel format.
        const DDPixelFormatRecord *sdd = GetStandardDDPixelFormat(kind, alpha, palette);
        EXPECT_EQ(std->ColorBitDepth, sdd->RGBBitCount);
        EXPECT_EQ(std->RM, sdd->RBitMask); EXPECT_EQ(std->GM, sdd->GBitMask);
        EXPECT_EQ(std->BM, sdd->BBitMask); EXPECT_EQ(std->AM, sdd->RGBAlphaBitMask);
    }
}

TEST(PixelFormat, FromDDPFTakesTheLowByteOfTheBitCountAndIgnoresFlags)
{
    // The flags say FourCC and a FourCC value is present, yet masks are still used. The bit count
    // 0x120 has low byte 0x20, which is 32.
    DDPixelFormatRecord dd = {32, 0x4 /* FourCC flag */, 0x31545844, 0x120, 0xFF0000, 0xFF00, 0xFF, 0};
    PixelFormat f;
    memset(&f, 0, sizeof f);
    EXPECT_EQ(0, MakePixelFormatFromDDPF(&dd, &f));
    EXPECT_EQ(32, f.ColorBitDepth);
    EXPECT_EQ(4, f.PixelByte);
    // There is no alpha mask, so the top byte left over by the three 8-bit masks becomes the none
    // mask.
    EXPECT_EQ(0xFF000000u, f.NM);
}

TEST(PixelFormat, FixedFormatsFillOnlyTheirFields)
{
    PixelFormat f;
    // Filling with 0xAB lets the later checks against 0xAB show which fields each maker leaves
    // untouched.
    memset(&f, 0xAB, sizeof f);
    MakeXRGB8888PixelFormat(&f);
    EXPECT_EQ(32, f.ColorBitDepth);
    EXPECT_EQ(0xFF000000u, f.NM);
    EXPECT_EQ(24, f.NL);
    EXPECT_EQ(8, f.NW);
    EXPECT_EQ(0, f.AW);
    EXPECT_EQ(0xAB, f.Palette[0].Red);  // untouched

    memset(&f, 0xAB, sizeof f);
    MakeARGB8888PixelFormat(&f);
    EXPECT_EQ(0xFF000000u, f.AM);
    EXPECT_EQ(24, f.AL);
    EXPECT_EQ(0u, f.NM);
    // ARGB clears the none mask but does not write its position.
    EXPECT_EQ(0xAB, f.NL);  // untouched

    memset(&f, 0xAB, sizeof f);
    MakeRGB888PixelFormat(&f);
    EXPECT_EQ(24, f.ColorBitDepth);
    EXPECT_EQ(3, f.PixelByte);
    EXPECT_EQ(0u, f.NM);

    memset(&f, 0xAB, sizeof f);
    MakePalette8PixelFormat(&f);
    EXPECT_EQ(1, f.PixelByte);
    EXPECT_EQ(0xFF000000u, f.NM);
    EXPECT_EQ(0xAB, f.Palette[7].Blue);  // palette untouched

    // The palette is not refilled first, so MakeGray8PixelFormat must write the entries itself.
    // The step of 51 checks entries 0, 51, 102, 153, 204 and 255.
    MakeGray8PixelFormat(&f);
    for (int i = 0; i < 256; i += 51) {
        EXPECT_EQ(i, f.Palette[i].Red);
        EXPECT_EQ(i, f.Palette[i].Green);
        EXPECT_EQ(i, f.Palette[i].Blue);
        EXPECT_EQ(0, f.Palette[i].Alpha);
    }
}

TEST(PixelFormat, RecalcNoneMaskAndSameFormat)
{
    PixelFormat f = FromMasks(16, 0x7C00, 0x03E0, 0x001F, 0);
    // The mask is cleared and the position set to a marker value of 3. This shows that
    // RecalcNoneMask rebuilds the mask from the widths but leaves the position alone.
    f.NM = 0;
    f.NL = 3;
    RecalcNoneMask(&f);
    EXPECT_EQ(0x8000u, f.NM);
    EXPECT_EQ(3, f.NL);  // positions are not recomputed
    // With AW set to 1, the widths 5 + 5 + 5 + 1 make 16, the whole depth. No bits remain, so the
    // mask becomes 0. The call returns its argument.
    f.AW = 1;
    EXPECT_EQ(&f, RecalcNoneMask(&f));
    EXPECT_EQ(0u, f.NM);  // widths add up to the depth

    PixelFormat a = FromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0);
    PixelFormat b = a;
    // b differs from a in NM and in one palette entry, yet the two compare as the same format; a
    // change in AM does make them differ.
    b.NM = 0;
    b.Palette[3].Red = 9;
    EXPECT_EQ(1, IsSamePixelFormat(&a, &b));
    b.AM = 0xFF000000;
    EXPECT_EQ(0, IsSamePixelFormat(&a, &b));
}

TEST(PixelFormat, EncodeSetsTheUnusedBitsAndAlphaOnlyWithAnAlphaChannel)
{
    PixelFormat x = FromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0);
    PixelFormat a = FromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    PixelFormat c565 = FromMasks(16, 0xF800, 0x07E0, 0x001F, 0);
    PixelFormat c555 = FromMasks(16, 0x7C00, 0x03E0, 0x001F, 0);
    // The format x has the none mask 0xFF000000, and encoding sets those bits whatever alpha is
    // passed. In a, the same byte is the alpha channel and receives the 0x80.
    EXPECT_EQ(0xFFFF8000u, EncodePixel(&x, 255, 128, 0, 0x80));
    EXPECT_EQ(0x80FF8000u, EncodePixel(&a, 255, 128, 0, 0x80));
    // For 565: 255 >> 3 = 31, shifted left by 11, gives 0xF800. 128 >> 2 = 32, shifted left by 5,
    // gives 0x400. Together 0xFC00. For 555, 128 >> 3 = 16 gives 0x200. The result is 0x7C00 +
    // 0x200 + the unused bit 0x8000 = 0xFE00.
    EXPECT_EQ(0xFC00u, EncodePixel(&c565, 255, 128, 0, 0));
    EXPECT_EQ(0xFE00u, EncodePixel(&c555, 255, 128, 0, 0));  // unused top bit set
}

TEST(PixelFormat, DecodeScalesToFullRangeAndMissingChannelsAreZero)
{
    PixelFormat c565 = FromMasks(16, 0xF800, 0x07E0, 0x001F, 0);
    int r, g, b, al;
    // The fields are red 16, green 63 (full) and blue 31 (full).
    DecodePixel(&c565, 16 << 11 | 63 << 5 | 31, &r, &g, &b, &al);
    EXPECT_EQ(131, r);  // 16 × 255 / 31, truncated
    EXPECT_EQ(255, g);
    EXPECT_EQ(255, b);
    EXPECT_EQ(0, al);   // no alpha channel
    // Null output pointers are accepted; with all four null this call returns 0.
    EXPECT_EQ(0, DecodePixel(&c565, 0xFFFF, nullptr, nullptr, nullptr, nullptr));

    PixelFormat noGreen = FromMasks(16, 0xF800, 0, 0x001F, 0);
    g = -1;
    DecodePixel(&noGreen, 0xFFFF, &r, &g, &b, nullptr);
    EXPECT_EQ(0, g);
    EXPECT_EQ(255, r);

    // The 2-bit alpha at bits 30 and 31 is scaled to the full 0 to 255 range like the 10-bit
    // channels.
    PixelFormat tenBit = FromMasks(32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000);
    DecodePixel(&tenBit, 0xFFFFFFFF, &r, &g, &b, &al);
    EXPECT_EQ(255, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(255, b);
    EXPECT_EQ(255, al);
    // 512 << 20 puts 512 in the 10-bit red field. 512 × 255 / 1023 is 127.6, truncated to 127.
    DecodePixel(&tenBit, 512u << 20, &r, nullptr, nullptr, nullptr);
    EXPECT_EQ(127, r);  // 512 × 255 / 1023

    // Masks with gaps, as files may give: a channel is the run of its width
    // at its position, never above 255 nor wrapped below 0.
    PixelFormat gaps = FromMasks(32, 0x0F0F, 0x80000001, 0x00F0F000, 0);
    // Red 0x0F0F starts at bit 0 and its lowest run is 4 bits. Green 0x80000001 counts as 1 bit at
    // bit 0. Blue counts as 4 bits at bit 12.
    EXPECT_EQ(4, gaps.RW);
    DecodePixel(&gaps, 0xFFFFFFFF, &r, &g, &b, nullptr);
    EXPECT_EQ(255, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(255, b);
    // The set bits of 0x80F00F00 fall only outside the counted runs: red bits 0 to 3, green bit 0
    // and blue bits 12 to 15 are all 0. So every channel decodes to 0.
    DecodePixel(&gaps, 0x80F00F00, &r, &g, &b, nullptr);
    EXPECT_EQ(0, r);
    EXPECT_EQ(0, g);
    EXPECT_EQ(0, b);
}

TEST(PixelFormat, EncodeDecodeRoundTrips)
{
    // Every 16-bit pixel survives decoding and encoding again.
    PixelFormat c565 = FromMasks(16, 0xF800, 0x07E0, 0x001F, 0);
    PixelFormat c555 = FromMasks(16, 0x7C00, 0x03E0, 0x001F, 0);
    // Every 565 value comes back exactly. A 555 value below 0x8000 comes back with bit 15 set,
    // because encoding sets the unused bit.
    for (uint32_t v = 0; v < 0x10000; v++) {
        int r, g, b;
        DecodePixel(&c565, v, &r, &g, &b, nullptr);
        ASSERT_EQ(v, EncodePixel(&c565, r, g, b, 0)) << v;
        if (v < 0x8000) {
            DecodePixel(&c555, v, &r, &g, &b, nullptr);
            ASSERT_EQ(v | 0x8000, EncodePixel(&c555, r, g, b, 0)) << v;
        }
    }
    // Every 8-bit channel value survives the 8-bit formats.
    PixelFormat a = FromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    PixelFormat rgb = FromMasks(24, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int v = 0; v < 256; v++) {
        int r, g, b, al;
        // The four channels carry different values, so a swapped or shifted channel fails.
        DecodePixel(&a, EncodePixel(&a, v, 255 - v, v / 2, 255 - v / 3), &r, &g, &b, &al);
        EXPECT_EQ(v, r);
        EXPECT_EQ(255 - v, g);
        EXPECT_EQ(v / 2, b);
        EXPECT_EQ(255 - v / 3, al);
        DecodePixel(&rgb, EncodePixel(&rgb, v, 0, 255, 0), &r, &g, &b, nullptr);
        EXPECT_EQ(v, r);
        EXPECT_EQ(255, b);
    }
}

TEST(PixelFormat, PaletteEncodingTakesTheFirstNearestEntry)
{
    PixelFormat p;
    memset(&p, 0, sizeof p);
    MakePalette8PixelFormat(&p);
    // All entries start as grey 200. The initializer lists blue first, so entry 3 is exactly red
    // 10, green 20, blue 30. Entry 7 duplicates it, so the lower index must win.
    for (int i = 0; i < 256; i++) p.Palette[i] = {200, 200, 200, 0};
    p.Palette[3] = {30, 20, 10, 0};
    p.Palette[7] = {30, 20, 10, 0};
    p.Palette[9] = {31, 20, 10, 0};
    EXPECT_EQ(3u, EncodePixel(&p, 10, 20, 30, 0));
    EXPECT_EQ(3u, EncodePixel(&p, 10, 20, 30, 255));  // alpha is ignored
    // Blue 32 is 1 away from entry 9's 31 but 2 away from entry 3's 30, so entry 9 wins.
    EXPECT_EQ(9u, EncodePixel(&p, 10, 20, 32, 0));
    // Every grey 200 entry is equally near, so the first one, index 0, is returned.
    EXPECT_EQ(0u, EncodePixel(&p, 250, 250, 250, 0));

    // Channels of any int, as the conversion into 8 bits passes channels of
    // 31 and 32 bits: the distances (near 2^63) neither overflow nor round.
    for (int i = 0; i < 256; i++) p.Palette[i] = {128, 128, 128, 0};
    p.Palette[4] = {255, 255, 255, 0};
    p.Palette[8] = {0, 0, 0, 0};
    // INT_MAX in every channel is nearest the white entry 4, and INT_MIN is nearest the black
    // entry 8.
    EXPECT_EQ(4u, EncodePixel(&p, INT_MAX, INT_MAX, INT_MAX, 0));
    EXPECT_EQ(8u, EncodePixel(&p, INT_MIN, INT_MIN, INT_MIN, 0));
    // Grey, white and black are all 2^63 − 2^32 away give or take 10^5: black
    // by 16385, grey by 33025, white by 146690.
    EXPECT_EQ(8u, EncodePixel(&p, INT_MAX, INT_MIN, 128, 0));
}

TEST(PixelFormat, ConvertOnlyShifts)
{
    PixelFormat x = FromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0);
    PixelFormat a = FromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    PixelFormat c565 = FromMasks(16, 0xF800, 0x07E0, 0x001F, 0);
    PixelFormat c1555 = FromMasks(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    // Converting only shifts: 31 << 3 gives 0xF8 and 63 << 2 gives 0xFC, with the low bits left at
    // 0. The none-mask byte of x is set, giving the top 0xFF.
    EXPECT_EQ(0xFFF8FCF8u, ConvertPixelValue(&x, &c565, 0xFFFF));
    // The source x has no alpha, so the destination alpha is full, 0xFF.
    EXPECT_EQ(0xFF123456u, ConvertPixelValue(&a, &x, 0x00123456));  // no source alpha: full alpha
    EXPECT_EQ(0x80123456u, ConvertPixelValue(&a, &a, 0x80123456));
    // 0xFF >> 3 = 31, giving 0xF800. 0x80 >> 2 = 32, giving 0x400. 0x40 >> 3 = 8. Together 0xFC08.
    EXPECT_EQ(0xFC08u, ConvertPixelValue(&c565, &x, 0x00FF8040));
    // Only the top bit of alpha 0x80 survives into the 1-bit alpha as 0x8000; red 0xFF >> 3 gives
    // 0x7C00.
    EXPECT_EQ(0xFC00u, ConvertPixelValue(&c1555, &a, 0x80FF0000));
    EXPECT_EQ(0x7C00u, ConvertPixelValue(&c1555, &a, 0x7FFF0000));  // alpha 0x7F narrows to 0
}

}  // namespace
