// The BMP loader: every bit count and compression, header sizes and row orders
// against the pixels the writer put in; the run-length codes one by one; and
// the malformed files it refuses or decodes only as far as they go. Bitmaps of
// 1, 16 and 32 bits and bit fields go through GDI under Wine (natively through
// the host form of that step).
#include "build_log.h"
#include "image/dib.h"
#include "loader_fixture.h"
#include <vector>
#include <string>

namespace {

uint32_t PaletteColor8(int i) { return (uint32_t)((i * 37 + 11) & 255) << 16 | ((i * 91 + 3) & 255) << 8 | ((i * 13 + 200) & 255); }

std::vector<uint32_t> TestPalette(int entries)
{
    std::vector<uint32_t> p;
    for (int i = 0; i < entries; i++) p.push_back(PaletteColor8(i));
    return p;
}

uint32_t TrueColour(int x, int y) { return (uint32_t)(x * 50 + 7) << 16 | (uint32_t)(y * 90 + 20) << 8 | (uint32_t)(x * 20 + y * 70); }

// A 5-bit (or 6-bit) channel widened to 8 bits by repeating its bits.
uint32_t Widen(uint32_t v, int bits) { return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); }

struct FormatCase {
    int bitCount, compression, headerSize, heightSign;
    uint32_t masks[4];
    int pixelByte, pitch;
};

// The file of a case and the colour every pixel should come out as.
Bytes MakeCase(const FormatCase &c, int width, int height, std::vector<uint32_t> *expect)
{
    BmpRecipe recipe;
    recipe.Width = width;
    recipe.Height = height * c.heightSign;
    recipe.BitCount = c.bitCount;
    recipe.Compression = c.compression;
    recipe.HeaderSize = c.headerSize;
    memcpy(recipe.Masks, c.masks, sizeof recipe.Masks);
    std::vector<uint32_t> values;
    std::vector<uint8_t> indexes;
    expect->clear();
    if (c.bitCount <= 8) {
        int entries = 1 << c.bitCount;
        recipe.Palette = TestPalette(entries);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // Repeats along the row, so that the run-length codes have runs too.
                int i = (x / 2 * 3 + y * 5) % entries;
                values.push_back((uint32_t)i);
                indexes.push_back((uint8_t)i);
                expect->push_back(PaletteColor8(i));
            }
        }
        if (c.compression == 1 || c.compression == 2) {
            recipe.Data = EncodeRle(indexes, width, recipe.Height, c.compression == 2);
        } else {
            recipe.Data = PackBmpRows(values, width, recipe.Height, c.bitCount);
        }
        return WriteBmp(recipe);
    }
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t rgb = TrueColour(x, y);
            uint32_t r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
            if (c.bitCount == 16 && c.compression == 3) {  // 5-6-5
                values.push_back((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
                expect->push_back(Widen(r >> 3, 5) << 16 | Widen(g >> 2, 6) << 8 | Widen(b >> 3, 5));
            } else if (c.bitCount == 16) {  // 5-5-5
                values.push_back((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                expect->push_back(Widen(r >> 3, 5) << 16 | Widen(g >> 3, 5) << 8 | Widen(b >> 3, 5));
            } else if (c.bitCount == 32 && c.compression == 3) {  // red low, blue high, alpha on top
                values.push_back(r | g << 8 | b << 16 | 0x80000000u);
                expect->push_back(rgb);
            } else {
                values.push_back(rgb | (c.bitCount == 32 ? 0x5A000000u : 0));  // the fourth byte is lost
                expect->push_back(rgb);
            }
        }
    }
    recipe.Data = PackBmpRows(values, width, recipe.Height, c.bitCount);
    return WriteBmp(recipe);
}

struct BmpLoader : LoaderTest {};

TEST_F(BmpLoader, EveryKindComesOutTopDownWithItsFormatAndPitch)
{
    const uint32_t m565[4] = {0xF800, 0x07E0, 0x001F, 0};
    const uint32_t mRgbx[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    const FormatCase cases[] = {
        {1, 0, 40, 1, {}, 3, 16},      {1, 0, 40, -1, {}, 3, 16},     {4, 0, 40, 1, {}, 1, 8},
        {4, 0, 124, -1, {}, 1, 8},     {8, 0, 40, 1, {}, 1, 8},       {8, 0, 108, -1, {}, 1, 8},
        {8, 1, 40, 1, {}, 1, 8},       {8, 1, 124, -1, {}, 1, 8},     {4, 2, 40, 1, {}, 1, 8},
        {4, 2, 40, -1, {}, 1, 8},      {16, 0, 40, 1, {}, 3, 16},     {16, 3, 40, 1, {}, 3, 16},
        {16, 3, 124, -1, {}, 3, 16},   {24, 0, 40, 1, {}, 3, 16},     {24, 0, 40, -1, {}, 3, 16},
        {24, 0, 124, 1, {}, 3, 16},    {32, 0, 40, 1, {}, 3, 16},     {32, 0, 108, -1, {}, 3, 16},
        {32, 3, 40, 1, {}, 3, 16},     {32, 3, 124, -1, {}, 3, 16},
    };
    for (FormatCase c : cases) {
        if (c.compression == 3) memcpy(c.masks, c.bitCount == 16 ? m565 : mRgbx, sizeof c.masks);
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, compression " << c.compression << ", header "
                                        << c.headerSize << (c.heightSign < 0 ? ", top-down" : ", bottom-up"));
        const int width = 5, height = 3;
        std::vector<uint32_t> expect;
        Bytes file = MakeCase(c, width, height, &expect);
        Loaded img;
        ASSERT_EQ(0, LoadWith(DecodeBMPImage, file, &img.g));
        EXPECT_EQ(width, img.g.Width);
        EXPECT_EQ(height, img.g.Height);
        EXPECT_EQ(c.pixelByte, img.g.Format.PixelByte);
        EXPECT_EQ(c.pitch, img.g.Pitch);
        if (c.pixelByte == 3) {
            EXPECT_EQ(0xFF0000u, img.g.Format.RM);
            EXPECT_EQ(0xFFu, img.g.Format.BM);
        } else {
            // The file's palette with a fourth byte 0; no further entries.
            int entries = c.compression == 1 || c.bitCount == 8 ? 256 : 16;
            for (int i = 0; i < (1 << c.bitCount); i++) {
                const PaletteColor &p = img.g.Format.Palette[i];
                ASSERT_EQ(PaletteColor8(i), (uint32_t)(p.Red << 16 | p.Green << 8 | p.Blue)) << i;
                ASSERT_EQ(0, p.Alpha);
            }
            if (entries == 16) {
                EXPECT_EQ(0, img.g.Format.Palette[16].Red + img.g.Format.Palette[16].Green);
            }
        }
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                ASSERT_EQ(expect[y * width + x], img.Rgb(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(BmpLoader, RowsOfTheFileKeepTheirBytesAndOrder)
{
    // Bottom-up 24 bits of width 3: rows of 12 bytes, the file's last row first.
    std::vector<uint32_t> v = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    BmpRecipe s;
    s.Width = 3, s.Height = 2, s.BitCount = 24;
    s.Data = PackBmpRows(v, 3, 2, 24);
    Loaded a;
    ASSERT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(s), &a.g));
    EXPECT_EQ(12, a.g.Pitch);
    EXPECT_EQ(0, memcmp(a.Row(0), s.Data.data() + 12, 12));
    EXPECT_EQ(0, memcmp(a.Row(1), s.Data.data(), 12));

    // A top-down 8-bit file keeps the file's order; its height comes out positive.
    std::vector<uint32_t> idx = {1, 2, 3, 4, 5, 6, 7, 8};
    s = BmpRecipe();
    s.Width = 4, s.Height = -2, s.BitCount = 8, s.Palette = TestPalette(256);
    s.Data = PackBmpRows(idx, 4, -2, 8);
    Loaded b;
    ASSERT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(s), &b.g));
    EXPECT_EQ(2, b.g.Height);
    EXPECT_EQ(0, memcmp(b.g.Pixels, s.Data.data(), 8));

    // 4 bits of width 5: rows of 5 index bytes in a pitch of 8, odd last pixel from its high nibble.
    std::vector<uint32_t> nib = {1, 2, 3, 4, 5, 15, 14, 13, 12, 11};
    s = BmpRecipe();
    s.Width = 5, s.Height = 2, s.BitCount = 4, s.Palette = TestPalette(16);
    s.Data = PackBmpRows(nib, 5, 2, 4);
    Loaded c;
    ASSERT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(s), &c.g));
    EXPECT_EQ(8, c.g.Pitch);
    const uint8_t row0[5] = {1, 2, 3, 4, 5}, row1[5] = {15, 14, 13, 12, 11};
    EXPECT_EQ(0, memcmp(c.Row(0), row0, 5));
    EXPECT_EQ(0, memcmp(c.Row(1), row1, 5));
}

// Run-length data written code by code; the image's indexes, top row first.
struct RleCase {
    const char *name;
    int compression, width, height;  // height < 0: top-down
    Bytes codes;
    std::vector<uint8_t> expect;
};

TEST_F(BmpLoader, RunLengthCodesAndWhatLiesOutsideTheImage)
{
    const RleCase cases[] = {
        {"end of bitmap before the rows are filled", 1, 4, 2, {2, 7, 0, 1}, {0, 0, 0, 0, 7, 7, 0, 0}},
        {"delta (3, 1) after 5 pixels", 1, 10, -2, {5, 9, 0, 2, 3, 1, 1, 4, 0, 1},
         {9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0}},
        {"RLE4 run of 5 with 0x12", 2, 6, -1, {5, 0x12, 0, 1}, {1, 2, 1, 2, 1, 0}},
        {"RLE4 absolute run of 3, padded", 2, 4, -2, {0, 3, 0xAB, 0xC0, 0, 0, 1, 0x77, 0, 1},
         {10, 11, 12, 0, 7, 0, 0, 0}},
        {"RLE8 absolute run of 3, padded", 1, 4, -2, {0, 3, 4, 5, 6, 0, 0, 0, 2, 8, 0, 1},
         {4, 5, 6, 0, 8, 8, 0, 0}},
        // Malformed: cut at the row's end and at the last row, never wrapped.
        {"run past the row's end", 1, 4, -2, {10, 3, 0, 0, 2, 5, 0, 1}, {3, 3, 3, 3, 5, 5, 0, 0}},
        {"absolute run past the row's end", 1, 4, -1, {0, 6, 1, 2, 3, 4, 5, 6, 0, 1}, {1, 2, 3, 4}},
        {"delta past the last row", 1, 2, -2, {1, 1, 0, 2, 0, 9, 1, 2, 0, 1}, {1, 0, 0, 0}},
        {"delta past the row's end", 1, 3, -2, {0, 2, 200, 0, 1, 6, 0, 0, 1, 7}, {0, 0, 0, 7, 0, 0}},
        {"data ends inside an absolute run", 1, 6, -1, {0, 5, 1, 2}, {1, 2, 0, 0, 0, 0}},
        {"data ends inside a delta", 1, 3, -1, {1, 4, 0, 2, 1}, {4, 0, 0}},
        {"no end of bitmap", 1, 3, -2, {3, 1, 0, 0, 1, 2}, {1, 1, 1, 2, 0, 0}},
        {"a code after the last row", 1, 2, 2, {0, 0, 2, 1, 0, 0, 2, 2, 0, 1}, {1, 1, 0, 0}},
    };
    for (const RleCase &c : cases) {
        SCOPED_TRACE(c.name);
        BmpRecipe s;
        s.Width = c.width, s.Height = c.height, s.BitCount = c.compression == 1 ? 8 : 4;
        s.Compression = c.compression;
        s.Palette = TestPalette(1 << s.BitCount);
        s.Data = c.codes;
        Loaded img;
        ASSERT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(s), &img.g));
        int rows = c.height < 0 ? -c.height : c.height;
        ASSERT_EQ(rows, img.g.Height);
        std::vector<uint8_t> got;
        for (int y = 0; y < rows; y++) got.insert(got.end(), img.Row(y), img.Row(y) + c.width);
        EXPECT_EQ(c.expect, got);
    }
}

TEST_F(BmpLoader, ShortColourTablesAndLongHeaders)
{
    // 16 colours of an 8-bit image in a 374-byte file: the table ends at the
    // pixel data; the missing entries are 0.
    BmpRecipe s;
    s.Width = 16, s.Height = 16, s.BitCount = 8, s.Palette = TestPalette(16);
    std::vector<uint32_t> idx(256);
    for (int i = 0; i < 256; i++) idx[i] = (uint32_t)(i % 16);
    s.Data = PackBmpRows(idx, 16, 16, 8);
    Bytes file = WriteBmp(s);
    ASSERT_EQ(374u, file.size());
    Loaded small;
    ASSERT_EQ(0, LoadWith(DecodeBMPImage, file, &small.g));
    EXPECT_EQ(PaletteColor8(15), small.Rgb(15, 0));
    EXPECT_EQ(0, small.g.Format.Palette[16].Red | small.g.Format.Palette[16].Green | small.g.Format.Palette[16].Blue);

    // The colour table starts after the header, whatever its size.
    for (int header : {108, 124}) {
        BmpRecipe v = s;
        v.HeaderSize = header;
        Loaded big;
        ASSERT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(v), &big.g)) << header;
        EXPECT_EQ(0, memcmp(small.g.Pixels, big.g.Pixels, 256));
        EXPECT_EQ(0, memcmp(small.g.Format.Palette, big.g.Format.Palette, sizeof small.g.Format.Palette));
    }
}

TEST_F(BmpLoader, MalformedFilesAreRefusedWithNothingAllocated)
{
    auto eightBit = [](int height) {
        BmpRecipe s;
        s.Width = 4, s.Height = height, s.BitCount = 8, s.Palette = TestPalette(256);
        s.Data = Bytes(16, 1);
        return s;
    };
    auto trueColour = [](int bits, int compression) {
        BmpRecipe s;
        s.Width = 4, s.Height = 4, s.BitCount = bits, s.Compression = compression;
        s.Masks[0] = 0xF800, s.Masks[1] = 0x07E0, s.Masks[2] = 0x1F;
        s.Data = Bytes(DIBRowBytes(4, bits) * 4, 0x33);
        return s;
    };
    struct Case {
        const char *name;
        Bytes file;
    };
    std::vector<Case> cases;
#ifdef MORVA_HOST
    ClearHostLog();
#endif
    Bytes ok = WriteBmp(eightBit(4));
    cases.push_back({"not BM", ok});
    cases.back().file[1] = 'A';
    cases.push_back({"cut in the file header", Cut(ok, 10)});
    cases.push_back({"cut in the info header", Cut(ok, 40)});
    for (int h : {4, -4}) {
        BmpRecipe s = eightBit(h);
        s.Data.pop_back();
        cases.push_back({h > 0 ? "8 bits, data one byte short" : "8 bits top-down, data one byte short", WriteBmp(s)});
    }
    for (int bits : {16, 24, 32}) {
        BmpRecipe s = trueColour(bits, 0);
        s.Data.pop_back();
        cases.push_back({"true colour, data one byte short", WriteBmp(s)});
    }
    {
        BmpRecipe s = trueColour(16, 3);
        s.Data.pop_back();
        cases.push_back({"bit fields, data one byte short", WriteBmp(s)});
    }
    {
        BmpRecipe s = eightBit(4);
        s.Data.clear();
        Bytes f = WriteBmp(s);
        uint32_t offset = (uint32_t)f.size() + 1;
        memcpy(&f[10], &offset, 4);
        cases.push_back({"pixel data offset past the end", f});
    }
    for (int width : {0, -4}) {
        BmpRecipe s = eightBit(4);
        s.Width = width;
        cases.push_back({"width not above 0", WriteBmp(s)});
    }
    {
        BmpRecipe s = eightBit(4);
        s.BitCount = 0;
        cases.push_back({"bit count 0", WriteBmp(s)});
    }
    for (int compression : {4, 5, 6}) cases.push_back({"compression above 3", WriteBmp(trueColour(24, compression))});
    for (int compression : {1, 2}) {
        BmpRecipe s = trueColour(16, compression);
        cases.push_back({"run-length above 8 bits", WriteBmp(s)});
    }
    {
        BmpRecipe s = eightBit(4);
        s.Width = 16, s.BitCount = 4, s.Compression = 1, s.Data = {16, 1, 0, 1};
        cases.push_back({"RLE8 with 4-bit rows shorter than the width", WriteBmp(s)});
    }
    {
        Bytes f = ok;
        f[14] = 12;  // an OS/2 core header
        cases.push_back({"info header below 40 bytes", f});
    }
    {
        BmpRecipe s = eightBit(40000);
        s.Data.clear();
        cases.push_back({"height above the side limit", WriteBmp(s)});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded img;
        int before = TrackedBlockCount();
        EXPECT_EQ(-1, LoadWith(DecodeBMPImage, c.file, &img.g));
        EXPECT_EQ(before, TrackedBlockCount());
        img.g.Pixels = nullptr;
    }
#ifdef MORVA_HOST
    EXPECT_STREQ("", HostLogText());  // these failures write no log line
#endif

    // The same layouts, whole, load; an RLE8 file of 4-bit rows at least as
    // long as its width too.
    Loaded img;
    EXPECT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(trueColour(16, 3)), &img.g));
    BmpRecipe narrow = eightBit(1);
    narrow.Width = 2, narrow.BitCount = 4, narrow.Compression = 1, narrow.Data = {2, 9, 0, 1};
    Loaded n;
    ASSERT_EQ(0, LoadWith(DecodeBMPImage, WriteBmp(narrow), &n.g));
    EXPECT_EQ(9, n.Row(0)[1]);
}

// A picture of no rows, of every kind the loader decodes itself and every kind
// it hands to GDI, with a row of data behind its header: each is refused with
// the line of a section that cannot be made, by the loader and by the whole
// chain, while the same file of one row loads.
TEST_F(BmpLoader, APictureOfNoRowsIsRefusedWithALogLine)
{
    const struct {
        int bitCount, compression;
    } kinds[] = {{1, 0}, {4, 0}, {8, 0}, {8, 1}, {4, 2}, {16, 0}, {16, 3}, {24, 0}, {32, 0}, {32, 3}};
    for (auto k : kinds) {
        SCOPED_TRACE(testing::Message() << k.bitCount << " bits, compression " << k.compression);
        BmpRecipe s;
        s.Width = 20, s.Height = 0, s.BitCount = k.bitCount, s.Compression = k.compression;
        if (k.bitCount <= 8) s.Palette = TestPalette(1 << k.bitCount);
        s.Masks[0] = 0xF800, s.Masks[1] = 0x07E0, s.Masks[2] = 0x1F;
        s.Data = k.compression == 1 || k.compression == 2 ? Bytes{20, 1, 0, 1} : Bytes(DIBRowBytes(20, k.bitCount), 1);
        Bytes file = WriteBmp(s);
        BuildLog log;
        int before = TrackedBlockCount();
        Loaded one, chain;
        EXPECT_EQ(-1, LoadWith(DecodeBMPImage, file, &one.g));
        EXPECT_EQ(-1, LoadAny(file, &chain.g));
        EXPECT_EQ(before, TrackedBlockCount());
        EXPECT_EQ(nullptr, chain.g.Pixels);
        EXPECT_EQ("ＤＩＢの作成に失敗しました3\nＤＩＢの作成に失敗しました3\n", log.Text());

        s.Height = 1;
        Loaded row;
        ASSERT_EQ(0, LoadAny(WriteBmp(s), &row.g));
        EXPECT_EQ(20, row.g.Width);
        EXPECT_EQ(1, row.g.Height);
    }
}

}  // namespace
