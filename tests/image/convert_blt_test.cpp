// The conversion blit's rules on small images with known pixels: the worked
// values of each path, the options (mirror, keys, alpha, dither, palettes) and
// the refusals.
#include "convert_support.h"
#include "core/kernel_settings.h"
#include "memimg/memimg.h"

namespace {

enum Path { Fast, General, SkipKeyRoute };

// One pixel through the blit by the chosen path: the fast paths as the call
// finds them, the general path forced, or the general path reached as callers
// reach it, with skip-key on and a key no pixel has.
uint32_t ConvertOne(int srcFormat, int dstFormat, uint32_t value, Path path)
{
    ConvertSwitches keep;
    TestImage src(MakeTestFormat(srcFormat), 1, 1), dst(MakeTestFormat(dstFormat), 1, 1);
    src.Set(0, 0, value);
    ConvertOptions o;
    Kernels.Reference = path == General;
    if (path == SkipKeyRoute) {
        o.SkipKey = 1;
        o.Key = value ^ 0x5A5A5A5A;
    }
    EXPECT_EQ(0, ConvertAll(dst, src, o));
    return dst.Get(0, 0);
}

TEST(ConvertBlt, WorkedValuesByPath)
{
    struct Case {
        int src, dst;
        uint32_t value, fast, general;
    } cases[] = {
        {TfXRGB8888, TfRGB565, 0x00FF8040, 0xFC08, 0xFC08},
        // RGB565 white widened: the fast pairs leave the low bits and the top
        // byte 0, the general path widens to full range and sets the unused byte.
        {TfRGB565, TfXRGB8888, 0xFFFF, 0x00F8FCF8, 0xFFFFFFFF},
        {TfRGB565, TfRGB888, 0xFFFF, 0xF8FCF8, 0xFFFFFF},
        {TfRGB565, TfARGB8888, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF},  // no pair: general both ways
        {TfRGB565, TfRGB555, 0xFFFF, 0x7FFF, 0xFFFF},             // fast keeps the top bit clear
        {TfRGB555, TfRGB565, 0x7FFF, 0xFFFF, 0xFFFF},
        {TfRGB555, TfRGB565, 0x7FE0, 0xFFE0, 0xFFE0},
        // Green 17: the fast pair repeats the lowest bit (35), the general path
        // widens by scale (34).
        {TfRGB555, TfRGB565, 0x0220, 0x0460, 0x0440},
        {TfRGB888, TfRGB565, 0x123456, 0x11AA, 0x11AA},
        {TfRGB888, TfRGB555, 0x123456, 0x88CA, 0x88CA},
        {TfRGB888, TfXRGB8888, 0x123456, 0xFF123456, 0xFF123456},
        {TfRGB888, TfARGB8888, 0x123456, 0xFF123456, 0xFF123456},
        {TfARGB8888, TfXRGB8888, 0x00123456, 0xFF123456, 0xFF123456},
        {TfXRGB8888, TfARGB8888, 0x00123456, 0xFF123456, 0xFF123456},
        {TfARGB8888, TfARGB4444, 0x80FF8040, 0x8F84, 0x8F84},
        {TfRGB565, TfBGR565, 0xF800, 0x001F, 0x001F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst << " of 0x" << std::hex << c.value);
        EXPECT_EQ(c.fast, ConvertOne(c.src, c.dst, c.value, Fast));
        EXPECT_EQ(c.general, ConvertOne(c.src, c.dst, c.value, General));
        EXPECT_EQ(c.general, ConvertOne(c.src, c.dst, c.value, SkipKeyRoute));
    }
    // The third way RGB565 white becomes 32 bits: the value conversion only shifts.
    PixelFormat x8888 = MakeTestFormat(TfXRGB8888), r565 = MakeTestFormat(TfRGB565);
    EXPECT_EQ(0xFFF8FCF8u, ConvertPixelValue(&x8888, &r565, 0xFFFF));
}

TEST(ConvertBlt, EmptyAndInvertedRectanglesAreRefusedWithoutWriting)
{
    TestImage src(MakeTestFormat(TfXRGB8888), 4, 4), dst(MakeTestFormat(TfRGB565), 4, 4);
    src.FillRandom(1);
    dst.Fill(0xAB);
    // Corners far apart: the width and height are taken without wrapping, so
    // these are inverted or wider than any buffer, never small and positive.
    const IntRect rects[] = {{2, 0, 2, 4},           {0, 3, 4, 3},         {3, 0, 1, 4},
                             {0, 4, 4, 1},           {0, INT_MIN, 0, 0},   {0, INT_MIN, 1, 1},
                             {INT_MAX, 0, INT_MIN, 1}, {INT_MIN, 0, INT_MAX, 1}, {0, -2, 1, INT_MAX}};
    for (const IntRect &r : rects) EXPECT_EQ(-1, ConvertRect(dst, src, r));
    EXPECT_EQ(-1, BltConvertPixelFormat(dst.Bytes.data(), dst.Pitch, &dst.Format, src.Bytes.data(), src.Pitch,
                                        &src.Format, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0));
    for (uint8_t b : dst.Bytes) ASSERT_EQ(0xAB, b);
}

TEST(ConvertBlt, SameFormatCopiesMoveEveryByteOfTheRowAndNoMore)
{
    for (int width : {2, 3}) {
        SCOPED_TRACE(width);
        TestImage src(MakeTestFormat(TfRGB888), width, 2, 12), dst(MakeTestFormat(TfRGB888), width, 2, 12);
        src.FillRandom(7);
        dst.Fill(0xEE);
        ASSERT_EQ(0, ConvertAll(dst, src));
        for (int y = 0; y < 2; y++) {
            EXPECT_EQ(0, memcmp(src.At(0, y), dst.At(0, y), width * 3));
            for (int i = width * 3; i < 12; i++) EXPECT_EQ(0xEE, dst.Bytes[y * 12 + i]);
        }
    }
}

TEST(ConvertBlt, MirrorWritesEachRowRightToLeftOnEveryPath)
{
    struct Case {
        int src, dst;
        ConvertOptions o;
    } cases[] = {
        {TfXRGB8888, TfXRGB8888, {}},  // same-format copy
        {TfPal8, TfPal8, {}},          // 8-bit indices
        {TfRGB565, TfARGB8888, {}},    // general path
        {TfXRGB8888, TfARGB8888, {}},  // key with equal layouts
    };
    cases[3].o.KeyToAlpha = 1;
    cases[3].o.Key = 0x00FF00FF;
    for (Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        TestImage src(MakeTestFormat(c.src), 4, 2), plain(MakeTestFormat(c.dst), 4, 2), mirrored(MakeTestFormat(c.dst), 4, 2);
        src.FillRandom(3);
        ASSERT_GE(ConvertAll(plain, src, c.o), 0);
        c.o.Mirror = 1;
        ASSERT_GE(ConvertAll(mirrored, src, c.o), 0);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 4; x++) EXPECT_EQ(plain.Get(x, y), mirrored.Get(3 - x, y));
    }
}

TEST(ConvertBlt, SkipKeyLeavesKeyedPixelsAndIsIgnoredWhenMirroring)
{
    struct Case {
        int src, dst;
        uint32_t key;
    } cases[] = {
        {TfXRGB8888, TfXRGB8888, 0x00FF00FF},  // same-format copy
        {TfRGB565, TfRGB565, 0xF81F},
        {TfRGB888, TfRGB888, 0xFF00FF},
        {TfRGB565, TfARGB8888, 0xF81F},        // general path
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        TestImage src(MakeTestFormat(c.src), 4, 1), dst(MakeTestFormat(c.dst), 4, 1), ref(MakeTestFormat(c.dst), 4, 1);
        src.Set(0, 0, 0x01020304 & ((1ull << (8 * src.Format.PixelByte)) - 1));
        src.Set(1, 0, c.key);
        src.Set(2, 0, 0x0A0B0C & ((1ull << (8 * src.Format.PixelByte)) - 1));
        src.Set(3, 0, c.key);
        ASSERT_EQ(0, ConvertAll(ref, src));
        ConvertOptions o;
        o.SkipKey = 1;
        o.Key = c.key;
        dst.Fill(0x77);
        ASSERT_EQ(0, ConvertAll(dst, src, o));
        uint32_t untouched = 0x77777777u & (uint32_t)((1ull << (8 * dst.Format.PixelByte)) - 1);
        EXPECT_EQ(ref.Get(0, 0), dst.Get(0, 0));
        EXPECT_EQ(untouched, dst.Get(1, 0));
        EXPECT_EQ(ref.Get(2, 0), dst.Get(2, 0));
        EXPECT_EQ(untouched, dst.Get(3, 0));
        o.Mirror = 1;  // skip-key is off when mirroring: every pixel arrives
        ASSERT_EQ(0, ConvertAll(dst, src, o));
        for (int x = 0; x < 4; x++) EXPECT_EQ(ref.Get(x, 0), dst.Get(3 - x, 0));
    }
}

TEST(ConvertBlt, EightBitCopyReturnsTheHighestIndex)
{
    TestImage src(MakeTestFormat(TfPal8), 3, 1), dst(MakeTestFormat(TfPal8), 3, 1);
    src.Set(0, 0, 3);
    src.Set(1, 0, 9);
    src.Set(2, 0, 4);
    EXPECT_EQ(9, ConvertAll(dst, src));
    EXPECT_EQ(0, memcmp(src.Bytes.data(), dst.Bytes.data(), 3));
    // A non-8-bit source cannot come this way; into 8 bits it is matched instead.
    TestImage big(MakeTestFormat(TfXRGB8888), 3, 1);
    EXPECT_EQ(0, ConvertAll(dst, big));
}

TEST(ConvertBlt, KeyToAlphaMakesTheKeyTransparentAndTheRestOpaque)
{
    struct Case {
        int src, dst;
        uint32_t keyed, other;         // source pixels
        uint32_t keyedOut, otherOut;   // what they become
    } cases[] = {
        // Equal layouts: the colour is kept, the alpha cleared or set.
        {TfXRGB8888, TfARGB8888, 0x00FF00FF, 0x00123456, 0x00FF00FF, 0xFF123456},
        {TfXRGB8888, TfARGB8888, 0x12FF00FF, 0x34123456, 0x00FF00FF, 0xFF123456},
        // An X1R5G5B5 pixel keys by its colour whatever its unused bit holds.
        {TfRGB555, TfARGB1555, 0x7C1F, 0x1234, 0x7C1F, 0x9234},
        {TfRGB555, TfARGB1555, 0xFC1F, 0x1234, 0x7C1F, 0x9234},
        // The destination's unused bits: set in 2-byte pixels, clear in 3-byte
        // ones, whatever the source held there.
        {TfX4R4G4B4, TfA1R4G4B4, 0x0F0F, 0x0123, 0xEF0F, 0xF123},
        {TfX4R4G4B4, TfA1R4G4B4, 0xFF0F, 0xE123, 0xEF0F, 0xF123},
        {TfX2R6G8B8, TfA1R6G8B8, 0x3F00FF, 0x001234, 0x3F00FF, 0x401234},
        {TfX2R6G8B8, TfA1R6G8B8, 0xFF00FF, 0xC01234, 0x3F00FF, 0x401234},
        // Exact pairs.
        {TfRGB888, TfARGB8888, 0xFF00FF, 0x123456, 0x00FF00FF, 0xFF123456},
        {TfRGB888, TfARGB1555, 0xFF00FF, 0x123456, 0x7C1F, 0x88CA},
        {TfRGB888, TfARGB1555, 0xF807F8, 0x123456, 0x7C1F, 0x88CA},  // equal once cut to 5-5-5
        {TfRGB565, TfARGB1555, 0xF81F, 0x1234, 0x7C1F, 0x8914},
        // General path, widening: compared after conversion.
        {TfRGB565, TfARGB8888, 0xF81F, 0x0000, 0x00FF00FF, 0xFF000000},
        {TfRGB565, TfARGB4444, 0xF81F, 0x0000, 0x0F0F, 0xF000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst << " of 0x" << std::hex << c.keyed);
        for (int force = 0; force < 2; force++) {
            ConvertSwitches keep;
            Kernels.Reference = force;
            TestImage src(MakeTestFormat(c.src), 2, 1), dst(MakeTestFormat(c.dst), 2, 1);
            src.Set(0, 0, c.keyed);
            src.Set(1, 0, c.other);
            ConvertOptions o;
            o.KeyToAlpha = 1;
            o.Key = 0x00FF00FF;
            ASSERT_EQ(0, ConvertAll(dst, src, o));
            EXPECT_EQ(c.keyedOut, dst.Get(0, 0));
            EXPECT_EQ(c.otherOut, dst.Get(1, 0));
        }
    }
}

TEST(ConvertBlt, KeyToAlphaFromPalettesComparesTheWholeEntry)
{
    TestImage src(MakeTestFormat(TfPal8), 3, 1);
    src.Format.Palette[1] = {0xFF, 0x00, 0xFF, 0};     // magenta, alpha byte 0
    src.Format.Palette[2] = {0xFF, 0x00, 0xFF, 0x10};  // magenta with an alpha byte
    src.Format.Palette[3] = {0x56, 0x34, 0x12, 0};
    for (int x = 0; x < 3; x++) src.Set(x, 0, x + 1);
    ConvertOptions o;
    o.KeyToAlpha = 1;
    o.Key = 0x00FF00FF;
    TestImage a8888(MakeTestFormat(TfARGB8888), 3, 1), a1555(MakeTestFormat(TfARGB1555), 3, 1);
    ASSERT_EQ(0, ConvertAll(a8888, src, o));
    EXPECT_EQ(0x00FF00FFu, a8888.Get(0, 0));
    EXPECT_EQ(0xFFFF00FFu, a8888.Get(1, 0));
    EXPECT_EQ(0xFF123456u, a8888.Get(2, 0));
    ASSERT_EQ(0, ConvertAll(a1555, src, o));
    EXPECT_EQ(0x7C1Fu, a1555.Get(0, 0));
    EXPECT_EQ(0xFC1Fu, a1555.Get(1, 0));
    EXPECT_EQ(0x88CAu, a1555.Get(2, 0));
}

TEST(ConvertBlt, OrderedDitherAddsAUnitWhereTheThresholdIsBelowTheDroppedBits)
{
    // XRGB8888 to RGB565: red 0x0C drops 4 of 7. Column 0's threshold 0 is
    // below 4 (two units), column 1's threshold (8 × 8) >> 4 = 4 is not (one).
    TestImage src(MakeTestFormat(TfXRGB8888), 4, 4), dst(MakeTestFormat(TfRGB565), 4, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) src.Set(x, y, 0x000C0000);
    src.Set(2, 0, 0x00FF0000);  // at its maximum
    ConvertOptions o;
    o.Dither = ConvertDitherOrdered;
    ASSERT_EQ(0, ConvertAll(dst, src, o));
    EXPECT_EQ(2u << 11, dst.Get(0, 0));
    EXPECT_EQ(1u << 11, dst.Get(1, 0));
    EXPECT_EQ(0xF800u, dst.Get(2, 0));
    // Every cell against the Bayer matrix: threshold M × 8 >> 4 below 4.
    const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            if (x == 2 && y == 0) continue;
            uint32_t units = (bayer[y * 4 + x] * 8 >> 4) < 4 ? 2 : 1;
            EXPECT_EQ(units << 11, dst.Get(x, y)) << x << "," << y;
        }
}

TEST(ConvertBlt, AccumulatedDitherCarriesDroppedBitsAcrossPixelsAndRows)
{
    TestImage src(MakeTestFormat(TfXRGB8888), 3, 2), dst(MakeTestFormat(TfRGB565), 3, 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) src.Set(x, y, 0x000C0C0C);  // red, blue drop 4; green drops 0
    ConvertOptions o;
    o.Dither = ConvertDitherAccumulated;
    ASSERT_EQ(0, ConvertAll(dst, src, o));
    // The accumulator goes 4, 8 (> 7: a unit, back to 0), 4, 8, ... row after row.
    const uint32_t extra[6] = {0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 6; i++) {
        uint32_t units = 1 + extra[i];
        EXPECT_EQ(units << 11 | 3u << 5 | units, dst.Get(i % 3, i / 3)) << i;
    }
}

TEST(ConvertBlt, WidenedChannelsAreNotDithered)
{
    ConvertSwitches keep;
    TestImage src(MakeTestFormat(TfRGB565), 5, 3), plain(MakeTestFormat(TfXRGB8888), 5, 3),
        dithered(MakeTestFormat(TfXRGB8888), 5, 3);
    src.FillRandom(11);
    ASSERT_EQ(0, ConvertAll(plain, src));
    for (int mode : {ConvertDitherOrdered, ConvertDitherAccumulated}) {
        ConvertOptions o;
        o.Dither = mode;
        ASSERT_EQ(0, ConvertAll(dithered, src, o));
        // Dithering sends the call down the general path, which widens by scale.
        Kernels.Reference = 1;
        ASSERT_EQ(0, ConvertAll(plain, src));
        Kernels.Reference = 0;
        EXPECT_EQ(plain.Bytes, dithered.Bytes);
    }
}

TEST(ConvertBlt, AlphaComesFromTheSourceTheAlphaImageOrRed)
{
    TestImage src(MakeTestFormat(TfXRGB8888), 2, 1);
    src.Set(0, 0, 0x00804020);
    src.Set(1, 0, 0x00FF0010);
    TestImage gray(MakeTestFormat(TfPal8), 2, 1), alpha32(MakeTestFormat(TfXRGB8888), 2, 1);
    MakeGray8PixelFormat(&gray.Format);
    gray.Set(0, 0, 0x33);
    gray.Set(1, 0, 0xCC);
    alpha32.Set(0, 0, 0x00F01234);
    alpha32.Set(1, 0, 0x000F5678);

    struct Case {
        const char *name;
        int dstFormat;
        TestImage *alphaImage;
        int fromRed, zero;
        uint32_t out0, out1;
    } cases[] = {
        {"no alpha in the source: full", TfARGB8888, nullptr, 0, 0, 0xFF804020, 0xFFFF0010},
        {"8-bit alpha image through its palette", TfARGB8888, &gray, 0, 0, 0x33804020, 0xCCFF0010},
        {"32-bit alpha image's red", TfARGB8888, &alpha32, 0, 0, 0xF0804020, 0x0FFF0010},
        {"alpha image's red narrowed", TfARGB4444, &alpha32, 0, 0, 0xF842, 0x0F01},
        {"alpha from red", TfARGB8888, nullptr, 1, 0, 0x80804020, 0xFFFF0010},
        {"alpha from red, colours zeroed", TfARGB8888, nullptr, 1, 1, 0x80000000, 0xFF000000},
        {"colours zeroed, full alpha", TfARGB8888, nullptr, 0, 1, 0xFF000000, 0xFF000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int force = 0; force < 2; force++) {
            ConvertSwitches keep;
            Kernels.Reference = force;
            TestImage dst(MakeTestFormat(c.dstFormat), 2, 1);
            ConvertOptions o;
            o.AlphaImage = c.alphaImage;
            o.AlphaFromRed = c.fromRed;
            o.ZeroColor = c.zero;
            ASSERT_EQ(0, ConvertAll(dst, src, o));
            EXPECT_EQ(c.out0, dst.Get(0, 0));
            EXPECT_EQ(c.out1, dst.Get(1, 0));
        }
    }
    // A source with its own alpha keeps it, alpha image or not.
    TestImage argb(MakeTestFormat(TfARGB8888), 1, 1), dst(MakeTestFormat(TfARGB8888), 1, 1);
    argb.Set(0, 0, 0x40112233);
    ConvertOptions o;
    o.AlphaImage = &alpha32;
    ASSERT_EQ(0, ConvertAll(dst, argb, o));
    EXPECT_EQ(0x40112233u, dst.Get(0, 0));
}

TEST(ConvertBlt, BlendAndDepthImagesStoreTheRedChannelScaledToTheirWidth)
{
    // Zero-colour with alpha-from-red, as blend graphs and Z images are stored.
    TestImage src(MakeTestFormat(TfXRGB8888), 3, 1), pal(MakeTestFormat(TfPal8), 3, 1);
    const uint32_t reds[3] = {0x00, 0x80, 0xFF};
    for (int x = 0; x < 3; x++) {
        src.Set(x, 0, reds[x] << 16 | 0x00ABCD);
        pal.Format.Palette[x] = {0x11, 0x22, (uint8_t)reds[x], 0};
        pal.Set(x, 0, x);
    }
    ConvertOptions o;
    o.ZeroColor = 1;
    o.AlphaFromRed = 1;
    for (int force = 0; force < 2; force++) {
        ConvertSwitches keep;
        Kernels.Reference = force;
        TestImage mono(*GetStandardPixelFormat(MemImgMono8, 0, 0), 3, 1);
        TestImage depth(*GetStandardPixelFormat(MemImgDepth16, 0, 0), 3, 1);
        ASSERT_EQ(0, ConvertAll(mono, src, o));
        for (int x = 0; x < 3; x++) EXPECT_EQ(reds[x], mono.Get(x, 0));
        mono.Fill(0);
        ASSERT_EQ(0, ConvertAll(mono, pal, o));
        for (int x = 0; x < 3; x++) EXPECT_EQ(reds[x], mono.Get(x, 0));
        ASSERT_EQ(0, ConvertAll(depth, src, o));
        for (int x = 0; x < 3; x++) EXPECT_EQ(reds[x] * 257, depth.Get(x, 0));
    }
}

TEST(ConvertBlt, EightBitDestinationsTakeTheNearestPaletteEntryOfTheUnscaledChannels)
{
    PixelFormat pal = MakeTestFormat(TfPal8);
    for (int i = 0; i < 256; i++) pal.Palette[i] = {200, 200, 200, 0};
    pal.Palette[4] = {255, 255, 255, 0};
    pal.Palette[7] = {31, 63, 31, 0};   // RGB565 white as it stands
    pal.Palette[9] = {31, 63, 31, 0};   // equally near: the first one wins
    pal.Palette[12] = {0x56, 0x34, 0x12, 0};
    TestImage dst(pal, 3, 1);
    TestImage src565(MakeTestFormat(TfRGB565), 3, 1);
    src565.Set(0, 0, 0xFFFF);
    src565.Set(1, 0, 0x0000);
    src565.Set(2, 0, 0xFFFF);
    ASSERT_EQ(0, ConvertAll(dst, src565));
    EXPECT_EQ(7u, dst.Get(0, 0));
    EXPECT_EQ(7u, dst.Get(1, 0));  // black: nearer (31, 63, 31) than the greys
    EXPECT_EQ(7u, dst.Get(2, 0));
    TestImage src32(MakeTestFormat(TfXRGB8888), 3, 1);
    src32.Set(0, 0, 0xFFFFFFFF);
    src32.Set(1, 0, 0x00123456);
    src32.Set(2, 0, 0x00C8C8C8);
    ASSERT_EQ(0, ConvertAll(dst, src32));
    EXPECT_EQ(4u, dst.Get(0, 0));
    EXPECT_EQ(12u, dst.Get(1, 0));
    EXPECT_EQ(0u, dst.Get(2, 0));
    for (uint32_t x = 0; x < 3; x++) EXPECT_EQ(dst.Get(x, 0), EncodePixel(&pal, src32.Get(x, 0) >> 16 & 0xFF,
                                                                         src32.Get(x, 0) >> 8 & 0xFF,
                                                                         src32.Get(x, 0) & 0xFF, 0));

    // Channels of 31 and 32 bits, as masks from a file may give: each channel
    // is passed as it stands (the 32-bit one as an int) and nothing overflows.
    PixelFormat wide;
    MakePixelFormatFromMasks(&wide, 32, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    PixelFormat wide31;
    MakePixelFormatFromMasks(&wide31, 32, 0x7FFFFFFF, 0xFFFFFFFE, 0x7FFFFFFF, 0);
    for (const PixelFormat &f : {wide, wide31}) {
        TestImage src(f, 3, 1);
        src.Set(0, 0, 0xFFFFFFFF);
        src.Set(1, 0, 0x80000000);
        src.Set(2, 0, 0x7FFFFFFF);
        ASSERT_EQ(0, ConvertAll(dst, src));
        for (int x = 0; x < 3; x++) {
            uint32_t v = src.Get(x, 0);
            EXPECT_EQ(dst.Get(x, 0), EncodePixel(&pal, (int)((v & f.RM) >> f.RL), (int)((v & f.GM) >> f.GL),
                                                 (int)((v & f.BM) >> f.BL), 0));
        }
    }
}

TEST(ConvertBlt, PaletteRemapMapsEachIndexToTheNearestDestinationEntry)
{
    TestImage src(MakeTestFormat(TfPal8), 4, 2), dst(MakeTestFormat(TfPal8), 4, 2);
    for (int i = 0; i < 256; i++) {
        src.Format.Palette[i] = {(uint8_t)i, (uint8_t)i, (uint8_t)i, 0};
        dst.Format.Palette[i] = {(uint8_t)(255 - i), (uint8_t)(255 - i), (uint8_t)(255 - i), 0};
    }
    dst.Format.Palette[250] = dst.Format.Palette[5];  // 5 and 250 alike: 5 is found first
    for (int i = 0; i < 8; i++) src.Bytes[i] = (uint8_t)(i * 37);
    ConvertOptions o;
    o.Remap = 1;
    o.Mirror = 1;  // not applied by the remap
    ASSERT_EQ(0, ConvertAll(dst, src, o));
    for (int i = 0; i < 8; i++) {
        uint8_t want = (uint8_t)(255 - i * 37);
        EXPECT_EQ(want, dst.Bytes[i]) << i;
    }
    src.Bytes[0] = 250;
    ASSERT_EQ(0, ConvertAll(dst, src, o));
    EXPECT_EQ(5, dst.Bytes[0]);
    // Equal palettes need no remap: a plain copy that reports its highest index.
    dst.Format = src.Format;
    o.Mirror = 0;
    EXPECT_EQ(250, ConvertAll(dst, src, o));
}

TEST(ConvertBlt, AMissingChannelConvertsWithoutDividingByZero)
{
    for (int force = 0; force < 2; force++) {
        ConvertSwitches keep;
        Kernels.Reference = force;
        TestImage src(MakeTestFormat(TfNoGreen32), 2, 1), dst(MakeTestFormat(TfXRGB8888), 2, 1);
        src.Set(0, 0, 0xFFFFFFFF);
        src.Set(1, 0, 0x00123456);
        ASSERT_EQ(0, ConvertAll(dst, src));
        EXPECT_EQ(0xFFFF00FFu, dst.Get(0, 0));
        EXPECT_EQ(0xFF120056u, dst.Get(1, 0));
        TestImage gray(MakeTestFormat(TfA8Gray16), 1, 1), out(MakeTestFormat(TfARGB8888), 1, 1);
        gray.Set(0, 0, 0x80FF);
        ASSERT_EQ(0, ConvertAll(out, gray));
        EXPECT_EQ(0x80FF0000u, out.Get(0, 0));
    }
}

TEST(ConvertBlt, OrAlphaBitsSetsTheUnusedBitsInsideTheRectangleOnly)
{
    TestImage x8888(MakeTestFormat(TfXRGB8888), 4, 3), r555(MakeTestFormat(TfRGB555), 4, 3, 10);
    TestImage a8888(MakeTestFormat(TfARGB8888), 4, 3);
    x8888.Fill(0);
    r555.Fill(0);
    a8888.Fill(0);
    IntRect r = {3, 2, 1, 0};  // reversed corners are put in order in place
    EXPECT_EQ(0, OrAlphaBitsInRect(&r, x8888.Bytes.data(), x8888.Pitch, &x8888.Format, 0xFF));
    EXPECT_EQ(1, r.left);
    EXPECT_EQ(3, r.right);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(2, r.bottom);
    EXPECT_EQ(0, OrAlphaBitsInRect(&r, r555.Bytes.data(), r555.Pitch, &r555.Format, 0xFF));
    EXPECT_EQ(0, OrAlphaBitsInRect(&r, a8888.Bytes.data(), a8888.Pitch, &a8888.Format, 0xFF));
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) {
            int inside = x >= 1 && x < 3 && y < 2;
            EXPECT_EQ(inside ? 0xFF000000u : 0u, x8888.Get(x, y));
            EXPECT_EQ(inside ? 0x8000u : 0u, r555.Get(x, y));
            EXPECT_EQ(0u, a8888.Get(x, y));
        }
    IntRect empty = {2, 1, 2, 3};
    EXPECT_EQ(0, OrAlphaBitsInRect(&empty, x8888.Bytes.data(), x8888.Pitch, &x8888.Format, 0xFF));
    EXPECT_EQ(0u, x8888.Get(2, 2));
}

}  // namespace
