// The conversion blit's fast paths against its general path and their own
// rules, the SSE2 and MMX forms against their scalar twins, the general path's
// specialised forms against its plain rules on seeded random cases, in-place
// conversions, and every path kept inside both images.
#include "convert_support.h"
#include "core/kernel_settings.h"

namespace {

// A random image of odd size and padding, with some pixels set to the key.
TestImage RandomImage(int format, int width, int height, uint32_t seed, uint32_t keyPixel, int padding = 3)
{
    TestImage img(MakeTestFormat(format), width, height, width * MakeTestFormat(format).PixelByte + padding);
    img.FillRandom(seed);
    for (int y = 0; y < height; y++)
        for (int x = (int)((seed + y) % 3); x < width; x += 3) img.Set(x, y, keyPixel);
    return img;
}

// The key colour as a raw pixel of the format (for pixels that must match it).
uint32_t KeyPixel(int format)
{
    switch (format) {
    case TfPal8: return 0;  // palette entry 0 is set to the key colour
    case TfRGB565: return 0xF81F;
    case TfRGB555: case TfARGB1555: return 0x7C1F;
    default: return 0x00FF00FF;
    }
}

enum Relation {
    SameAsGeneral,
    Fast565To888,    // low bits zero
    Fast565To8888,   // low bits zero, top byte 0
    Fast565To555,    // green cut, top bit clear
    Fast555To565,    // green's lowest bit repeated
};

struct PairCase {
    int Src, Dst, Keyed;
    Relation How;
};

const PairCase PairCases[] = {
    {TfPal8, TfRGB565, 0, SameAsGeneral},
    {TfPal8, TfRGB555, 0, SameAsGeneral},
    {TfPal8, TfXRGB8888, 0, SameAsGeneral},
    {TfPal8, TfARGB1555, 1, SameAsGeneral},
    {TfPal8, TfARGB8888, 1, SameAsGeneral},
    {TfRGB888, TfRGB565, 0, SameAsGeneral},
    {TfRGB888, TfRGB555, 0, SameAsGeneral},
    {TfRGB888, TfXRGB8888, 0, SameAsGeneral},
    {TfRGB888, TfARGB8888, 0, SameAsGeneral},
    {TfRGB888, TfARGB1555, 1, SameAsGeneral},
    {TfRGB888, TfARGB8888, 1, SameAsGeneral},
    {TfXRGB8888, TfRGB565, 0, SameAsGeneral},
    {TfRGB565, TfARGB1555, 1, SameAsGeneral},
    {TfRGB565, TfRGB888, 0, Fast565To888},
    {TfRGB565, TfXRGB8888, 0, Fast565To8888},
    {TfRGB565, TfRGB555, 0, Fast565To555},
    {TfRGB555, TfRGB565, 0, Fast555To565},
    // The key with equal layouts.
    {TfXRGB8888, TfARGB8888, 1, SameAsGeneral},
    {TfRGB555, TfARGB1555, 1, SameAsGeneral},
};

// The widening the general path does: the widest source value to the widest
// destination value.
uint32_t Scale(uint32_t x, int from, int to)
{
    return (x << (to - from)) + x * ((1u << (to - from)) - 1) / ((1u << from) - 1);
}

uint32_t FastRule(Relation how, uint32_t v)
{
    switch (how) {
    case Fast565To888:
    case Fast565To8888: return (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x1F) << 3;
    case Fast565To555: return (v & 0xFFC0) >> 1 | (v & 0x1F);
    case Fast555To565: return (v & 0x7FE0) << 1 | (v & 0x3F);
    default: return 0;
    }
}

uint32_t GeneralRule(Relation how, uint32_t v)
{
    switch (how) {
    case Fast565To888:
        return Scale(v >> 11, 5, 8) << 16 | Scale(v >> 5 & 63, 6, 8) << 8 | Scale(v & 31, 5, 8);
    case Fast565To8888: return 0xFF000000 | GeneralRule(Fast565To888, v);
    case Fast565To555: return 0x8000 | (v >> 11) << 10 | (v >> 6 & 31) << 5 | (v & 31);
    case Fast555To565: return (v >> 10 & 31) << 11 | Scale(v >> 5 & 31, 5, 6) << 5 | (v & 31);
    default: return 0;
    }
}

TEST(ConvertPaths, FastPairsAgreeWithTheGeneralPathOrFollowTheirOwnRule)
{
    for (const PairCase &c : PairCases) {
        SCOPED_TRACE(testing::Message() << c.Src << " -> " << c.Dst << (c.Keyed ? " keyed" : ""));
        ConvertSwitches keep;
        TestImage src = RandomImage(c.Src, 13, 5, 17 + c.Src * 31 + c.Dst, KeyPixel(c.Src));
        if (c.Src == TfPal8) src.Format.Palette[0] = {0xFF, 0x00, 0xFF, 0};
        TestImage fast(MakeTestFormat(c.Dst), 13, 5, 13 * MakeTestFormat(c.Dst).PixelByte + 1);
        TestImage general = fast;
        ConvertOptions o;
        o.KeyToAlpha = c.Keyed;
        o.Key = 0x00FF00FF;
        Kernels.Reference = 0;
        ASSERT_EQ(0, ConvertAll(fast, src, o));
        Kernels.Reference = 1;
        ASSERT_EQ(0, ConvertAll(general, src, o));
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 13; x++) {
                if (c.How == SameAsGeneral) {
                    ASSERT_EQ(general.Get(x, y), fast.Get(x, y)) << x << "," << y;
                } else {
                    ASSERT_EQ(FastRule(c.How, src.Get(x, y)), fast.Get(x, y)) << x << "," << y;
                    ASSERT_EQ(GeneralRule(c.How, src.Get(x, y)), general.Get(x, y)) << x << "," << y;
                }
            }
    }
}

// Conversions whose block forms (SSE2, MMX, words of two pixels, four
// indices at a time) are worth comparing with the pixel-by-pixel forms.
struct FormCase {
    int Src, Dst, Keyed;
};
const FormCase FormCases[] = {
    {TfPal8, TfRGB565, 0}, {TfPal8, TfXRGB8888, 0}, {TfRGB888, TfXRGB8888, 0}, {TfXRGB8888, TfRGB565, 0},
    {TfRGB565, TfXRGB8888, 0}, {TfRGB565, TfRGB555, 0}, {TfRGB555, TfRGB565, 0},
    {TfARGB8888, TfXRGB8888, 0}, {TfXRGB8888, TfARGB8888, 0}, {TfARGB1555, TfRGB555, 0},
    {TfRGB555, TfARGB1555, 0}, {TfRGB888, TfRGB888, 0},
};

TEST(ConvertPaths, SimdAndMmxFormsGiveTheirScalarTwinsPixels)
{
    for (const FormCase &c : FormCases) {
        SCOPED_TRACE(testing::Message() << c.Src << " -> " << c.Dst);
        for (int width : {1, 3, 4, 7, 8, 9, 15, 16, 17, 33, 40, 47, 64, 100}) {
            TestImage src = RandomImage(c.Src, width, 3, 5 + width, KeyPixel(c.Src), 1);
            std::vector<uint8_t> first;
            for (int simd = 0; simd <= WidestSimdLevel(); simd++)
                for (int mmx = 0; mmx < 2; mmx++) {
                    ConvertSwitches keep;
                    Kernels.SimdLevel = simd;
                    Kernels.Mmx = mmx;
                    TestImage dst(MakeTestFormat(c.Dst), width, 3, width * MakeTestFormat(c.Dst).PixelByte + 2);
                    dst.Fill(0x5C);
                    ASSERT_EQ(0, ConvertAll(dst, src));
                    if (first.empty()) first = dst.Bytes;
                    else ASSERT_EQ(first, dst.Bytes) << "width " << width << " simd " << simd << " mmx " << mmx;
                }
        }
    }
}

// Seeded random formats and options that reach the general path: its
// specialised forms must give the plain rules' pixels.
TEST(ConvertPaths, GeneralFormsGiveThePlainRulesPixels)
{
    const int formats[] = {TfPal8, TfRGB565, TfRGB555, TfARGB1555, TfRGB888, TfXRGB8888, TfARGB8888,
                           TfARGB4444, TfBGR565, TfXBGR8888, TfABGR8888, TfNoGreen32, TfA8Gray16};
    const int count = sizeof formats / sizeof formats[0];
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int reached = 0;
    for (int i = 0; i < 4000; i++) {
        int s = formats[next(count)], d = formats[next(count)];
        ConvertOptions o;
        o.Mirror = next(4) == 0;
        o.KeyToAlpha = next(3) == 0;
        o.Key = next(2) ? 0x00FF00FF : next(0x1000000);
        o.Dither = next(3) == 0 ? (int)next(3) : 0;
        o.ZeroColor = next(6) == 0;
        o.AlphaFromRed = next(6) == 0;
        o.SkipKey = next(5) == 0;
        // The fast pairs that by their rules differ from the general path,
        // and the palette pairs that compare the whole entry, are left out.
        if (s == TfRGB565 && (d == TfRGB888 || d == TfXRGB8888 || d == TfRGB555)) continue;
        if (s == TfRGB555 && d == TfRGB565) continue;
        if (s == TfPal8 && o.KeyToAlpha) continue;
        int w = 1 + (int)next(11), h = 1 + (int)next(4);
        TestImage src = RandomImage(s, w + 2, h + 1, seed, KeyPixel(s), (int)next(5));
        TestImage alpha = RandomImage(formats[next(count)], w + 2, h + 1, seed ^ 77, 0, 1);
        if (next(4) == 0) o.AlphaImage = &alpha;
        TestImage a(MakeTestFormat(d), w + 1, h + 2, (w + 1) * MakeTestFormat(d).PixelByte + (int)next(4));
        a.FillRandom(seed ^ 5);
        TestImage b = a;
        IntRect r = {1, 1, 1 + w, 1 + h};
        ConvertSwitches keep;
        Kernels.Reference = 0;
        int ra = ConvertRect(a, src, r, 1, 0, o);
        Kernels.Reference = 1;
        int rb = ConvertRect(b, src, r, 1, 0, o);
        ASSERT_EQ(ra, rb) << "case " << i;
        ASSERT_EQ(a.Bytes, b.Bytes) << "case " << i << ": " << s << " -> " << d;
        reached++;
    }
    EXPECT_GT(reached, 2000);
}

// Formats whose channel masks share bits (masks from files may) take the
// plain rules on every path: the fast forms assume disjoint channels.
TEST(ConvertPaths, FormatsWithOverlappingMasksGiveThePlainRulesPixels)
{
    auto masks = [](int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        PixelFormat f;
        memset(&f, 0, sizeof f);
        MakePixelFormatFromMasks(&f, depth, r, g, b, a);
        return f;
    };
    struct Case {
        PixelFormat Src, Dst;
        int Keyed;
        uint32_t First;  // black with alpha 255 as the destination encodes it, in the colour bits
    } cases[] = {
        // The key with equal layouts, the alpha bits inside red or green.
        {masks(24, 0x3F0000, 0xFF00, 0xFF, 0), masks(24, 0x3F0000, 0xFF00, 0xFF, 0x2D0000), 1, 0x010000},
        {masks(16, 0x0F00, 0x00F0, 0x000F, 0), masks(16, 0x0F00, 0x00F0, 0x000F, 0x0180), 1, 0x0080},
        // RGB888 into 8-8-8 colours whose alpha takes blue's bits.
        {MakeTestFormat(TfRGB888), masks(32, 0xFF0000, 0xFF00, 0xFF, 0x0F00000F), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Dst.RM << " " << c.Dst.AM);
        TestImage src(c.Src, 9, 2);
        src.FillRandom(41);
        src.Set(0, 0, c.First);
        TestImage fast(c.Dst, 9, 2), general(c.Dst, 9, 2);
        ConvertOptions o;
        o.KeyToAlpha = c.Keyed;
        o.Key = 0;
        ConvertSwitches keep;
        Kernels.Reference = 0;
        ASSERT_EQ(0, ConvertAll(fast, src, o));
        Kernels.Reference = 1;
        ASSERT_EQ(0, ConvertAll(general, src, o));
        EXPECT_EQ(general.Bytes, fast.Bytes);
    }
}

TEST(ConvertPaths, ConversionsInPlaceGiveTheSamePixelsAsIntoAnotherBuffer)
{
    struct Case {
        int Src, Dst;
    } cases[] = {
        {TfRGB555, TfRGB565}, {TfRGB565, TfRGB555}, {TfXRGB8888, TfRGB565},
        {TfARGB8888, TfXRGB8888}, {TfXRGB8888, TfXBGR8888}, {TfRGB565, TfBGR565},
    };
    for (const Case &c : cases) {
        for (int simd = 0; simd <= WidestSimdLevel(); simd++)
            for (int mmx = 0; mmx < 2; mmx++) {
                SCOPED_TRACE(testing::Message() << c.Src << " -> " << c.Dst << " simd " << simd << " mmx " << mmx);
                ConvertSwitches keep;
                Kernels.SimdLevel = simd;
                Kernels.Mmx = mmx;
                const int w = 85, h = 3;
                TestImage src = RandomImage(c.Src, w, h, 99, 0, 2);
                TestImage apart(MakeTestFormat(c.Dst), w, h, src.Pitch);
                ASSERT_EQ(0, ConvertAll(apart, src));
                // The same bytes read and written through the destination format.
                TestImage inPlace = src;
                IntRect whole = {0, 0, w, h};
                ASSERT_EQ(0, BltConvertPixelFormat(inPlace.Bytes.data(), inPlace.Pitch, &apart.Format,
                                                   inPlace.Bytes.data(), inPlace.Pitch, &src.Format, nullptr, 0,
                                                   nullptr, 0, 0, &whole, 0, 0, 0, 0, 0, 0, 0, 0));
                inPlace.Format = apart.Format;
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++) ASSERT_EQ(apart.Get(x, y), inPlace.Get(x, y)) << x << "," << y;
            }
    }
}

// Every path with the rectangle at the far corners of images of exactly
// their size: nothing outside the destination rectangle changes (and the
// sanitizers see no step outside either block).
TEST(ConvertPaths, EveryPathStaysInsideBothImages)
{
    const int formats[] = {TfPal8, TfRGB565, TfRGB555, TfARGB1555, TfRGB888, TfXRGB8888, TfARGB8888,
                           TfARGB4444, TfXBGR8888};
    for (int s : formats)
        for (int d : formats)
            for (int variant = 0; variant < 6; variant++)
                for (int w : {1, 5, 17}) {
                    SCOPED_TRACE(testing::Message() << s << " -> " << d << " variant " << variant << " width " << w);
                    ConvertSwitches keep;
                    Kernels.Reference = variant == 5;
                    ConvertOptions o;
                    o.Mirror = variant == 1;
                    o.KeyToAlpha = variant == 2;
                    o.Key = 0x00FF00FF;
                    o.SkipKey = variant == 3;
                    o.Dither = variant == 4 ? 2 : 0;
                    o.Remap = 1;
                    const int h = 3;
                    TestImage src = RandomImage(s, w + 2, h + 1, 7 * w + s, KeyPixel(s), 0);
                    TestImage alpha = RandomImage(TfRGB888, w + 2, h + 1, 3, 0, 0);
                    if (variant == 4) o.AlphaImage = &alpha;
                    TestImage dst(MakeTestFormat(d), w + 3, h + 2, (w + 3) * MakeTestFormat(d).PixelByte + 1);
                    if (d == TfPal8) dst.Format.Palette[9].Red = 77;  // palettes differ: remap
                    dst.Fill(0xA5);
                    IntRect r = {2, 1, 2 + w, 1 + h};
                    ConvertRect(dst, src, r, 3, 2, o);
                    int bytes = dst.Format.PixelByte;
                    for (int y = 0; y < dst.Height; y++)
                        for (int i = 0; i < dst.Pitch; i++) {
                            int x = i / bytes;
                            int inside = y >= 2 && y < 2 + h && x >= 3 && x < 3 + w && i < dst.Width * bytes;
                            if (!inside) {
                                ASSERT_EQ(0xA5, dst.Bytes[(size_t)y * dst.Pitch + i]) << y << "," << i;
                            }
                        }
                }
}

}  // namespace
