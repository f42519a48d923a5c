// Glyphs from Wine's GDI: the cache holds exactly the rows and levels that
// the glyph call gives, the default face is IPAGothic, and a glyph call or
// device context that fails ends the process with its line.
#include "font/glyph_render.h"
#include "gdi_font_fixture.h"
#include "launcher_driver.h"
#include "log_text.h"
#include <stdlib.h>

namespace {

// What the test itself asks of GDI for a character of a font.
struct SystemGlyph {
    GLYPHMETRICS Metrics = {};
    int Ascent = 0;
    uint32_t Size = 0;
    int Pitch = 0;
    std::vector<uint8_t> Bits;
};

// Selects the font into a memory DC and reads its ascent. It then calls GetGlyphOutlineA twice:
// first with size 0 and no buffer to learn the byte count, then to fill a buffer of that size. The
// old object goes back into the DC before the DC is deleted.
SystemGlyph FetchGlyph(HFONT font, unsigned code, UINT format)
{
    // Each MAT2 entry is a FIXED of fraction then whole part, so {0, 1} is 1.0 and this matrix
    // leaves the outline untransformed.
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    SystemGlyph g;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    g.Ascent = tm.tmAscent;
    g.Size = GetGlyphOutlineA(dc, code, format, &g.Metrics, 0, nullptr, &identity);
    g.Bits.resize(g.Size);
    GetGlyphOutlineA(dc, code, format, &g.Metrics, g.Size, g.Bits.data(), &identity);
    // Rows come padded to 4 bytes, so the row stride is the byte count per row, rounded down to a
    // multiple of 4; for example, 208 bytes over 13 rows gives 16.
    g.Pitch = (int)(g.Size / g.Metrics.gmBlackBoxY) & ~3;
    SelectObject(dc, old);
    DeleteDC(dc);
    return g;
}

// Only the first two bytes are read; a second byte makes a 16-bit code with the first byte high,
// as the glyph call takes it.
unsigned CodeOf(const char *c) { return c[1] ? (uint8_t)c[0] << 8 | (uint8_t)c[1] : (uint8_t)c[0]; }
// The font's Index key has the byte order reversed: for bytes 0x82, 0xA0, CodeOf gives 0x82A0 and
// this gives 0xA082.
int CacheCode(const char *c) { return (uint8_t)c[0] | (c[1] ? (uint8_t)c[1] << 8 : 0); }

class GdiGlyphTest : public GdiFontTest {
protected:
    // The font's entry for the character and its cell's first row.
    const GlyphEntry *Render(int font, const char *c, const uint8_t **cell)
    {
        // Renders the string's glyphs into the software cache so that the entry and its cell exist
        // before they are read.
        EXPECT_EQ(PrepareStringGlyphs(font, c, -1, nullptr, nullptr), 0);
        const FontRecord *f = LookupFontRecord(font);
        const GlyphEntry *e = f->Index[CacheCode(c)].Entry;
        *cell = f->CacheBitmap + (size_t)e->Slot * f->CellSize * f->BitmapPitch;
        return e;
    }
};

TEST_F(GdiGlyphTest, MonoCellsAreTheSystemRows)
{
    const int font = CreateFontToHandle(nullptr, 16, 6, 0, -1, -1, 0, -1, -1);
    ASSERT_GE(font, 0);
    const FontRecord *f = LookupFontRecord(font);
    for (const char *c : {"A", "あ", "表"}) {
        const uint8_t *cell;
        const GlyphEntry *e = Render(font, c, &cell);
        const SystemGlyph g = FetchGlyph((HFONT)f->FontObject, CodeOf(c), GGO_BITMAP);
        ASSERT_GT(g.Size, 0u) << c;
        EXPECT_EQ(e->Width, (int)g.Metrics.gmBlackBoxX) << c;
        EXPECT_EQ(e->Height, (int)g.Metrics.gmBlackBoxY) << c;
        EXPECT_EQ(e->Advance, g.Metrics.gmCellIncX) << c;
        EXPECT_EQ(e->OffsetX, g.Metrics.gmptGlyphOrigin.x) << c;
        // The cache measures OffsetY from the cell's top, so it is the ascent less GDI's
        // baseline-relative origin; for example, ascent 14 and origin 12 give 2.
        EXPECT_EQ(e->OffsetY, g.Ascent - g.Metrics.gmptGlyphOrigin.y) << c;
        int ink = 0;
        for (int r = 0; r < e->Height; r++)
            for (int i = 0; i < e->Width; i++) {
                // Mono bits run most significant first: pixel i of a row is bit 7 - i % 8 of byte
                // i / 8, in both GDI's rows and the cell.
                const int want = g.Bits[(size_t)r * g.Pitch + i / 8] >> (7 - i % 8) & 1;
                ink += want;
                ASSERT_EQ(cell[(size_t)r * f->BitmapPitch + i / 8] >> (7 - i % 8) & 1, want) << c << " " << i << "," << r;
            }
        // Needing some ink keeps a blank glyph from passing against a blank cell.
        EXPECT_GT(ink, 4) << c;
    }
}

TEST_F(GdiGlyphTest, GreyCellsAreTheLevelsLessOne)
{
    const int font = CreateFontToHandle(nullptr, 16, 6, 2, -1, -1, 0, -1, -1);
    ASSERT_GE(font, 0);
    const FontRecord *f = LookupFontRecord(font);
    // At weight 400 the face's own outline: 13 rows of 16 bytes.
    const int regular = CreateFontToHandle(nullptr, 16, 4, 2, -1, -1, 0, -1, -1);
    EXPECT_EQ(FetchGlyph((HFONT)LookupFontRecord(regular)->FontObject, CodeOf("あ"), GGO_GRAY4_BITMAP).Size, 208u);
    for (const char *c : {"A", "あ", "表"}) {
        const uint8_t *cell;
        const GlyphEntry *e = Render(font, c, &cell);
        const SystemGlyph g = FetchGlyph((HFONT)f->FontObject, CodeOf(c), GGO_GRAY4_BITMAP);
        ASSERT_EQ(e->Width, (int)g.Metrics.gmBlackBoxX) << c;
        ASSERT_EQ(e->Height, (int)g.Metrics.gmBlackBoxY) << c;
        int partial = 0;
        for (int r = 0; r < e->Height; r++)
            for (int i = 0; i < e->Width; i++) {
                const int level = g.Bits[(size_t)r * g.Pitch + i];
                // Levels strictly between 0 and 16 show that the glyph really is grey and not just
                // on or off.
                partial += level > 0 && level < 16;
                // GRAY4 levels run 0 to 16; the cache keeps 0 and stores the others less one, so
                // 16 becomes 15 and 1 becomes 0.
                ASSERT_EQ(cell[(size_t)r * f->BitmapPitch + i], level ? level - 1 : 0) << c << " " << i << "," << r;
            }
        EXPECT_GT(partial, 0) << c;
    }
}

// "ＭＳ ゴシック" and the empty face are IPAGothic in Morva's Wine prefix
// (and another face's glyphs are told apart).
TEST_F(GdiGlyphTest, DefaultFaceIsIPAGothic)
{
    const int gothic = CreateFontToHandle("IPAGothic", 16, 6, 0, -1, -1, 0, -1, -1);
    const int byDefault = CreateFontToHandle(nullptr, 16, 6, 0, -1, -1, 0, -1, -1);
    const int named = CreateFontToHandle("ＭＳ ゴシック", 16, 6, 0, -1, -1, 0, -1, -1);
    const int mincho = CreateFontToHandle("IPAMincho", 16, 6, 0, -1, -1, 0, -1, -1);
    auto same = [&](int font, const char *c) {
        const uint8_t *a, *b;
        const GlyphEntry *ea = Render(font, c, &a), *eb = Render(gothic, c, &b);
        // Both cells are compared with the first font's pitch over its glyph height, after the
        // metrics have matched.
        const int pitch = LookupFontRecord(font)->BitmapPitch;
        return ea->Width == eb->Width && ea->Height == eb->Height && ea->OffsetX == eb->OffsetX &&
               ea->OffsetY == eb->OffsetY && ea->Advance == eb->Advance &&
               memcmp(a, b, (size_t)pitch * ea->Height) == 0;
    };
    for (const char *c : {"表", "示", "A", "g"}) {
        EXPECT_TRUE(same(byDefault, c)) << c;
        EXPECT_TRUE(same(named, c)) << c;
    }
    // A different face must fail the comparison, or a passing match would prove nothing.
    EXPECT_FALSE(same(mincho, "表"));
}

DWORD WINAPI FailingOutline(HDC, UINT, UINT, LPGLYPHMETRICS, DWORD, LPVOID, const MAT2 *) { return GDI_ERROR; }
HDC WINAPI NoDC(HDC) { return nullptr; }

// A glyph that cannot be had ends the process; the child runs this with
// MORVA_FONT_FATAL naming what fails.
TEST_F(GdiGlyphTest, FatalChild)
{
    const char *what = getenv("MORVA_FONT_FATAL");
    // Skipped in a normal run, because this test ends its own process.
    if (!what) GTEST_SKIP() << "runs only as the child of GlyphFailuresEndTheProcess";
    const int font = CreateFontToHandle(nullptr, 16, 6, 0, -1, -1, 0, -1, -1);
    ASSERT_GE(font, 0);
    if (!strcmp(what, "dc")) Gdi.Calls.CreateCompatibleDC = NoDC;
    else Gdi.Calls.GetGlyphOutlineA = FailingOutline;
    // Measuring needs the glyph, so the failing call is reached here; returning at all is the
    // failure.
    MeasureStringWidth("a", -1, font, 0);
    ADD_FAILURE() << "the measure came back";
}

TEST(GdiGlyphFailure, GlyphFailuresEndTheProcess)
{
    const struct {
        const char *What, *Text;
    } cases[] = {
        {"dc", "テキストキャッシュサーフェスのＤＣの取得に失敗しました\r\n"},
        {"outline", "GetGlyphOutline 関数が失敗しました\r\n"},
    };
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The child is this same executable, limited to FatalChild.
    const std::string command = std::string("\"") + exe + "\" --gtest_filter=GdiGlyphTest.FatalChild";
    for (const auto &c : cases) {
        // Set before the launch so the child inherits it, and cleared right after so later tests
        // in this process do not see it.
        SetEnvironmentVariableA("MORVA_FONT_FATAL", c.What);
        Launched child = StartLauncher(command.c_str(), RunDir((std::string("fatal-") + c.What).c_str()));
        SetEnvironmentVariableA("MORVA_FONT_FATAL", nullptr);
        // The child must exit with 0xFFFFFFFF and leave the failure's line in its log.
        EXPECT_EQ(WaitForExit(child, 60000), 0xFFFFFFFFu) << c.What;
        EXPECT_TRUE(Has(ReadLog(child), c.Text)) << ReadLog(child);
    }
}

}  // namespace
