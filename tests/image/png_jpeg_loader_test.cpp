// The PNG and JPEG loaders against plain decodes of the same bytes by the same
// libraries: every PNG colour type and bit depth with and without a
// transparency chunk and interlacing, the JPEG kinds the writer makes; the
// formats they come out in; cut and foreign files.
#include "loader_fixture.h"
#include <vector>

namespace {

// A linear congruential step. It advances the state in place and returns the top 24 bits, so the
// same seed always gives the same sequence.
uint32_t Noise(uint32_t &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Rows in PNG's own layout: packed samples, 16-bit ones big-endian. Palette
// indexes stay below the palette's size.
PngRecipe MakePng(int colorType, int bitDepth, bool trns, bool interlace, int width, int height)
{
    PngRecipe s;
    s.Width = width, s.Height = height, s.ColorType = colorType, s.BitDepth = bitDepth, s.Interlace = interlace;
    // Samples per pixel for each PNG colour type: grey (0) and palette index (3) have 1, grey with
    // alpha (4) has 2, RGB (2) has 3, RGBA (6) has 4.
    int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
    // At depth 8 the palette has 200 entries, fewer than 256, so the entry after the file's last
    // can be checked; other depths get all 2^depth entries.
    int entries = colorType == 3 ? (bitDepth == 8 ? 200 : 1 << bitDepth) : 0;
    for (int i = 0; i < entries; i++) s.Palette.push_back((uint32_t)(i * 0x010305 + 0x402010) & 0xFFFFFF);
    // The seed mixes colour type, depth and transparency, so each such combination gets its own
    // rows; interlacing does not change the seed.
    uint32_t state = (uint32_t)(colorType * 100 + bitDepth * 10 + trns);
    // Row bits are rounded up to whole bytes. 13 pixels of 3 samples at depth 16 is 624 bits, 78
    // bytes; 13 grey pixels at depth 1 is 13 bits, 2 bytes.
    size_t rowBytes = ((size_t)width * channels * bitDepth + 7) / 8;
    for (int y = 0; y < height; y++) {
        Bytes row(rowBytes, 0);
        if (colorType == 3) {
            for (int x = 0; x < width; x++) {
                // The index (x + 3y) modulo the entry count always stays inside the palette.
                uint32_t index = (x + y * 3) % entries;
                int bit = x * bitDepth;
                // Indexes are packed from the high bit down. At depth 2, x = 5 starts at bit 10,
                // so it goes into byte 1 shifted left by 8 − 2 − 2 = 4.
                row[bit / 8] |= (uint8_t)(index << (8 - bitDepth - bit % 8));
            }
        } else {
            for (uint8_t &b : row) b = (uint8_t)Noise(state);
        }
        s.Rows.push_back(row);
    }
    if (trns) {
        if (colorType == 3) {
            // The first five entries, at most, get alphas 0, 60, 120, 180 and 240.
            for (int i = 0; i < entries && i < 5; i++) s.Trns.push_back((uint8_t)(i * 60));
        } else if (colorType == 0) {
            // A grey tRNS value is one 16-bit big-endian sample.
            s.Trns = {0, 1};  // grey 1 is transparent
        } else {
            // An RGB tRNS value is three 16-bit big-endian samples: 1, 2 and 3.
            s.Trns = {0, 1, 0, 2, 0, 3};
        }
    }
    return s;
}

struct PngLoader : LoaderTest {};

TEST_F(PngLoader, EveryColourTypeAndDepthEqualsAPlainDecode)
{
    struct Kind {
        int colorType;
        std::vector<int> depths;
        bool trnsAllowed;
    } kinds[] = {{0, {1, 2, 4, 8, 16}, true}, {2, {8, 16}, true}, {3, {1, 2, 4, 8}, true},
                 {4, {8, 16}, false},         {6, {8, 16}, false}};
    const int width = 13, height = 7;  // odd sizes, so that every Adam7 pass is partial
    for (const Kind &k : kinds) {
        for (int depth : k.depths) {
            for (bool trns : {false, true}) {
                if (trns && !k.trnsAllowed) continue;
                for (bool interlace : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "colour type " << k.colorType << ", depth " << depth
                                                    << (trns ? ", tRNS" : "") << (interlace ? ", Adam7" : ""));
                    PngRecipe recipe = MakePng(k.colorType, depth, trns, interlace, width, height);
                    Bytes file = WritePng(recipe);
                    ASSERT_FALSE(file.empty());
                    PlainImage plain;
                    ASSERT_TRUE(PlainPngDecode(file, &plain));
                    Loaded img;
                    ASSERT_EQ(0, LoadWith(DecodePNGImage, file, &img.g));
                    EXPECT_EQ(width, img.g.Width);
                    EXPECT_EQ(height, img.g.Height);
                    // The pitch must equal the plain decode's row size, and the pixels must match
                    // it byte for byte.
                    EXPECT_EQ(plain.RowBytes, img.g.Pitch);
                    ASSERT_EQ(0, memcmp(img.g.Pixels, plain.Pixels.data(), plain.Pixels.size()));

                    bool grey = k.colorType == 0 || k.colorType == 4;
                    // Expected bytes per pixel: a palette without tRNS stays as 1-byte indexes;
                    // grey with tRNS, or grey with alpha, takes 2; plain grey takes 1; RGBA, or a
                    // palette or RGB with tRNS, takes 4; plain RGB takes 3.
                    int expectBytes = k.colorType == 3 && !trns   ? 1
                                      : grey && (trns || k.colorType == 4) ? 2
                                      : grey                       ? 1
                                      : k.colorType == 6 || trns   ? 4
                                                                   : 3;
                    EXPECT_EQ(expectBytes, img.g.Format.PixelByte);
                    // The pitch is width × bytes with no rounding, for example 13 × 3 = 39.
                    EXPECT_EQ(width * expectBytes, img.g.Pitch);
                    if (expectBytes == 1 && k.colorType == 3) {
                        // The file's entries, blue first, and nothing past them.
                        int entries = (int)recipe.Palette.size();
                        for (int i = 0; i < entries; i++) {
                            const PaletteColor &p = img.g.Format.Palette[i];
                            ASSERT_EQ(recipe.Palette[i], (uint32_t)(p.Red << 16 | p.Green << 8 | p.Blue)) << i;
                        }
                        // The entry right after the file's entries must be zero: entry 200 at
                        // depth 8, entry 2 at depth 1.
                        const PaletteColor &after = img.g.Format.Palette[entries];
                        EXPECT_EQ(0, after.Red | after.Green | after.Blue);
                    } else if (expectBytes == 1) {
                        // Entry 200 of the grey palette is grey 200.
                        EXPECT_EQ(200, img.g.Format.Palette[200].Green);  // the grey palette
                    } else if (expectBytes == 2) {
                        // The grey byte feeds every channel; the alpha byte is no channel.
                        const uint8_t *p = img.Row(2) + 3 * 2;
                        EXPECT_EQ(p[0] * 0x010101u, img.Rgb(3, 2));
                        EXPECT_EQ(0, img.Alpha(3, 2));
                        // The alpha byte sits under the none mask 0xFF00, not an alpha mask, which
                        // is why Alpha reads 0.
                        EXPECT_EQ(0xFF00u, img.g.Format.NM);
                    } else if (expectBytes == 4) {
                        EXPECT_EQ(0xFF000000u, img.g.Format.AM);
                    }
                }
            }
        }
    }
}

TEST_F(PngLoader, EightBitColoursComeOutBlueFirst)
{
    PngRecipe s = MakePng(2, 8, false, false, 3, 2);
    Loaded img;
    ASSERT_EQ(0, LoadWith(DecodePNGImage, WritePng(s), &img.g));
    // 3 pixels × 3 bytes gives a pitch of 9.
    EXPECT_EQ(9, img.g.Pitch);  // width 3: not rounded
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 3; x++) {
            const uint8_t *src = &s.Rows[y][x * 3];
            EXPECT_EQ((uint32_t)(src[0] << 16 | src[1] << 8 | src[2]), img.Rgb(x, y));
        }
    }
}

TEST_F(PngLoader, CutAndForeignFilesFail)
{
    Bytes file = WritePng(MakePng(6, 8, false, true, 40, 30));
    // The cut points are: nothing; inside the 8-byte signature; the signature alone; the signature
    // plus the 25-byte IHDR chunk (33); half the file; the file without its 12-byte IEND chunk;
    // and the file missing its last byte.
    for (size_t cut : {(size_t)0, (size_t)7, (size_t)8, (size_t)33, file.size() / 2, file.size() - 12, file.size() - 1}) {
        SCOPED_TRACE(cut);
        Loaded img;
        EXPECT_EQ(-1, LoadWith(DecodePNGImage, Cut(file, cut), &img.g));
        img.g.Pixels = nullptr;
    }
    Bytes damaged = file;
    damaged[20] ^= 0x55;  // inside the IHDR chunk: its check fails
    Loaded img;
    EXPECT_EQ(-1, LoadWith(DecodePNGImage, damaged, &img.g));
    img.g.Pixels = nullptr;
    // A BGRA file passed to the PNG decoder is refused.
    EXPECT_EQ(-1, LoadWith(DecodePNGImage, WriteBgra(0x08080808, 1, 1, Bytes(4, 1)), &img.g));
    img.g.Pixels = nullptr;
}

JpegRecipe MakeJpeg(int components, int width, int height)
{
    JpegRecipe s;
    s.Width = width, s.Height = height, s.Components = components;
    // The photo-like pixels come as red, green and blue triplets.
    Bytes rgb = PhotoLikePixels(width, height, 5);
    if (components == 3) {
        s.Pixels = rgb;
    } else {
        for (size_t i = 0; i < rgb.size(); i += 3) {
            // For other component counts, channel c takes sample c % 3: one component takes red,
            // and four take red, green, blue and red again.
            for (int c = 0; c < components; c++) s.Pixels.push_back(rgb[i + c % 3]);
        }
    }
    return s;
}

struct JpegLoader : LoaderTest {};

TEST_F(JpegLoader, KindsEqualAPlainDecodeBlueFirst)
{
    struct Case {
        const char *name;
        JpegRecipe recipe;
        int pixelByte;
    } cases[] = {
        {"baseline colour", MakeJpeg(3, 37, 21), 3},
        {"greyscale of width 5", MakeJpeg(1, 5, 9), 1},
        {"progressive", MakeJpeg(3, 40, 33), 3},
        {"restart markers", MakeJpeg(3, 64, 48), 3},
        {"progressive greyscale", MakeJpeg(1, 30, 17), 1},
    };
    // These cases are switched to progressive or restart-marker encoding after the array is built.
    cases[2].recipe.Progressive = true;
    cases[3].recipe.RestartRows = 1;
    cases[4].recipe.Progressive = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = WriteJpeg(c.recipe);
        ASSERT_FALSE(file.empty());
        PlainImage plain;
        ASSERT_TRUE(PlainJpegDecode(file, &plain));
        Loaded img;
        ASSERT_EQ(0, LoadWith(DecodeJPEGImage, file, &img.g));
        EXPECT_EQ(c.recipe.Width, img.g.Width);
        EXPECT_EQ(c.recipe.Height, img.g.Height);
        // The pitch is width × bytes with no rounding, for example 37 × 3 = 111 or 5 × 1 = 5.
        EXPECT_EQ(c.recipe.Width * c.pixelByte, img.g.Pitch);
        EXPECT_EQ(c.pixelByte, img.g.Format.PixelByte);
        ASSERT_EQ(0, memcmp(img.g.Pixels, plain.Pixels.data(), plain.Pixels.size()));
    }

    // Pure red comes out with red in the third byte.
    JpegRecipe red;
    red.Width = 8, red.Height = 8;
    for (int i = 0; i < 64; i++) red.Pixels.insert(red.Pixels.end(), {255, 0, 0});
    Loaded img;
    ASSERT_EQ(0, LoadWith(DecodeJPEGImage, WriteJpeg(red), &img.g));
    const uint8_t *p = (const uint8_t *)img.g.Pixels;
    // The margins of 8 allow for JPEG's loss. Blue is in the first byte and red in the third.
    EXPECT_LT(p[0], 8);
    EXPECT_GT(p[2], 247);
}

TEST_F(JpegLoader, CutFilesLoadEmptyAndForeignOnesFail)
{
    Bytes file = WriteJpeg(MakeJpeg(3, 48, 48));
    // A cut file is finished with an end-of-image marker, as a plain decode
    // from memory finishes it.
    for (size_t cut : {file.size() / 2, file.size() - 2}) {
        SCOPED_TRACE(cut);
        PlainImage plain;
        ASSERT_TRUE(PlainJpegDecode(Cut(file, cut), &plain));
        Loaded img;
        ASSERT_EQ(0, LoadWith(DecodeJPEGImage, Cut(file, cut), &img.g));
        EXPECT_EQ(0, memcmp(img.g.Pixels, plain.Pixels.data(), plain.Pixels.size()));
    }
    struct Case {
        const char *name;
        Bytes file;
    } cases[] = {
        {"empty stream", Bytes()},
        {"cut inside the header", Cut(file, 100)},
        {"a PNG", WritePng(MakePng(2, 8, false, false, 4, 4))},
        {"CMYK", WriteJpeg(MakeJpeg(4, 16, 16))},
    };
    // Each of these fails: an empty stream, a header cut at byte 100, a PNG, and a 4-component
    // (CMYK) JPEG.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded img;
        EXPECT_EQ(-1, LoadWith(DecodeJPEGImage, c.file, &img.g));
        img.g.Pixels = nullptr;
    }
}

}  // namespace
