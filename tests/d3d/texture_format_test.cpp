// The texture-format table from synthetic enumerations, and the entry each
// graph format takes.
#include "d3d/d3d_texture_format.h"
#include "d3d_fixture.h"

// Fake enumeration records built from flags, the bit count, three masks and an alpha mask. The
// first three mask arguments are read back as the red mask, and the last as the alpha mask.
static const DDPixelFormatRecord Rgb565 = FakeFormat(PfRgb, 16, 0xF800, 0x07E0, 0x001F, 0);
static const DDPixelFormatRecord Rgb555 = FakeFormat(PfRgb, 16, 0x7C00, 0x03E0, 0x001F, 0);
static const DDPixelFormatRecord Xrgb8888 = FakeFormat(PfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0);
static const DDPixelFormatRecord Argb4444 = FakeFormat(PfRgb | PfAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000);
static const DDPixelFormatRecord Argb1555 = FakeFormat(PfRgb | PfAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
static const DDPixelFormatRecord Argb8888 = FakeFormat(PfRgb | PfAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);

// Each test refills the global table D3D.TextureFormats through Fill. The accessors then read an
// entry's mask or depth, with a depth of 0 marking an entry left empty.
class TextureFormats : public D3DTest {
protected:
    // Fills the table from the list against a screen of the given format.
    int Fill(std::vector<DDPixelFormatRecord> formats, const DDPixelFormatRecord &screen = Rgb565)
    {
        // The fake's list is replaced on every Fill, so a second Fill in one test enumerates only
        // its own list.
        Fake.TextureFormats = formats;
        MakePixelFormatFromDDPF(&screen, &Screen);
        return FillTextureFormatTable(Device().Device, &Screen);
    }
    uint32_t RedMask(int i) { return D3D.TextureFormats[i].Format.RM; }
    uint32_t AlphaMask(int i) { return D3D.TextureFormats[i].Format.AM; }
    int Bits(int i) { return D3D.TextureFormats[i].Format.ColorBitDepth; }
    PixelFormat Screen;
};

TEST_F(TextureFormats, AFullDeviceFillsEveryEntry)
{
    // The table has nine entries. Here entries 0 and 1 are plain 16 and 32 bit, 2 and 4 take
    // Argb4444 and Argb1555, and 3, 5 and 8 take Argb8888. Entries 6 and 7 are again plain 16 and
    // 32 bit.
    ASSERT_EQ(0, Fill({Rgb565, Xrgb8888, Argb4444, Argb1555, Argb8888}));
    const int bits[9] = {16, 32, 16, 32, 16, 32, 16, 32, 32};
    const uint32_t alpha[9] = {0, 0, 0xF000, 0xFF000000, 0x8000, 0xFF000000, 0, 0, 0xFF000000};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(bits[i], Bits(i)) << i;
        EXPECT_EQ(alpha[i], AlphaMask(i)) << i;
    }
    // The platform's record is kept beside the format made from it.
    EXPECT_EQ(0xF000u, D3D.TextureFormats[2].DDFormat.RGBAlphaBitMask);
}

TEST_F(TextureFormats, OnlyThirtyTwoBitAlpha)
{
    // Entries 2 and 4 stay empty, with depth 0, yet the fill still returns 0, so only some entries
    // are required.
    ASSERT_EQ(0, Fill({Rgb565, Argb8888}));
    for (int i : {3, 5, 8}) EXPECT_EQ(0xFF000000u, AlphaMask(i)) << i;
    for (int i : {2, 4}) EXPECT_EQ(0, Bits(i)) << i;
}

TEST_F(TextureFormats, OnlySixteenBitPlainMakesThirtyTwoBitTexturesSixteenBit)
{
    // Entries 1, 6 and 7 want 32 bits; with only Rgb565 offered, they take its 16-bit red mask
    // 0xF800.
    ASSERT_EQ(0, Fill({Rgb565}));
    for (int i : {1, 6, 7}) {
        EXPECT_EQ(16, Bits(i)) << i;
        EXPECT_EQ(0xF800u, RedMask(i)) << i;
    }
}

TEST_F(TextureFormats, TheScreenFormatWinsWhateverTheOrder)
{
    // Both fills offer the same list in the same order, so the choice of entry 0 follows only the
    // screen's format.
    ASSERT_EQ(0, Fill({Rgb555, Rgb565}, Rgb555));
    EXPECT_EQ(0x7C00u, RedMask(0));
    ASSERT_EQ(0, Fill({Rgb555, Rgb565}, Rgb565));
    EXPECT_EQ(0xF800u, RedMask(0));
    // A later format with the same alpha mask replaces an earlier one.
    DDPixelFormatRecord other4444 = FakeFormat(PfRgb | PfAlphaPixels, 16, 0xF, 0xF0, 0xF00, 0xF000);
    // other4444 has red mask 0xF against Argb4444's 0xF00, so entry 2 reading 0xF shows the later
    // record won.
    ASSERT_EQ(0, Fill({Rgb565, Argb4444, other4444}));
    EXPECT_EQ(0xFu, RedMask(2));
}

TEST_F(TextureFormats, SkippedFormatsAndFailures)
{
    DDPixelFormatRecord fourcc = FakeFormat(PfFourCC, 16, 0, 0, 0, 0);
    DDPixelFormatRecord luminance = FakeFormat(PfLuminance, 16, 0xFF, 0, 0, 0);
    DDPixelFormatRecord bump = FakeFormat(PfBumpDuDv, 16, 0xFF, 0xFF00, 0, 0);
    DDPixelFormatRecord alphaOnly = FakeFormat(PfAlpha, 16, 0, 0, 0, 0);
    DDPixelFormatRecord rgb24 = FakeFormat(PfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    // Without a 16-bit plain format the table fails.
    EXPECT_EQ(-1, Fill({fourcc, luminance, bump, alphaOnly, rgb24, Xrgb8888, Argb4444}));
    ASSERT_EQ(0, Fill({fourcc, luminance, bump, alphaOnly, rgb24, Rgb565}));
    EXPECT_EQ(16, Bits(0));
    // A failed enumeration fails it too.
    Fake.Answer = [](const std::string &c) { return c == "ENUMTEX" ? -1 : 0; };
    EXPECT_EQ(-1, Fill({Rgb565}));
}

TEST_F(TextureFormats, ZBufferFormat)
{
    int found = 0;
    DDPixelFormatRecord z24 = FakeFormat(PfZBuffer, 24, 0, 0xFFFFFF, 0, 0);
    DDPixelFormatRecord z16s = FakeFormat(PfZBuffer | 0x4000, 16, 0, 0xFFFF, 0, 0);
    DDPixelFormatRecord z16 = FakeFormat(PfZBuffer, 16, 0, 0xFFFF, 0, 0);
    // The 24-bit record and the 16-bit record with extra flag 0x4000 are passed over with EnumNext
    // and leave found at 0. Only the plain 16-bit one is kept and ends the enumeration. A null
    // record also ends it.
    EXPECT_EQ(EnumNext, G_D3D_EnumZBufferFormatCallback(&z24, &found));
    EXPECT_EQ(EnumNext, G_D3D_EnumZBufferFormatCallback(&z16s, &found));
    EXPECT_EQ(0, found);
    EXPECT_EQ(EnumCancel, G_D3D_EnumZBufferFormatCallback(&z16, &found));
    EXPECT_EQ(1, found);
    EXPECT_EQ(16u, G_D3D_GetZBufferDDPixelFormat()->RGBBitCount);
    EXPECT_EQ(EnumCancel, G_D3D_EnumZBufferFormatCallback(nullptr, &found));
}

TEST_F(TextureFormats, EntryOfEachGraphFormat)
{
    struct Case {
        // The fields are alpha channel, alpha test, drawable, depth and expected entry. Depth 24
        // lands with 32. A drawable graph with either alpha lands on 8 at any depth.
        int AlphaChannel, AlphaTest, Drawable, Depth, Entry;
    } cases[] = {
        {0, 0, 0, 16, 0}, {0, 0, 0, 32, 1}, {1, 0, 0, 16, 2}, {1, 1, 0, 32, 3}, {0, 1, 0, 16, 4},
        {0, 1, 0, 32, 5}, {0, 0, 1, 16, 6}, {0, 0, 1, 32, 7}, {0, 0, 1, 24, 7}, {1, 0, 1, 16, 8},
        {0, 1, 1, 32, 8}, {0, 0, 0, 24, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Entry, ChooseTextureFormatIndex(c.AlphaChannel, c.AlphaTest, c.Drawable, c.Depth))
            << c.AlphaChannel << c.AlphaTest << c.Drawable << " " << c.Depth;
    ASSERT_EQ(0, Fill({Rgb565, Xrgb8888}));
    // With these arguments the function returns a pointer into the table itself, to entry 1, the
    // 32-bit plain format.
    EXPECT_EQ(&D3D.TextureFormats[1].Format, G_D3D_SelectTexturePixelFormat(0, 0, 1, 0));
    EXPECT_EQ(32, G_D3D_SelectTexturePixelFormat(0, 0, 1, 0)->ColorBitDepth);
    // The record pointer also points into the table entry, beside its converted format.
    EXPECT_EQ(&D3D.TextureFormats[8].DDFormat, G_D3D_GetTextureDDPixelFormat(8));
}
