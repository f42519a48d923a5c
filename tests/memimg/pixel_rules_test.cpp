// The pixel rules' reference: the worked values it must keep, quirks included.
#include "memimg/memimg.h"
#include "memimg/pixel_rules.h"
#include "tables.h"
#include <gtest/gtest.h>

namespace {

// Pins the packed 16- and 32-bit add and subtract helpers and the reference pixel rule,
// ReferencePixel, to worked values, including results that carry across colour fields. Each
// RuleCase row becomes a PixelRuleParams through ParamsOf, while its raw pixel, blend value, run
// type and destination go to ReferencePixel as arguments. EnsureBlendTables must build the blend
// tables before any rule is evaluated. The last test drives ReferenceDrawRow over whole 16-bit
// rows, where at parameter 255 adds and subtracts combine neighbouring pixels in pairs. White
// stands for no bright; rows marked as having a bright use another value.
const uint32_t White = 0xFFFFFF;

TEST(PixelRules, PackedOperationsKeepTheirCarries)
{
    // The third argument switches the low-bit term: the same 0x0821 inputs give 0x0822 with it and
    // 0x0002 without, so the term alone accounts for 0x0820.
    EXPECT_EQ(0x0822u, PackedAdd16(0x0821, 0x0821, 1));
    EXPECT_EQ(0x003Fu, PackedAdd16(0x0001, 0x001F, 1));   // blue saturates, green's low bit set
    EXPECT_EQ(0x0002u, PackedAdd16(0x0821, 0x0821, 0));   // no low-bit term
    EXPECT_EQ(0xFFFFu, PackedAdd16(0xFFFF, 0xFFFF, 1));
    EXPECT_EQ(0x1A14u, PackedSubtract16(0, 0x1234));      // (2, 17, 20) → (3, 16, 20)
    EXPECT_EQ(0x0800u, PackedSubtract16(0, 0));           // red 1 out of nothing
    EXPECT_EQ(0x0800u, PackedSubtract16(0x0841, 0x0841));
    // Both packed subtracts return non-zero values when the left operand is zero; these are quirks
    // the rules must keep.
    EXPECT_EQ(0x00355778u, PackedSubtract32(0, 0x12345678));
    // 0x80808080 added to itself gives 0x01FFFFFF in the packed form but 0xFFFFFFFF from
    // SaturatedAdd32; the table expects the first without MMX and the second with it.
    EXPECT_EQ(0x01FFFFFFu, PackedAdd32(0x80808080, 0x80808080, 0));
    EXPECT_EQ(0x01FFFFFFu, PackedAdd32(0x00808080, 0x00808080, 1));
    EXPECT_EQ(0x001D2D3Bu, PackedSubtract32(0x05050505, 0x10203040));
    EXPECT_EQ(0xFFFFFFFFu, SaturatedAdd32(0x80808080, 0x80808080));
    // SaturatedSubtract32 of the same pair as the packed subtract above gives 0x0B1B2B3B, the
    // value the table's MMX subtract case expects.
    EXPECT_EQ(0x0B1B2B3Bu, SaturatedSubtract32(0x05050505, 0x10203040));
    // In the pair forms the left pixel sits in the low word and the right pixel in the high word:
    // 0xF800 plus 0xF800 keeps the left at 0xF800 and puts 0x0001 in the right, as the row test
    // shows.
    EXPECT_EQ(0x0001F800u, PackedAddPair16(0x0000F800, 0x0000F800));
    EXPECT_EQ(0x08010800u, PackedSubtractPair16(0, 0));
}

// One worked case, with columns in the order of the header comment of Cases. 16-bit cases keep
// their pixel in the low word, and 16-bit alpha sources carry the alpha in byte 2, as 0x80001F
// shows.
struct RuleCase {
    const char *what;
    int kind, source;
    uint32_t mode;
    int p;
    uint32_t bright;
    int blendImage, blendValue;  // blend value 77 reads 128 from BlendGraphAlphaTable
    int trans;
    uint32_t key;
    int runCoded, runType, mmx;
    uint32_t raw, dst, want;
};

const uint16_t Palette16[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
// Entry 3 has 0x80 in byte 3, so the palette entry case can show the stored value arriving
// unchanged, byte 3 included.
const uint32_t Palette32[4] = {0xFFFF0000, 0x0000FF00, 0x000000FF, 0x80FFFFFF};

// Copies the fields that configure the rule; what, blendValue, runType, raw, dst and want stay out
// because WorkedValues passes them to ReferencePixel or to the assertion.
PixelRuleParams ParamsOf(const RuleCase &c)
{
    PixelRuleParams pr = {};
    pr.Kind = c.kind;
    pr.Source = c.source;
    // The palette follows the kind even for plain and alpha sources; both are static arrays, so
    // the params can outlive the RuleCase.
    pr.Palette = c.kind == MemImgColor16 ? (const void *)Palette16 : (const void *)Palette32;
    pr.Trans = c.trans;
    pr.TransKey = c.key;
    pr.Mode = c.mode;
    pr.Param = c.p;
    pr.Bright = c.bright;
    pr.BlendImage = c.blendImage;
    pr.RunCoded = c.runCoded;
    pr.Mmx = c.mmx;
    return pr;
}

const int C16 = MemImgColor16, C32 = MemImgColor32;
const int Plain = PixelSourcePlain, Pal = PixelSourcePalette, Alpha = PixelSourceAlpha;

// Worked traces: average 16 halves each field of 0xFFFF, 31→15, 63→31, 31→15, giving 0x7BEF; run
// type 2 weighs 0xFF by alpha 255 as 255·255 >> 8 = 0xFE in each channel; 16-bit parameter 100
// from 0 towards 31 gives 18 through Blend64Table but 19 in the signed form, which a bright, an
// opaque alpha pixel or run coding selects.
const RuleCase Cases[] = {
    // what, kind, source, mode, p, bright, blend image, value, trans, key, run coded, type, mmx, raw, dst, want
    {"average 16", C16, Plain, 1, 128, White, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0, 0x7BEF},
    {"average 32 zeroes byte 3", C32, Plain, 1, 128, White, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF000000, 0x007F7F7F},
    {"Blend64 16", C16, Plain, 1, 100, White, 0, 0, 0, 0, 0, 0, 0, 31, 0, 12},
    {"Blend64 16 down", C16, Plain, 1, 100, White, 0, 0, 0, 0, 0, 0, 0, 0, 31, 18},
    {"signed form with a bright", C16, Plain, 1, 100, 0xFFFFFE, 0, 0, 0, 0, 0, 0, 0, 0, 31, 19},
    {"signed form, opaque alpha pixel", C16, Alpha, 1, 100, White, 0, 0, 1, 0, 0, 0, 0, 0xFF0000, 31, 19},
    {"signed form, run-coded", C16, Plain, 1, 100, White, 0, 0, 0, 0, 1, 1, 0, 0, 31, 19},
    {"no average when run-coded", C16, Plain, 1, 128, White, 0, 0, 0, 0, 1, 1, 0, 0xFFFF, 0, 0x7BEF},
    {"alpha 32 p 100", C32, Plain, 1, 100, White, 0, 0, 0, 0, 0, 0, 0, 0x00FFFFFF, 0xAB000000, 0xAB636363},
    {"alpha 32 p 128 with bright keeps byte 3", C32, Plain, 1, 128, 0xFFFFFE, 0, 0, 0, 0, 0, 0, 0, 0x00FFFFFF, 0xAB000000, 0xAB7F7F7F},
    {"p 255 is a copy", C16, Plain, 1, 255, White, 0, 0, 0, 0, 0, 0, 0, 0x1234, 0xFFFF, 0x1234},
    {"copy 32 whole", C32, Plain, 0, 0, White, 0, 0, 0, 0, 0, 0, 0, 0xAB123456, 0xCD000000, 0xAB123456},
    {"copy 32 with bright keeps byte 3", C32, Plain, 0, 0, 0xFFFFFE, 0, 0, 0, 0, 0, 0, 0, 0xAB123456, 0xCD000000, 0xCD123455},
    {"blend value 128", C32, Plain, 0, 0, White, 1, 77, 0, 0, 0, 0, 0, 0x00C8C8C8, 0x00646464, 0x00969696},
    {"multiply 16", C16, Plain, 4, 0, White, 0, 0, 0, 0, 0, 0, 0, 0xF800, 0xF800, 0xF000},
    {"multiply 32 keeps byte 3", C32, Plain, 4, 0, White, 0, 0, 0, 0, 0, 0, 0, 0x00FF8040, 0x12808080, 0x127F4020},
    {"alpha 0, transparent: left alone", C32, Alpha, 4, 0, White, 0, 0, 1, 0, 0, 0, 0, 0x00FFFFFF, 0x00808080, 0x00808080},
    {"alpha 0, not transparent: black", C32, Alpha, 4, 0, White, 0, 0, 0, 0, 0, 0, 0, 0x00FFFFFF, 0x00808080, 0},
    {"alpha 0 copied as plain", C32, Alpha, 0, 0, White, 0, 0, 0, 0, 0, 0, 0, 0x00FFFFFF, 0x00808080, 0x00FFFFFF},
    {"alpha 0 in mode 0 with a bright weighs", C32, Alpha, 0, 0, 0xFFFFFE, 0, 0, 0, 0, 0, 0, 0, 0x00FFFFFF, 0x77808080, 0x77808080},
    {"alpha 255 without transparency is a factor", C32, Alpha, 4, 0, White, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0x00FFFFFF, 0x00FDFDFD},
    {"alpha 128 over", C16, Alpha, 0, 0, White, 0, 0, 1, 0, 0, 0, 0, 0x80001F, 0, 15},
    {"two factors in mode 1", C32, Alpha, 1, 128, White, 1, 77, 0, 0, 0, 0, 0, 0x80FFFFFF, 0, 0x001F1F1F},
    {"mode 1 with a factor keeps byte 3", C32, Alpha, 1, 200, White, 0, 0, 1, 0, 0, 0, 0, 0x80FF0000, 0x5500FF00, 0x55639B00},
    {"add scaled", C32, Plain, 2, 128, White, 0, 0, 0, 0, 0, 0, 0, 0x00FF8040, 0x00010101, 0x00814121},
    {"add with factors", C32, Alpha, 2, 255, White, 0, 0, 1, 0, 0, 0, 0, 0x80FFFFFF, 0x00101010, 0x008F8F8F},
    {"subtract scaled 16", C16, Plain, 3, 255, 0xFFFFFE, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x1234, 0x1A14},
    {"special add 32", C32, Plain, 2, 255, White, 0, 0, 0, 0, 0, 0, 0, 0x80808080, 0x80808080, 0x01FFFFFF},
    {"special add 32, MMX", C32, Plain, 2, 255, White, 0, 0, 0, 0, 0, 0, 1, 0x80808080, 0x80808080, 0xFFFFFFFF},
    {"special subtract 32", C32, Plain, 3, 255, White, 0, 0, 0, 0, 0, 0, 0, 0x05050505, 0x10203040, 0x001D2D3B},
    {"special subtract 32, MMX", C32, Plain, 3, 255, White, 0, 0, 0, 0, 0, 0, 1, 0x05050505, 0x10203040, 0x0B1B2B3B},
    {"no special form through a palette bright", C32, Pal, 2, 255, 0xFFFFFE, 0, 0, 0, 0, 0, 0, 1, 3, 0x80808080, 0x01FFFFFF},
    {"special add 16, one pixel: no low-bit term", C16, Plain, 2, 255, White, 0, 0, 0, 0, 0, 0, 0, 0x0821, 0x0821, 0x0002},
    {"16-bit add with alpha only: bright after alpha", C16, Alpha, 2, 255, 0xFFFFAA, 0, 0, 1, 0, 0, 0, 0, 0x800003, 0, 0},
    {"16-bit add with a blend image: bright first", C16, Plain, 2, 255, 0xFFFFAA, 1, 77, 0, 0, 0, 0, 0, 0x0003, 0, 1},
    {"plain key", C16, Plain, 0, 0, White, 0, 0, 1, 0x1234, 0, 0, 0, 0x1234, 0x5555, 0x5555},
    {"32-bit key compares byte 3", C32, Plain, 0, 0, White, 0, 0, 1, 0xFF123456, 0, 0, 0, 0x00123456, 0, 0x00123456},
    {"palette key is the index", C32, Pal, 0, 0, White, 0, 0, 1, 2, 0, 0, 0, 2, 0x11111111, 0x11111111},
    {"palette entry", C32, Pal, 0, 0, White, 0, 0, 1, 2, 0, 0, 0, 3, 0x11111111, 0x80FFFFFF},
    {"palette 16", C16, Pal, 4, 0, White, 0, 0, 0, 0, 0, 0, 0, 1, 0xFFFF, 0x07C0},
    {"run type 0 skips", C32, Plain, 0, 0, White, 0, 0, 0, 0, 1, 0, 0, 0x00123456, 0x77777777, 0x77777777},
    {"run type 1 ignores the key", C32, Plain, 0, 0, White, 0, 0, 1, 0x00123456, 1, 1, 0, 0x00123456, 0x77777777, 0x00123456},
    {"run type 1: alpha no factor", C32, Alpha, 4, 0, White, 0, 0, 1, 0, 1, 1, 0, 0x00FFFFFF, 0x00808080, 0x007F7F7F},
    {"run type 2: alpha a factor", C32, Alpha, 0, 0, White, 0, 0, 1, 0, 1, 2, 0, 0xFFFFFFFF, 0x00000000, 0x00FEFEFE},
    {"mode 5 draws nothing", C32, Plain, 5, 255, White, 0, 0, 0, 0, 0, 0, 0, 0x00FFFFFF, 0x12345678, 0x12345678},
    {"negative mode draws nothing", C16, Plain, 0xFFFFFFFF, 255, White, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0x1234, 0x1234},
};

// Runs every row through ReferencePixel; SCOPED_TRACE tags any failure with the row's label.
TEST(PixelRules, WorkedValues)
{
    EnsureBlendTables();
    // Entry 77 is set after the tables are built, so the two rows with blend value 77 read 128;
    // the write is never undone, so later tests in this process see it too.
    BlendGraphAlphaTable[77] = 128;
    for (const RuleCase &c : Cases) {
        SCOPED_TRACE(c.what);
        PixelRuleParams pr = ParamsOf(c);
        EXPECT_EQ(c.want, ReferencePixel(pr, c.raw, c.blendValue, c.runType, c.dst));
    }
}

// With parameter 0, modes 1 to 3 must return the destination for kinds 0 and 1 and source values 0
// to 2, with and without transparency and a blend image, and whether or not a bright is set.
TEST(PixelRules, ParameterZeroLeavesEveryDestinationAlone)
{
    EnsureBlendTables();
    for (int kind = 0; kind < 2; kind++)
        for (int source = 0; source < 3; source++)
            for (uint32_t mode = 1; mode <= 3; mode++)
                for (int trans = 0; trans < 2; trans++) {
                    // The blend image flag follows trans, so both are off or both are on together.
                    RuleCase c = {"", kind, source, mode, 0, White, trans, 1, trans, 0, 0, 0, 0,
                                  0xFFFFFFFF, 0x1234, 0};
                    EXPECT_EQ(0x1234u, ReferencePixel(ParamsOf(c), 1, 1, 0, 0x1234));
                    // A half bright with a white raw pixel checks that no scaled colour leaks
                    // through at parameter 0.
                    c.bright = 0x808080;
                    EXPECT_EQ(0x1234u, ReferencePixel(ParamsOf(c), 0xFFFFFF, 1, 0, 0x1234));
                }
}

uint32_t Row16(const RuleCase &c, std::vector<uint16_t> src, std::vector<uint16_t> &dst)
{
    // The width is taken from dst, so src must be at least as long; the alpha and blend pointers
    // are null.
    ReferenceDrawRow(ParamsOf(c), src.data(), nullptr, nullptr, dst.data(), (int)dst.size());
    return 0;
}

TEST(PixelRules, SixteenBitSpecialFormsWorkInPairsFromTheLeft)
{
    EnsureBlendTables();
    RuleCase add = {"", C16, Plain, 2, 255, White, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    RuleCase sub = add;
    sub.mode = 3;

    std::vector<uint16_t> d = {0xF800, 0x0000};
    // Parameter 255 with no key takes the pair form, the same result as PackedAddPair16 on these
    // two words.
    Row16(add, {0xF800, 0x0000}, d);
    EXPECT_EQ(0xF800, d[0]);
    EXPECT_EQ(0x0001, d[1]);  // red's carry lands in the right pixel's blue

    // Zeros subtracted in pairs give 0x0800 and 0x0801, the two words of PackedSubtractPair16(0,
    // 0); the third pixel has no partner and gets PackedSubtract16(0, 0).
    d = {0, 0, 0};
    Row16(sub, {0, 0, 0}, d);
    EXPECT_EQ(0x0800, d[0]);
    EXPECT_EQ(0x0801, d[1]);
    EXPECT_EQ(0x0800, d[2]);  // the odd last pixel alone

    // The last pixel of an odd row and the partner of a transparent pixel
    // take the one-pixel form without the low-bit term.
    d = {0x0821, 0x0821, 0x0821};
    Row16(add, {0x0821, 0x0821, 0x0821}, d);
    EXPECT_EQ(0x0002, d[2]);
    add.trans = 1;
    add.key = 0x7777;
    d = {0x0821, 0x0821, 0x0821, 0x0821};
    // Pairs are pixels 0–1 and 2–3; keyed pixels 0 and 3 stay 0x0821 and leave 1 and 2 on their
    // own, each giving 0x0002.
    Row16(add, {0x7777, 0x0821, 0x0821, 0x7777}, d);
    EXPECT_EQ(0x0821, d[0]);
    EXPECT_EQ(0x0002, d[1]);
    EXPECT_EQ(0x0002, d[2]);
    EXPECT_EQ(0x0821, d[3]);

    // Through a palette the same pairs.
    RuleCase pal = {"", C16, Pal, 2, 255, White, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d = {0xF800, 0x0000};
    // Indices 0 and 2 select 0xF800 and 0x001F from Palette16.
    std::vector<uint8_t> idx = {0, 2};
    std::vector<uint16_t> dd = {0xF800, 0x0000};
    ReferenceDrawRow(ParamsOf(pal), idx.data(), nullptr, nullptr, dd.data(), 2);
    EXPECT_EQ(0xF800, dd[0]);
    EXPECT_EQ(0x001F, dd[1]);  // blue 31 + the carry saturates

    // Below 255 there is no pair form: each pixel with the low-bit term.
    add.trans = 0;
    // At 254 the same red sum leaves the right pixel at 0, where 255 put 0x0001 there.
    add.p = 254;
    d = {0xF800, 0x0000};
    Row16(add, {0xF800, 0x0000}, d);
    EXPECT_EQ(0xF800, d[0]);
    EXPECT_EQ(0x0000, d[1]);
}

}  // namespace
