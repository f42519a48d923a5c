// Drawing and measuring strings over the fake glyph source: the measuring
// table, lengths, spacing, scales, the cut of long strings, where each glyph
// lands in either direction, the draw bright, and targets of another depth
// than the screen's.
#include "font/glyph_render.h"
#include "font/text_draw.h"
#include "build_log.h"
#include "font_test_base.h"
#include <string>
#include <vector>

namespace {

class TextDrawTest : public FontTestBase {
protected:
    void SetUp() override
    {
        FontTestBase::SetUp();
        Platform.Glyphs.Given['a'] = MakeFakeGlyph(1, 1, {16}, 2, 14, 8);
        Platform.Glyphs.Given['b'] = MakeFakeGlyph(1, 1, {16}, 0, 14, 9);
        Platform.Glyphs.Given[' '] = MakeFakeGlyph(1, 1, {0}, 0, 0, 4);
        Platform.Glyphs.Given[0x82A0] = MakeFakeGlyph(1, 1, {16}, 0, 14, 16);
    }
    int Measure(int font, const char *text, int length = -1, int vertical = 0, TextExtent *size = nullptr,
                double sx = 1.0, double sy = 1.0, int mode = 0, int flag = 0)
    {
        return DrawGlyphString(mode, 0, 0, flag, sx, sy, text, 0, nullptr, nullptr, 1, font, 0, length, vertical, size);
    }
};

TEST_F(TextDrawTest, MeasuringTable)
{
    const int font = MakeTestFont(0, 0, 16, 18);
    SetFontCharSpacing(1, font);
    TextExtent size = {-7, -7};
    EXPECT_EQ(Measure(font, "ab", -1, 0, &size), 19);
    EXPECT_EQ(size.cx, 19);
    EXPECT_EQ(size.cy, 18);
    EXPECT_EQ(Measure(font, "ab", -1, 1, &size), 19);
    EXPECT_EQ(size.cx, 18);
    EXPECT_EQ(size.cy, 19);
    // Lengths: all, past the end and exact are the same; 0 measures nothing.
    for (int length : {-1, 2, 100}) EXPECT_EQ(Measure(font, "ab", length), 19) << length;
    EXPECT_EQ(Measure(font, "ab", 1), 9);
    EXPECT_EQ(Measure(font, "ab", 0, 0, &size), 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 18);
    // A length of 1 still takes the whole two-byte character.
    EXPECT_EQ(Measure(font, "\x82\xa0" "a", 1), 17);
    // Empty and null strings: 0, size untouched.
    size = {-7, -7};
    EXPECT_EQ(Measure(font, "", -1, 0, &size), 0);
    EXPECT_EQ(Measure(font, nullptr, -1, 0, &size), 0);
    EXPECT_EQ(size.cx, -7);
    EXPECT_EQ(MeasureStringWidth("a b", -1, font, 0), 9 + 5 + 10);
    // A negative spacing shrinks the pen.
    SetFontCharSpacing(-10, font);
    EXPECT_EQ(Measure(font, "ab"), -3);
}

// Only a texture-cache font scales; measuring keeps the caller's scales
// without the flag, drawing needs the flag. The result truncates toward zero.
TEST_F(TextDrawTest, ScalesAndTruncation)
{
    const int soft = MakeTestFont(0, 0, 16);
    EXPECT_EQ(Measure(soft, "ab", -1, 0, nullptr, 2.0, 3.0, 0, 1), 17);
    const int tex = MakeTestTextureFont(0, 0, 16);
    EXPECT_EQ(Measure(tex, "ab", -1, 0, nullptr, 2.0, 3.0), 34);
    EXPECT_EQ(Measure(tex, "ab", -1, 1, nullptr, 2.0, 3.0), 51);
    EXPECT_EQ(Measure(tex, "ab", -1, 0, nullptr, 2.0, 3.0, 2), 17);      // any mode but 0 needs the flag
    EXPECT_EQ(Measure(tex, "ab", -1, 0, nullptr, 2.0, 3.0, 2, 1), 34);
    SetFontCharSpacing(-10, tex);
    EXPECT_EQ(Measure(tex, "ab", -1, 0, nullptr, 0.5), -1);  // -1.5
}

TEST_F(TextDrawTest, RefusedWhileSuspendedUnavailableOrInvalid)
{
    const int font = MakeTestFont(0, 0, 16);
    EXPECT_EQ(Measure(font + 1, "ab"), -1);
    EXPECT_EQ(Measure(-1, ""), -1);
    Draw.GraphicsSuspended = 1;
    EXPECT_EQ(Measure(font, "ab"), -1);
    Draw.GraphicsSuspended = 0;
    Platform.Calls.OutputUnavailable = [] { return 1; };
    EXPECT_EQ(Measure(font, "ab"), -1);
}

// Strings longer than the unit buffer are cut after 512 units, never inside a
// character; the other buffer stays untouched.
TEST_F(TextDrawTest, LongStringsAreCut)
{
    const int font = MakeTestFont(0, 0, 16);
    memset(Fonts.UnitOutput, 0xEE, sizeof Fonts.UnitOutput);
    const std::string text(600, 'a');
    EXPECT_EQ(MeasureStringWidth(text.c_str(), -1, font, 0), 512 * 8);
    for (size_t i = 0; i < sizeof Fonts.UnitOutput; i++) ASSERT_EQ(((uint8_t *)Fonts.UnitOutput)[i], 0xEE);
    std::string wide;
    for (int i = 0; i < 300; i++) wide += "\x82\xa0";
    wide = "a" + wide;
    int count = 0;
    ASSERT_EQ(PrepareStringGlyphs(font, wide.c_str(), -1, nullptr, &count), 0);
    EXPECT_EQ(count, 300 + 1);
    ASSERT_EQ(PrepareStringGlyphs(font, text.c_str(), -1, nullptr, &count), 0);  // into the walk's own buffer
    EXPECT_EQ(count, StringUnitCount);
    EXPECT_EQ(MeasureStringWidth((text + wide).c_str(), -1, font, 0), 512 * 8);
    const std::string mixed = std::string(511, 'b') + wide.substr(1);  // the 512th unit is two bytes
    EXPECT_EQ(MeasureStringWidth(mixed.c_str(), -1, font, 0), 511 * 9 + 16);
}

// The layout follows the target image, whatever depth the screen reports: a
// 16-bit software screen over a 32-bit desktop. Twenty characters of each
// font type at a screen depth of 32 (colours in its values) give the same
// bytes as at a screen depth of 16, and likewise 32-bit targets under a 16-bit
// screen.
TEST_F(TextDrawTest, TextFollowsTheTargetsDepth)
{
    const char *text = "abcdefghijklmnopqrst";
    // Channels of 0 and 255 survive either screen's values unchanged.
    const int rgb[2][3] = {{255, 255, 0}, {0, 0, 255}};
    for (int type = 0; type < 4; type++)
        for (int targetDepth : {16, 32}) {
            const int font = MakeTestFont(type, type & FontTypeEdge ? 1 : 0, 16);
            std::vector<uint8_t> pictures[2];
            for (int screen = 0; screen < 2; screen++) {
                FakeFontPlatform::Depth() = screen ? targetDepth : 48 - targetDepth;
                const PixelFormat *f = FakeFontPlatform::Format();
                MEMIMG target = {};
                ASSERT_EQ(SetupMEMIMG(&target, 200, 24, -1, 0, targetDepth == 16 ? MemImgColor16 : MemImgColor32, 0,
                                      type >= 2 ? 1 : 0, 0),
                          0);
                FillMEMIMGRaw(&target, nullptr, 0);
                EXPECT_EQ(DrawGlyphString(1, 2, 2, 0, 1.0, 1.0, text, EncodePixel(f, rgb[0][0], rgb[0][1], rgb[0][2], 255),
                                          &target, nullptr, 1, font, EncodePixel(f, rgb[1][0], rgb[1][1], rgb[1][2], 255),
                                          -1, 0, nullptr),
                          MeasureStringWidth(text, -1, font, 0));
                pictures[screen].assign(target.Pixels, target.Pixels + (size_t)target.Pitch * target.Height);
                FreeMEMIMG(&target);
            }
            size_t inked = 0;
            for (uint8_t b : pictures[1]) inked += b != 0;
            EXPECT_GT(inked, 100u) << type << " " << targetDepth;
            EXPECT_EQ(pictures[0], pictures[1]) << "type " << type << " into " << targetDepth << " bits";
            RemoveAllTestFonts();
        }
}

// A target the font's glyphs cannot be written into draws nothing, returns -1
// and logs why; measuring needs no target.
TEST_F(TextDrawTest, RefusedTargetsLogTheirReason)
{
    BuildLog log;
    struct Case {
        int Type, Kind, Alpha, Palette;
        bool None;
        const char *Reason;
    } cases[] = {
        {0, MemImgColor16, 0, 0, true, "文字の描画先のイメージがありません\n"},
        {2, MemImgColor16, 0, 1, false, "８ビットカラーの描画先にはアンチエイリアスフォントの文字を描画できません\n"},
        {0, MemImgColor16, 1, 0, false,
         "文字の描画先のイメージのピクセルの大きさがフォントのタイプに合わないため描画できません\n"},
        {3, MemImgColor16, 0, 0, false,
         "文字の描画先のイメージのピクセルの大きさがフォントのタイプに合わないため描画できません\n"},
        {1, MemImgMono8, 0, 0, false, "文字の描画先のイメージの形式には描画できません\n"},
    };
    for (const Case &c : cases) {
        const int font = MakeTestFont(c.Type, c.Type & FontTypeEdge ? 1 : 0, 16);
        MEMIMG target = {};
        ASSERT_EQ(SetupMEMIMG(&target, 64, 24, -1, 0, c.Kind, c.Palette, c.Alpha, 0), 0);
        memset(target.Pixels, 0x5A, (size_t)target.Pitch * target.Height);
        log.Clear();
        EXPECT_EQ(DrawGlyphString(1, 0, 0, 0, 1.0, 1.0, "ab", 0xFFFF, c.None ? nullptr : &target, nullptr, 1, font,
                                  0, -1, 0, nullptr),
                  -1)
            << c.Type << " " << c.Kind;
        EXPECT_NE(log.Text().find(c.Reason), std::string::npos) << c.Type << " " << c.Kind << ": " << log.Text();
        for (int i = 0; i < target.Pitch * target.Height; i++) ASSERT_EQ(target.Pixels[i], 0x5A) << c.Type << " " << i;
        EXPECT_GT(MeasureStringWidth("ab", -1, font, 0), 0);
        FreeMEMIMG(&target);
        RemoveAllTestFonts();
    }
}

class TextPlacementTest : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        ASSERT_EQ(SetupMEMIMG(&Target, 64, 64, -1, 0, MemImgColor16, 0, 0, 0), 0);
        FillMEMIMGRaw(&Target, nullptr, 0x1234);
    }
    void TearDown() override
    {
        FreeMEMIMG(&Target);
        TextDrawTest::TearDown();
    }
    uint16_t Pixel(int x, int y) const { return ((const uint16_t *)(Target.Pixels + y * Target.Pitch))[x]; }
    // The pixels that are not the background, as (x, y, value).
    std::vector<std::vector<int>> Changed() const
    {
        std::vector<std::vector<int>> v;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                if (Pixel(x, y) != 0x1234) v.push_back({x, y, Pixel(x, y)});
        return v;
    }
    MEMIMG Target = {};
};

// Each glyph lands at the pen plus its offsets; spaces only advance.
// Vertically the glyph turns a quarter clockwise in a column a line high.
TEST_F(TextPlacementTest, GlyphsLandAtThePen)
{
    const int font = MakeTestFont(0, 0, 16, 16);
    SetFontCharSpacing(1, font);
    TextExtent size;
    EXPECT_EQ(DrawGlyphString(1, 10, 20, 0, 1.0, 1.0, "a ab", 0xFFFF, &Target, nullptr, 1, font, 0, -1, 0, &size),
              9 + 5 + 9 + 10);
    // 'a' at pen 0 and 14 with x offset 2; 'b' at pen 23; all at the line's top (ascent 14, origin 14).
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{12, 20, 0xFFFF}, {26, 20, 0xFFFF}, {33, 20, 0xFFFF}}));
    FillMEMIMGRaw(&Target, nullptr, 0x1234);
    DrawGlyphString(1, 10, 20, 0, 1.0, 1.0, "a ab", 0xFFFF, &Target, nullptr, 1, font, 0, -1, 1, nullptr);
    // Column x + line height - y offset, rows from y + pen + x offset.
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{26, 22, 0xFFFF}, {26, 36, 0xFFFF}, {26, 43, 0xFFFF}}));
}

// The text and edge colours are multiplied by the draw bright.
TEST_F(TextPlacementTest, BrightShadesBothColours)
{
    FakeFontPlatform::Depth() = 32;
    MEMIMG target = {};
    ASSERT_EQ(SetupMEMIMG(&target, 4, 4, -1, 0, MemImgColor32, 0, 0, 0), 0);
    FillMEMIMGRaw(&target, nullptr, 0x1234);
    const int font = MakeTestFont(1, 1, 16, 18);
    Draw.Bright = 0x80FF00;
    DrawGlyphString(1, 0, 0, 0, 1.0, 1.0, "a", 0xFFFFFF, &target, nullptr, 1, font, 0xFF00FF, -1, 0, nullptr);
    auto pixel = [&](int x, int y) { return ((const uint32_t *)(target.Pixels + y * target.Pitch))[x]; };
    // 'a' sits 2 pixels right of the pen; its edge one further out.
    EXPECT_EQ(pixel(3, 1), 0x80FF00u);
    EXPECT_EQ(pixel(2, 1), 0x800000u);
    EXPECT_EQ(pixel(3, 0), 0x800000u);
    EXPECT_EQ(pixel(1, 1), 0x1234u);
    FreeMEMIMG(&target);
}

// A mono glyph in the last cell of a cache of 8-pixel cells (one-byte rows),
// drawn both ways.
TEST_F(TextPlacementTest, LastCellOfOneByteRows)
{
    Platform.Glyphs.Given['m'] = MakeFakeGlyph(8, 8, std::vector<int>(64, 16), 0, 14, 8);
    const int font = MakeTestFont(0, 0, 8, 8, 2);
    Record(font)->RingPosition = 1;
    for (int vertical = 0; vertical < 2; vertical++) {
        FillMEMIMGRaw(&Target, nullptr, 0x1234);
        DrawGlyphString(1, 30, 30, 0, 1.0, 1.0, "m", 0xFFFF, &Target, nullptr, 1, font, 0, -1, vertical, nullptr);
        EXPECT_EQ(Changed().size(), 64u) << vertical;
    }
    EXPECT_EQ(Record(font)->Index[(uint8_t)'m'].Entry, &Record(font)->Entries[1]);
}

}  // namespace
