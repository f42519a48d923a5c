// The TGA and raw BGRA loaders: every TGA type, depth, row order and footer
// against the writer's pixels; the headers they refuse; the colour map and
// run-length packets at their edges; BGRA's two channel depths.
#include "loader_fixture.h"
#include <vector>

namespace {

// Pixels of `bytes` each, top row first, every one different.
Bytes Picture(int width, int height, int bytes, unsigned seed)
{
    Bytes p((size_t)width * height * bytes);
    // Byte i is i × 29 + seed × 7 + i / 5, truncated to 8 bits. The seed keeps each picture's
    // bytes apart from the others.
    for (size_t i = 0; i < p.size(); i++) p[i] = (uint8_t)(i * 29 + seed * 7 + i / 5);
    return p;
}

// A colour-mapped picture: a map of `entries` values and indexes that repeat
// along the rows (so that run-length packets form), top row first.
struct Mapped {
    Bytes map, indexes, pixels;
};
Mapped MappedPicture(int width, int height, int bytes, int first, int entries)
{
    Mapped m;
    // The map holds entries of `bytes` each, built from seed 3.
    m.map = Picture(entries, 1, bytes, 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Each index repeats over three neighbouring pixels. With first 5 and 6 entries, x = 4
            // and y = 2 give 5 + (1 + 2) % 6 = 8.
            int i = first + (x / 3 + y) % entries;
            m.indexes.push_back((uint8_t)i);
            // The expected pixel is the map entry at i − first, since the map starts at index
            // first.
            m.pixels.insert(m.pixels.end(), m.map.begin() + (i - first) * bytes, m.map.begin() + (i - first + 1) * bytes);
        }
    }
    return m;
}

struct TgaLoader : LoaderTest {};

TEST_F(TgaLoader, EveryTypeDepthRowOrderAndFooterGivesTheTopRowFirst)
{
    const int width = 7, height = 3;
    // Types 1 and 2 are colour-mapped and true-colour; 9 and 10 are their run-length forms.
    // Descriptor bit 0x10 means right-to-left order and 0x20 means top-to-bottom.
    for (int type : {1, 2, 9, 10}) {
        for (int depth : {16, 24, 32}) {
            for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
                for (bool footer : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "type " << type << ", depth " << depth << ", descriptor "
                                                    << descriptor << (footer ? ", footer" : ""));
                    int bytes = depth / 8;
                    bool mapped = type == 1 || type == 9;
                    TgaRecipe s;
                    s.Type = type, s.Width = width, s.Height = height, s.Descriptor = descriptor, s.Footer = footer;
                    s.Id = {'i', 'd'};
                    Bytes expect, values;
                    if (mapped) {
                        // Indexes run from 5 to 10, an 8-bit pixel each. The map entries have the
                        // tested depth.
                        Mapped m = MappedPicture(width, height, bytes, 5, 6);
                        s.MapType = 1, s.MapFirst = 5, s.MapLength = 6, s.MapEntryBits = depth, s.Map = m.map;
                        s.PixelDepth = 8;
                        // StoreTgaOrder puts the top-first rows into the order the descriptor
                        // names, and the loader must undo it.
                        values = StoreTgaOrder(m.indexes, width, height, 1, descriptor);
                        expect = m.pixels;
                    } else {
                        s.PixelDepth = depth;
                        // A colour map the true-colour types skip.
                        s.MapType = 1, s.MapLength = 3, s.MapEntryBits = 15, s.Map = Bytes(6, 0xEE);
                        expect = Picture(width, height, bytes, 1);
                        // Each even pixel is copied onto the next one, so equal pairs let run
                        // packets form. With 3 bytes, pixel 1 becomes a copy of pixel 0.
                        for (size_t i = 0; i + 2 * bytes <= expect.size(); i += bytes * 2) {
                            memcpy(&expect[i + bytes], &expect[i], bytes);  // pairs for the run packets
                        }
                        values = StoreTgaOrder(expect, width, height, bytes, descriptor);
                    }
                    // The run-length unit is one index byte for colour-mapped types and one whole
                    // pixel otherwise.
                    s.Data = type >= 9 ? EncodeTgaRle(values, mapped ? 1 : bytes) : values;
                    Loaded img;
                    ASSERT_EQ(0, LoadWith(DecodeTGAImage, WriteTga(s), &img.g));
                    EXPECT_EQ(width, img.g.Width);
                    EXPECT_EQ(height, img.g.Height);
                    EXPECT_EQ(width * bytes, img.g.Pitch);  // not rounded
                    EXPECT_EQ(depth, img.g.Format.ColorBitDepth);
                    EXPECT_EQ(bytes, img.g.Format.PixelByte);
                    // Whatever the type, order or footer, the loaded pixels come out top row
                    // first, left to right.
                    ASSERT_EQ(0, memcmp(img.g.Pixels, expect.data(), expect.size()));
                }
            }
        }
    }
}

TEST_F(TgaLoader, FormatsByDepth)
{
    struct Case {
        int depth;
        uint32_t rm, gm, bm, am, nm;
        int rl, al;
    } cases[] = {
        {16, 0x7C00, 0x03E0, 0x001F, 0, 0x8000, 10, 0},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 16, 0},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 16, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        TgaRecipe s;
        s.Width = 1, s.Height = 1, s.PixelDepth = c.depth, s.Data = Bytes(c.depth / 8, 0xFF);
        Loaded img;
        ASSERT_EQ(0, LoadAny(WriteTga(s), &img.g));  // through the front end, which clears the record
        const PixelFormat &f = img.g.Format;
        EXPECT_EQ(c.rm, f.RM);
        EXPECT_EQ(c.gm, f.GM);
        EXPECT_EQ(c.bm, f.BM);
        EXPECT_EQ(c.am, f.AM);
        EXPECT_EQ(c.nm, f.NM);
        EXPECT_EQ(c.rl, f.RL);
        EXPECT_EQ(c.al, f.AL);
        // Fields the loader leaves alone are 0, not what the stack held.
        EXPECT_EQ(0, f.NL);
        EXPECT_EQ(0, f.NW);
        EXPECT_EQ(0, f.Palette[0].Red | f.Palette[255].Blue);
        // All bits set is white; the 16-bit attribute bit is not alpha.
        EXPECT_EQ(0xFFFFFFu, img.Rgb(0, 0));
    }
}

TEST_F(TgaLoader, HeadersThatAreRefusedAndTheirLimits)
{
    auto plain = [](int width) {
        TgaRecipe s;
        s.Width = width, s.Height = 1, s.PixelDepth = 24, s.Data = Bytes((size_t)width * 3, 9);
        return s;
    };
    Loaded wide;
    // A width of 4095 still loads; the next case shows 4096 is refused.
    EXPECT_EQ(0, LoadWith(DecodeTGAImage, WriteTga(plain(4095)), &wide.g));
    struct Case {
        const char *name;
        TgaRecipe recipe;
    };
    std::vector<Case> cases;
    cases.push_back({"width 4096", plain(4096)});
    cases.push_back({"height 4096", plain(1)});
    cases.back().recipe.Height = 4096;
    cases.push_back({"x origin 1", plain(1)});
    cases.back().recipe.XOrigin = 1;
    cases.push_back({"y origin 1", plain(1)});
    cases.back().recipe.YOrigin = 1;
    for (int type : {0, 3, 4, 8, 11, 32}) {
        cases.push_back({"type not 1, 2, 9 or 10", plain(1)});
        cases.back().recipe.Type = type;
    }
    for (int depth : {8, 15, 31}) {
        cases.push_back({"depth not 16, 24 or 32", plain(1)});
        cases.back().recipe.PixelDepth = depth;
    }
    cases.push_back({"colour map entries of 8 bits", plain(1)});
    cases.back().recipe.Type = 1, cases.back().recipe.MapLength = 1, cases.back().recipe.MapEntryBits = 8;
    cases.push_back({"colour map past 256 entries", plain(1)});
    // First entry 250 plus length 7 reaches index 256. The map needs 7 × 3 = 21 bytes and the data
    // is the single index 250.
    cases.back().recipe.Type = 1, cases.back().recipe.MapFirst = 250, cases.back().recipe.MapLength = 7;
    cases.back().recipe.MapEntryBits = 24, cases.back().recipe.Map = Bytes(21, 1), cases.back().recipe.Data = {250};
    cases.push_back({"image data one byte short", plain(3)});
    cases.back().recipe.Data.pop_back();
    cases.push_back({"colour map cut", plain(1)});
    cases.back().recipe.Type = 1, cases.back().recipe.MapLength = 4, cases.back().recipe.MapEntryBits = 24;
    // Four 24-bit entries need 12 bytes, but only 5 are given, followed by no data.
    cases.back().recipe.Map = Bytes(5, 1), cases.back().recipe.Data.clear();
    cases.push_back({"run-length data ending before the last pixel", plain(3)});
    // 0x81 repeats one pixel twice, which covers only 2 of the 3 pixels.
    cases.back().recipe.Type = 10, cases.back().recipe.Data = {0x81, 1, 2, 3};
    cases.push_back({"run-length data ending inside a raw packet", plain(3)});
    // 0x02 opens a raw packet of 3 pixels needing 9 bytes, but only 7 follow.
    cases.back().recipe.Type = 10, cases.back().recipe.Data = {0x02, 1, 2, 3, 4, 5, 6, 7};
    cases.push_back({"run-length data ending inside a run packet", plain(3)});
    // 0x82 needs one 3-byte pixel, but only 2 bytes follow.
    cases.back().recipe.Type = 10, cases.back().recipe.Data = {0x82, 1, 2};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded img;
        EXPECT_EQ(-1, LoadWith(DecodeTGAImage, WriteTga(c.recipe), &img.g));
        img.g.Pixels = nullptr;
    }
    Bytes header = WriteTga(plain(1));
    Loaded none;
    // 17 bytes is one short of the 18-byte header.
    EXPECT_EQ(-1, LoadWith(DecodeTGAImage, Cut(header, 17), &none.g));
    none.g.Pixels = nullptr;
}

TEST_F(TgaLoader, PacketsMapEntriesAndFootersAtTheirEdges)
{
    TgaRecipe s;
    s.Type = 10, s.Width = 8, s.Height = 1, s.PixelDepth = 24, s.Descriptor = 0x20;
    // 0x83 and one pixel: that pixel 4 times; 0x03 and four pixels: copied.
    s.Data = {0x83, 1, 2, 3, 0x03, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7};
    Bytes expect = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7};
    Loaded packets;
    ASSERT_EQ(0, LoadWith(DecodeTGAImage, WriteTga(s), &packets.g));
    EXPECT_EQ(0, memcmp(packets.g.Pixels, expect.data(), expect.size()));

    // A last packet that runs past the last pixel is cut there.
    s.Data = {0xFF, 9, 8, 7};
    Loaded cut;
    ASSERT_EQ(0, LoadWith(DecodeTGAImage, WriteTga(s), &cut.g));
    // 0xFF asks for 128 copies over an 8-pixel image. Byte 23 is the last pixel's third byte, 7.
    EXPECT_EQ(7, ((const uint8_t *)cut.g.Pixels)[23]);

    // A footer bounds the run-length data only when its extension area offset
    // is 0: with 100 there, the data runs into the footer's bytes (100 opens a
    // raw packet whose first pixel is the three zeros after it).
    s.Data = {0x86, 1, 2, 3};
    s.Footer = true;
    Loaded bounded;
    EXPECT_EQ(-1, LoadWith(DecodeTGAImage, WriteTga(s), &bounded.g));
    bounded.g.Pixels = nullptr;
    s.ExtensionOffset = 100;
    Loaded unbounded;
    ASSERT_EQ(0, LoadWith(DecodeTGAImage, WriteTga(s), &unbounded.g));
    // Byte 21 starts the last pixel, which the footer's bytes fill with zeros; byte 20 still ends
    // the run's pixel with 3.
    const uint8_t *last = (const uint8_t *)unbounded.g.Pixels + 21;
    EXPECT_EQ(0, last[0] | last[1] | last[2]);
    EXPECT_EQ(3, last[-1]);

    // Map entries 16 to 31 from the file; indexes below them give zeros.
    TgaRecipe m;
    m.Type = 1, m.Width = 2, m.Height = 1, m.PixelDepth = 8, m.Descriptor = 0x20;
    // The map covers indexes 16 to 31. Index 3 lies below it and gives zeros; index 17 is map
    // entry 1, bytes 3 to 5.
    m.MapType = 1, m.MapFirst = 16, m.MapLength = 16, m.MapEntryBits = 24, m.Map = Picture(16, 1, 3, 5);
    m.Data = {3, 17};
    Loaded mapped;
    ASSERT_EQ(0, LoadWith(DecodeTGAImage, WriteTga(m), &mapped.g));
    const uint8_t *p = (const uint8_t *)mapped.g.Pixels;
    EXPECT_EQ(0, p[0] | p[1] | p[2]);
    EXPECT_EQ(0, memcmp(p + 3, &m.Map[3], 3));

    // An 18-byte header and its data load without a footer, and with one.
    TgaRecipe bare;
    bare.Width = 1, bare.Height = 1, bare.PixelDepth = 32, bare.Data = {1, 2, 3, 4};
    for (bool footerToo : {false, true}) {
        bare.Footer = footerToo;
        Loaded img;
        ASSERT_EQ(0, LoadAny(WriteTga(bare), &img.g)) << footerToo;
        // The four pixel bytes stay in file order, read here as one 32-bit word.
        EXPECT_EQ(0x04030201u, *(const uint32_t *)img.g.Pixels);
    }
}

struct BgraLoader : LoaderTest {};

TEST_F(BgraLoader, ChannelDepthsPitchAndFormat)
{
    Bytes pixels = Picture(3, 2, 4, 2);
    Loaded eight;
    // The code 0x08080808 means 8-bit channels. The pitch is 3 × 4 = 12 and the pixel bytes load
    // unchanged.
    ASSERT_EQ(0, LoadWith(DecodeBGRAImage, WriteBgra(0x08080808, 3, 2, pixels), &eight.g));
    EXPECT_EQ(12, eight.g.Pitch);
    EXPECT_EQ(0, memcmp(eight.g.Pixels, pixels.data(), pixels.size()));
    const PixelFormat &f = eight.g.Format;
    EXPECT_EQ(32, f.ColorBitDepth);
    EXPECT_EQ(4, f.PixelByte);
    EXPECT_EQ(0xFF0000u, f.RM);
    EXPECT_EQ(0xFF000000u, f.AM);
    EXPECT_EQ(24, f.AL);
    EXPECT_EQ(8, f.AW);
    EXPECT_EQ(0u, f.NM);

    // 16-bit channels keep their high byte: 0x34, 0x12 becomes 0x12.
    Bytes wide;
    for (uint8_t b : pixels) {
        wide.push_back(0x34);
        wide.push_back(b);
    }
    // The first channel gets high byte 0x12, so only 0x12 of the pair 0x34, 0x12 must reach the
    // image, and the expected pixels are changed to match.
    wide[1] = 0x12;
    pixels[0] = 0x12;
    Loaded sixteen;
    // The 16-bit channels narrow to bytes, so the pitch is 12 as in the 8-bit case.
    ASSERT_EQ(0, LoadWith(DecodeBGRAImage, WriteBgra(0x10101010, 3, 2, wide), &sixteen.g));
    EXPECT_EQ(0, memcmp(sixteen.g.Pixels, pixels.data(), pixels.size()));
    EXPECT_EQ(12, sixteen.g.Pitch);
}

TEST_F(BgraLoader, RefusedFilesAllocateNothing)
{
    Bytes pixels = Picture(3, 2, 4, 2);
    struct Case {
        const char *name;
        Bytes file;
    } cases[] = {
        {"depth code 0x08080800", WriteBgra(0x08080800, 3, 2, pixels)},
        {"depth code 0x20202020", WriteBgra(0x20202020, 3, 2, pixels)},
        {"signature BGRB", WriteBgra(0x08080808, 3, 2, pixels)},
        {"8-bit pixels one byte short", Cut(WriteBgra(0x08080808, 3, 2, pixels), 16 + 23)},
        {"16-bit rows one byte short", Cut(WriteBgra(0x10101010, 3, 2, Bytes(48, 1)), 16 + 47)},
        {"header cut", Cut(WriteBgra(0x08080808, 3, 2, pixels), 15)},
        {"65536 × 65536", WriteBgra(0x08080808, 0x10000, 0x10000, pixels)},
        {"32768 × 1", WriteBgra(0x08080808, 32768, 1, pixels)},
        {"a size that wraps 32 bits", WriteBgra(0x08080808, 0x80000001u, 2, pixels)},
    };
    // Overwrites byte 3 of the signature with 'B'.
    cases[2].file[3] = 'B';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded img;
        EXPECT_EQ(-1, LoadWith(DecodeBGRAImage, c.file, &img.g));
        img.g.Pixels = nullptr;
    }
    Loaded empty;
    // A 0 × 0 image with no pixel bytes loads successfully.
    EXPECT_EQ(0, LoadWith(DecodeBGRAImage, WriteBgra(0x08080808, 0, 0, Bytes()), &empty.g));
}

}  // namespace
