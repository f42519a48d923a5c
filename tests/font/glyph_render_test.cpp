// Glyph rendering over a fake glyph source: the ring, the batch, repeated and
// space characters, glyphs without ink and glyphs wider than their cell.
#include "font/glyph_render.h"
#include "font_test_base.h"
#include <string>

namespace {

class GlyphRenderTest : public FontTestBase {
protected:
    FakeGlyphSource &Source() { return Platform.Glyphs; }
};

// 40 characters through a cache of 20: the batch renders the first 20, the
// walk the rest one at a time, each taking the entry of the oldest.
TEST_F(GlyphRenderTest, FortyCharactersIntoTwentyEntries)
{
    const int font = MakeTestFont(0, 0, 16, 16, 20);
    FontRecord *f = Record(font);
    std::string text;
    for (int i = 0; i < 40; i++) text += (char)('A' + i);
    MeasureStringWidth(text.c_str(), -1, font, 0);
    EXPECT_EQ(Source().Batches, 1 + 20);
    EXPECT_EQ(Source().Open, 0);
    for (int i = 0; i < 20; i++) EXPECT_FALSE(f->Index['A' + i].Cached) << i;
    for (int i = 20; i < 40; i++) {
        const CharIndexEntry &index = f->Index['A' + i];
        ASSERT_TRUE(index.Cached) << i;
        EXPECT_EQ(index.Entry, &f->Entries[i - 20]) << i;
        EXPECT_EQ(index.Entry->Index, &index);
    }
    EXPECT_EQ(f->RingPosition, 0);
}

// A character that repeats is rendered once per occurrence; the index names
// the last entry.
TEST_F(GlyphRenderTest, RepeatedUncachedCharacters)
{
    const int font = MakeTestFont(2, 0, 16);
    FontRecord *f = Record(font);
    int count = 0;
    CharUnit units[8];
    ASSERT_EQ(PrepareStringGlyphs(font, "xAxAx", -1, units, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Source().SizeCalls, (std::vector<unsigned>{'x', 'A', 'x', 'A', 'x'}));
    EXPECT_EQ(Source().Batches, 1);
    EXPECT_EQ(f->Index[(uint8_t)'x'].Entry, &f->Entries[4]);
    EXPECT_EQ(f->Index[(uint8_t)'A'].Entry, &f->Entries[3]);
    for (int i = 0; i < 5; i++) EXPECT_TRUE(f->Entries[i].InUse) << i;
    // Cached now: nothing more is rendered.
    ASSERT_EQ(PrepareStringGlyphs(font, "Ax", -1, nullptr, &count), 0);
    EXPECT_EQ(Source().Batches, 1);
}

// The batch holds at most 256 units (and no more than the capacity); the
// walk renders the others one by one.
TEST_F(GlyphRenderTest, BatchStopsAtItsSize)
{
    const int font = MakeTestFont(0, 0, 16, 16, 2000);
    std::string text;
    for (int i = 0; i < 300; i++) text += (char)(0x88 + i / 94), text += (char)(0x9F + i % 94);
    EXPECT_GT(MeasureStringWidth(text.c_str(), -1, font, 0), 0);
    EXPECT_EQ(Source().Batches, 1 + 44);
    EXPECT_EQ(Source().SizeCalls.size(), 300u);
    // Two-byte characters go to the glyph call as first byte × 256 + second.
    EXPECT_EQ(Source().SizeCalls[0], 0x889Fu);
    EXPECT_EQ(Source().SizeCalls[94], 0x899Fu);
    const int small = MakeTestFont(0, 0, 16, 16, 3);
    Source().Batches = 0;
    PrepareStringGlyphs(small, "abcdef", -1, nullptr, nullptr);
    EXPECT_EQ(Source().Batches, 1);
    EXPECT_EQ(Source().SizeCalls.size(), 300u + 3);
}

// Spaces and glyphs without ink: only an advance. Edged fonts add twice the
// edge to a space's advance and size, and to an inkless glyph's advance.
TEST_F(GlyphRenderTest, SpacesAndGlyphsWithoutInk)
{
    FakeGlyph tab = MakeFakeGlyph(1, 1, {0}, 0, 0, 32);
    tab.MonoSize = tab.GraySize = 0;  // what the system answers for control characters
    Source().Given['\t'] = tab;
    Source().Given[' '] = MakeFakeGlyph(1, 1, {0}, 0, 0, 8);
    Source().Given[0x8140] = MakeFakeGlyph(1, 1, {0}, 0, 0, 16);
    for (int edge : {0, 2}) {
        const int font = MakeTestFont(edge ? 3 : 2, edge, 24);
        FontRecord *f = Record(font);
        Source().BitmapCalls.clear();
        PrepareStringGlyphs(font, " \x81\x40\t", -1, nullptr, nullptr);
        EXPECT_TRUE(Source().BitmapCalls.empty());
        const GlyphEntry *space = f->Index[(uint8_t)' '].Entry, *wide = f->Index[0x4081].Entry, *t = f->Index[(uint8_t)'\t'].Entry;
        ASSERT_TRUE(space && wide && t);
        EXPECT_EQ(space->Advance, 8 + 2 * edge);
        EXPECT_EQ(space->Width, 2 * edge);
        EXPECT_EQ(space->Height, 2 * edge);
        EXPECT_EQ(wide->Advance, 16 + 2 * edge);
        EXPECT_EQ(wide->Width, 2 * edge);
        EXPECT_EQ(t->Advance, 32 + 2 * edge);
        EXPECT_EQ(t->Width, 0);
        EXPECT_EQ(t->Height, 0);
        EXPECT_EQ(MeasureStringWidth(" \x81\x40\t", -1, font, 0), 56 + 6 * edge);
    }
}

// A glyph wider and taller than its cell is cut to the cell less the edge:
// the cells around it keep their bytes (software), the scratch its bounds.
TEST_F(GlyphRenderTest, GlyphsWiderThanTheCellStayInside)
{
    Source().Given['W'] = MakeFakeGlyph(40, 40, std::vector<int>(40 * 40, 16), 0, 14, 41);
    const CharUnit unit = {'W', 0, 0};
    for (int type = 0; type < 4; type++) {
        const int edge = type & 1 ? 2 : 0;
        const int font = MakeTestFont(type, edge, 24, 16, 3);
        FontRecord *f = Record(font);
        const size_t cellBytes = (size_t)f->BitmapPitch * 24;
        memset(f->CacheBitmap, 0xA5, cellBytes * 3 + 1);
        f->RingPosition = 1;
        ASSERT_EQ(RenderGlyphsToTextCache(1, &unit, font), &f->Entries[1]);
        EXPECT_EQ(f->Entries[1].Width, 24) << type;
        EXPECT_EQ(f->Entries[1].Height, 24) << type;
        EXPECT_EQ(f->Entries[1].Advance, 41 + 2 * edge) << type;
        for (size_t i = 0; i < cellBytes * 3 + 1; i++)
            if (i < cellBytes || i >= 2 * cellBytes) {
                ASSERT_EQ(f->CacheBitmap[i], 0xA5) << type << " " << i;
            }
        RemoveFontRecord(font);
    }
    // A cell narrower than twice the edge holds no glyph pixels, and no
    // entry reaches past it.
    const int narrow = MakeTestFont(3, 5, 6, 16, 2);
    PrepareStringGlyphs(narrow, "W ", -1, nullptr, nullptr);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Record(narrow)->Entries[i].Width, 6) << i;
        EXPECT_EQ(Record(narrow)->Entries[i].Height, 6) << i;
    }
    EXPECT_EQ(Record(narrow)->Entries[0].Advance, 41 + 10);
    const int tex = MakeTestTextureFont(3, 2, 24);
    ASSERT_NE(RenderGlyphsToTextCache(1, &unit, tex), nullptr);
    EXPECT_EQ(Record(tex)->Entries[0].Width, 24);
    EXPECT_EQ(Platform.Transfers, 2);
}

// What a string becomes: one-byte units, two-byte units under either rule,
// and a lead byte at the end of the string taking the terminator.
TEST_F(GlyphRenderTest, StringsBecomeUnits)
{
    struct Case {
        const char *Text;
        int Length, Charset;
        std::vector<int> Codes;  // cache codes
    } cases[] = {
        {"a\x82\xa0z", -1, 1, {'a', 0xA082, 'z'}},
        {"a\x82\xa0z", 2, 1, {'a', 0xA082}},  // the second byte comes from beyond the length
        {"\xa0\xb0", -1, 1, {0xA0, 0xB0}},      // half-width kana lead nothing
        {"\xa0\xb0", -1, 2, {0xB0A0}},
        {"ab\x82", -1, 1, {'a', 'b', 0x82}},    // with its terminator as second byte
        {"abc", 0, 1, {}},
        {"abc", -5, 1, {}},
    };
    for (const Case &c : cases) {
        const int font = MakeTestFont(0, 0, 16, 16, 0, c.Charset);
        CharUnit units[8];
        int count = -1;
        ASSERT_EQ(PrepareStringGlyphs(font, c.Text, c.Length, units, &count), 0);
        std::vector<int> codes;
        for (int i = 0; i < count; i++) codes.push_back(CharUnitCode(units[i]));
        EXPECT_EQ(codes, c.Codes) << c.Text << " " << c.Length;
        RemoveFontRecord(font);
    }
    EXPECT_EQ(PrepareStringGlyphs(-1, "a", -1, nullptr, nullptr), -1);
}

TEST_F(GlyphRenderTest, NothingWhileSuspendedUnavailableOrInvalid)
{
    const int font = MakeTestFont(0, 0, 16);
    const CharUnit unit = {'a', 0, 0};
    Draw.GraphicsSuspended = 1;
    EXPECT_EQ(RenderGlyphsToTextCache(1, &unit, font), nullptr);
    Draw.GraphicsSuspended = 0;
    Platform.Calls.OutputUnavailable = [] { return 1; };
    EXPECT_EQ(RenderGlyphsToTextCache(1, &unit, font), nullptr);
    Platform.Install();
    EXPECT_EQ(RenderGlyphsToTextCache(1, &unit, font + 1), nullptr);
    EXPECT_EQ(Source().Batches, 0);
    EXPECT_NE(RenderGlyphsToTextCache(1, &unit, font), nullptr);
}

}  // namespace
