// The DDS loader: layouts from masks and from format codes, the pitch, and the
// files it refuses.
#include "loader_fixture.h"
#include <vector>

namespace {

// Mask layouts get flags 0x40, plus bit 0x1 only when an alpha mask is given. The pixels are
// exactly width × height × bitCount / 8 bytes (2 × 2 at 24 bits: 12) with no padding. Each byte i
// is set to i × 17 + 3, so a shifted copy fails the comparison.
DdsRecipe Masked(int bitCount, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t width = 2, uint32_t height = 2)
{
    DdsRecipe s;
    s.Width = width, s.Height = height, s.BitCount = (uint32_t)bitCount;
    s.FormatFlags = a ? 0x41 : 0x40;
    s.Masks[0] = r, s.Masks[1] = g, s.Masks[2] = b, s.Masks[3] = a;
    s.Data = Bytes((size_t)width * height * bitCount / 8, 0);
    for (size_t i = 0; i < s.Data.size(); i++) s.Data[i] = (uint8_t)(i * 17 + 3);
    return s;
}

DdsRecipe Coded(uint32_t code, int bitCount, uint32_t width = 2, uint32_t height = 2)
{
    DdsRecipe s;
    // Format-code layouts get FormatFlags of exactly 0x4, and BitCount stays as the recipe had it;
    // the pixel bytes are all 0x5A.
    s.Width = width, s.Height = height, s.FormatFlags = 0x4, s.FourCC = code;
    s.Data = Bytes((size_t)width * height * bitCount / 8, 0x5A);
    return s;
}

struct DdsLoader : LoaderTest {};

TEST_F(DdsLoader, LayoutsFromMasksAndFromFormatCodes)
{
    struct Case {
        const char *name;
        DdsRecipe recipe;
        int depth;
        uint32_t rm, gm, bm, am;
    } cases[] = {
        {"24 bits from masks", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0), 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {"32 bits with alpha", Masked(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {"code 23 (R5G6B5)", Coded(23, 16), 16, 0xF800, 0x07E0, 0x001F, 0},
        {"code 21 (A8R8G8B8)", Coded(21, 32), 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {"code 32 (A8B8G8R8)", Coded(32, 32), 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        {"code 35 (A2R10G10B10)", Coded(35, 32), 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
        {"code 27 (R3G3B2)", Coded(27, 8), 8, 0xE0, 0x1C, 0x03, 0},
    };
    // Every case is 2 × 2 with unpadded rows, so the pitch is 2 × depth / 8, e.g. 6 at 24 bits and
    // 8 at 32. The pixel bytes must come through unchanged.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded img;
        ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(c.recipe), &img.g));
        EXPECT_EQ(c.depth, img.g.Format.ColorBitDepth);
        EXPECT_EQ(c.rm, img.g.Format.RM);
        EXPECT_EQ(c.gm, img.g.Format.GM);
        EXPECT_EQ(c.bm, img.g.Format.BM);
        EXPECT_EQ(c.am, img.g.Format.AM);
        EXPECT_EQ(2, img.g.Width);
        EXPECT_EQ(2, img.g.Height);
        EXPECT_EQ(2 * c.depth / 8, img.g.Pitch);
        EXPECT_EQ(0, memcmp(img.g.Pixels, c.recipe.Data.data(), c.recipe.Data.size()));
    }

    // 10-bit channels decode to 8 bits.
    DdsRecipe ten = Coded(35, 32, 1, 1);
    // All three 10-bit channels are at 0x3FF and the 2 alpha bits are 0; the pixel must read as
    // full white.
    uint32_t white = 0x3FFFFFFF;
    memcpy(ten.Data.data(), &white, 4);
    Loaded t;
    ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(ten), &t.g));
    EXPECT_EQ(0xFFFFFFu, t.Rgb(0, 0));

    // 8-bit masked layouts get a palette of every value through the masks.
    DdsRecipe small = Coded(27, 8, 3, 1);
    // Each pixel is one channel's whole mask, so through the palette each must read as that pure
    // colour.
    small.Data = {0xE0, 0x1C, 0x03};
    Loaded p;
    ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(small), &p.g));
    EXPECT_EQ(1, p.g.Format.PixelByte);
    EXPECT_EQ(0xFF0000u, p.Rgb(0, 0));
    EXPECT_EQ(0x00FF00u, p.Rgb(1, 0));
    EXPECT_EQ(0x0000FFu, p.Rgb(2, 0));
}

TEST_F(DdsLoader, PitchSignatureAndLaterSurfaces)
{
    // 16 bits of width 10: pitch 20 without flag 0x8; with it and a pitch of
    // 32 the 12 bytes past each row's pixels stay in the block.
    DdsRecipe s = Masked(16, 0xF800, 0x07E0, 0x1F, 0, 10, 2);
    Loaded plain;
    ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(s), &plain.g));
    EXPECT_EQ(20, plain.g.Pitch);
    // Flag 0x8 makes the pitch field count. Two rows of 32 bytes are 64, and the bytes are
    // numbered, so padding read from the wrong offset shows in the comparison.
    s.Flags |= 0x8, s.Pitch = 32;
    s.Data.resize(64);
    for (size_t i = 0; i < s.Data.size(); i++) s.Data[i] = (uint8_t)i;
    Loaded padded;
    ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(s), &padded.g));
    EXPECT_EQ(32, padded.g.Pitch);
    EXPECT_EQ(0, memcmp(padded.g.Pixels, s.Data.data(), 64));

    // "DDS" and any fourth byte; mipmaps and whatever follows the first surface are ignored.
    DdsRecipe any = Masked(24, 0xFF0000, 0xFF00, 0xFF, 0);
    any.Signature[3] = 'x';
    // The first surface is 2 × 2 at 24 bits, so the pitch stays 6 however many bytes follow.
    any.Data.resize(any.Data.size() + 100, 0x77);
    Loaded loaded;
    ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(any), &loaded.g));
    EXPECT_EQ(6, loaded.g.Pitch);

    // A format code with the bit count left 0 takes the table row's.
    DdsRecipe coded = Coded(22, 32);
    coded.BitCount = 0;
    Loaded c;
    ASSERT_EQ(0, LoadWith(DecodeDDSImage, WriteDds(coded), &c.g));
    // Two pixels at 32 bits: a pitch of 8 shows the bit count came from the code.
    EXPECT_EQ(8, c.g.Pitch);
}

TEST_F(DdsLoader, RefusedFilesAllocateNothing)
{
    // Each case must return -1.
    std::vector<std::pair<const char *, DdsRecipe>> cases;
    cases.push_back({"block-compressed code DXT1", Coded(0x31545844, 16)});
    cases.push_back({"code 28, not in the table", Coded(28, 16)});
    cases.push_back({"code with flags other than exactly 0x4", Coded(23, 16)});
    cases.back().second.FormatFlags = 0x5;
    cases.push_back({"neither code nor masks", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0)});
    cases.back().second.FormatFlags = 0x200;
    cases.push_back({"signature DDT", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0)});
    cases.back().second.Signature[2] = 'T';
    cases.push_back({"bit count 12", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0)});
    cases.back().second.BitCount = 12;
    cases.push_back({"colour masks all 0", Masked(32, 0, 0, 0, 0xFF000000)});
    // Width 2 at 24 bits needs 6 bytes a row; 5 is one less.
    cases.push_back({"pitch one byte below the row", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0)});
    cases.back().second.Flags |= 0x8, cases.back().second.Pitch = 5;
    cases.push_back({"pixels one byte short", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0)});
    cases.back().second.Data.pop_back();
    // 0x10000 is 65536 rows of one pixel.
    cases.push_back({"height above the side limit", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0, 1, 0x10000)});
    // 30000 rows × a pitch of 0x10000 is 1,966,080,000 bytes, although each row holds only 3 bytes
    // of pixels.
    cases.push_back({"pitch × height above the block limit", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0, 1, 30000)});
    cases.back().second.Flags |= 0x8, cases.back().second.Pitch = 0x10000;
    cases.push_back({"pitch field of 0xFFFFFFFF", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0)});
    cases.back().second.Flags |= 0x8, cases.back().second.Pitch = 0xFFFFFFFF;
    // With height 0 the product pitch × height is 0, so only the pitch of 0x80000000 itself can be
    // refused.
    cases.push_back({"no rows and a pitch beyond the block limit", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0, 2, 0)});
    cases.back().second.Flags |= 0x8, cases.back().second.Pitch = 0x80000000;
    // Width 259 times this bit count is about 5.45 × 10^11 bits, far past 32 bits, with height 0
    // again.
    cases.push_back({"no rows and a bit count giving such a pitch", Coded(20, 24, 259, 0)});
    cases.back().second.BitCount = 2105376000;
    for (auto &c : cases) {
        SCOPED_TRACE(c.first);
        Loaded img;
        EXPECT_EQ(-1, LoadWith(DecodeDDSImage, WriteDds(c.second), &img.g));
        img.g.Pixels = nullptr;
    }
    Loaded cut;
    // Coded(23, 16) loads in the first test; only Cut at 100 makes this file refused.
    EXPECT_EQ(-1, LoadWith(DecodeDDSImage, Cut(WriteDds(Coded(23, 16)), 100), &cut.g));
    cut.g.Pixels = nullptr;
}

}  // namespace
