// Fonts in a started library, in software rendering and on DirectDraw: the
// default font made by the start; each font's work surface, made with it in
// the screen's size and depth, made again once lost, deleted with it; text
// drawn on the back screen, edged and anti-aliased; and text on software
// screens of every depth over a desktop of another.
#include "core/routines.h"
#include "draw_fixture.h"
#include "font/font.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/draw_screen.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "memimg/memimg.h"
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

class FontScreen : public GraphTest, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        StartIn(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Software, FontScreen, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, FontScreen, testing::Values(Render::DirectDraw));

TEST_P(FontScreen, WorkSurfaceFollowsItsFont)
{
    EXPECT_EQ(IsFontHandleValid(GetBaseFontHandle()), 1);
    for (int type : {0, 2, 3}) {
        SCOPED_TRACE(type);
        const int font = CreateFontToHandle("", 16, 6, type, -1, -1, 0, -1, -1);
        FontRecord *f = LookupFontRecord(font);
        ASSERT_NE(f, nullptr);
        Surface2DRecord *s = GetSurface2D(f->WorkSurface);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Width, 640);
        EXPECT_EQ(s->Height, 480);
        SurfaceData *data = GetSurfaceData(s->Data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->Format.AlphaChFlag, type & 2 ? 1 : 0);
        EXPECT_EQ(data->Format.ColorBitDepth, 32);
        EXPECT_EQ(data->Format.Texture, 0);

        // Nothing is made while the surface lives; once deleted it is made anew.
        const int first = f->WorkSurface;
        EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
        EXPECT_EQ(f->WorkSurface, first);
        DeleteSurface2D(first);
        EXPECT_EQ(f->WorkSurfaceNeeded, 1);
        EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
        EXPECT_EQ(f->WorkSurfaceNeeded, 0);
        const int second = f->WorkSurface;
        ASSERT_NE(GetSurface2D(second), nullptr);
        EXPECT_NE(second, first);

        EXPECT_EQ(DestroyFontHandle(font), 0);
        EXPECT_EQ(LookupSurface2D(second), nullptr);
    }
}

// Text through the string draw onto the back screen.
class FontText : public DrawTest, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        StartIn(GetParam());
        ResetDrawing();
    }
};

INSTANTIATE_TEST_SUITE_P(Software, FontText, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, FontText, testing::Values(Render::DirectDraw));

const char Sample[] = "表示テスト";
const uint32_t Ground = 0x1E3C5A;  // the background ResetDrawing clears to
const IntRect Area = {0, 0, 256, 48};
const int TextX = 20, TextY = 10;

// The glyph images of the drawn text at (x, y), each at its pen.
std::vector<IntRect> GlyphBoxes(int font, const char *text, int x, int y)
{
    const FontRecord *f = LookupFontRecord(font);
    std::vector<IntRect> boxes;
    int pen = 0;
    for (const char *p = text; *p;) {
        unsigned code = (uint8_t)*p;
        if (IsCharLeadByte(p, 1) && p[1]) code |= (unsigned)(uint8_t)p[1] << 8, p++;
        p++;
        const GlyphEntry *e = f->Index[code].Entry;
        if (!f->Index[code].Cached || !e) return {};
        const int left = x + pen + e->OffsetX, top = y + e->OffsetY;
        boxes.push_back({left, top, left + e->Width, top + e->Height});
        pen += e->Advance + f->Spacing;
    }
    return boxes;
}

bool InBoxes(const std::vector<IntRect> &boxes, int x, int y)
{
    for (const IntRect &b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    return false;
}

// White text with a black edge: the background untouched outside the glyph
// images; inside them the body white, every body pixel's four neighbours body
// or edge, every edge pixel beside the body. The text drawn twice in one call
// lands where the text drawn again at its measured width does.
TEST_P(FontText, EdgedTextOnTheBackScreen)
{
    const int font = CreateFontToHandle("", 16, 6, 1, -1, 1, 0, -1, -1);
    ASSERT_GE(font, 0);
    const uint32_t white = EncodeScreenColor(255, 255, 255), black = EncodeScreenColor(0, 0, 0);
    ASSERT_EQ(DrawFontString(TextX, TextY, Sample, white, font, black, 0), 0);
    const std::vector<IntRect> boxes = GlyphBoxes(font, Sample, TextX, TextY);
    ASSERT_EQ(boxes.size(), 5u);
    const RgbPixels px = BackRgb(Area);
    const int w = Area.right, h = Area.bottom;
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? Ground : px[(size_t)y * w + x]; };
    // An edge of 1 is the four neighbours of every body pixel.
    auto ringed = [&](int x, int y, uint32_t want, bool all) {
        static const int beside[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        int n = 0;
        for (const auto &d : beside) n += all ? at(x + d[0], y + d[1]) != Ground : at(x + d[0], y + d[1]) == want;
        return all ? n == 4 : n > 0;
    };
    int bodies = 0, edges = 0, faults = 0;
    std::string first;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t c = at(x, y);
            bool ok;
            if (!InBoxes(boxes, x, y))
                ok = c == Ground;
            else if (c == 0xFFFFFF)
                ok = ringed(x, y, 0, true), bodies++;
            else if (c == 0)
                ok = ringed(x, y, 0xFFFFFF, false), edges++;
            else
                ok = c == Ground;
            if (!ok && faults++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") = " + std::to_string(c);
        }
    EXPECT_EQ(faults, 0) << "first: " << first;
    EXPECT_GT(bodies, 100);
    EXPECT_GT(edges, 100);

    const int width = MeasureStringWidth(Sample, -1, font, 0);
    EXPECT_GT(width, boxes.back().left - TextX);
    ClearDrawTarget();
    DrawFontString(TextX, TextY, Sample, white, font, black, 0);
    DrawFontString(TextX + width, TextY, Sample, white, font, black, 0);
    const RgbPixels apart = BackRgb(Area);
    ClearDrawTarget();
    const std::string twice = std::string(Sample) + Sample;
    ASSERT_EQ(DrawFontString(TextX, TextY, twice.c_str(), white, font, black, 0), 0);
    const PixelDiff diff = ComparePixels(BackRgb(Area), apart, w);
    EXPECT_EQ(diff.Count, 0) << diff.First;
    DestroyFontHandle(font);
}

// Anti-aliased text goes through the font's work surface: the background
// untouched outside the glyph images, and inside them white over the
// background at the glyph's levels, from untouched to the top one.
TEST_P(FontText, AntialiasedTextBlendsOverTheBackground)
{
    const int font = CreateFontToHandle("", 16, 6, 2, -1, -1, 0, -1, -1);
    ASSERT_GE(font, 0);
    ASSERT_EQ(DrawFontString(TextX, TextY, Sample, EncodeScreenColor(255, 255, 255), font, 0, 0), 0);
    const std::vector<IntRect> boxes = GlyphBoxes(font, Sample, TextX, TextY);
    ASSERT_EQ(boxes.size(), 5u);
    const RgbPixels px = BackRgb(Area);
    int full = 0, between = 0, faults = 0;
    for (int y = 0; y < Area.bottom; y++)
        for (int x = 0; x < Area.right; x++) {
            const uint32_t c = px[(size_t)y * Area.right + x];
            const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
            if (!InBoxes(boxes, x, y)) {
                faults += c != Ground;
                continue;
            }
            // One level t over (30, 60, 90): each channel moved by the same share toward 255.
            faults += r < 30 || g < 60 || b < 90 || std::abs((r - 30) * 165 - (b - 90) * 225) > 4 * 225;
            full += r >= 235;  // the top level, 15 of 16
            between += r > 30 && r < 235;
        }
    EXPECT_EQ(faults, 0);
    EXPECT_GT(full, 50);
    EXPECT_GT(between, 20);
    DestroyFontHandle(font);
}

// Software screens in window mode over Wine's 32-bit desktop, whose depth the
// display reports: asked for at 32, 16 and 8 bits (16-bit screens, and 32-bit
// ones at 8). Twenty characters, mono and anti-aliased, show on each the
// picture that the 32-bit screen shows, in that screen's colours; no draw is
// refused.
class FontTextSoftwareDepths : public DrawTest {};

TEST_F(FontTextSoftwareDepths, TextOnEverySoftwareScreen)
{
    const char *text = "Morva draws 16 bits.";
    ASSERT_EQ(strlen(text), 20u);
    // The colour as a screen of the kind keeps it.
    auto kept = [](int kind, uint32_t c) {
        const PixelFormat *f = GetStandardPixelFormat(kind, 0, 0);
        int r, g, b;
        DecodePixel(f, EncodePixel(f, c >> 16 & 255, c >> 8 & 255, c & 255, 255), &r, &g, &b, nullptr);
        return (uint32_t)(r << 16 | g << 8 | b);
    };
    RgbPixels reference[2];  // mono, anti-aliased on the 32-bit screen
    for (int depth : {32, 16, 8}) {
        StartIn(Render::Software, depth);
        ResetDrawing();
        const int kind = Screen.BackImage.Kind;
        SCOPED_TRACE("asked " + std::to_string(depth) + ", display " + std::to_string(Screen.ColorDepth) +
                     ", screens " + (kind == MemImgColor16 ? "16" : "32"));
        if (depth != 8) {
            ASSERT_EQ(kind, depth == 16 ? MemImgColor16 : MemImgColor32);
        }
        for (int aa = 0; aa < 2; aa++) {
            SCOPED_TRACE(aa ? "anti-aliased" : "mono");
            const int font = CreateFontToHandle("", 16, 6, aa ? 2 : 0, -1, -1, 0, -1, -1);
            ASSERT_GE(font, 0);
            EXPECT_EQ(LookupFontRecord(font)->FontType, aa ? 2 : 0);
            ClearDrawTarget();
            Log->Clear();
            ASSERT_EQ(DrawFontString(TextX, TextY, text, EncodeScreenColor(255, 255, 255), font, 0, 0), 0);
            EXPECT_EQ(Log->Text().find("描画できません"), std::string::npos) << Log->Text();
            const RgbPixels got = BackRgb(Area);
            DestroyFontHandle(font);
            if (depth == 32) {
                reference[aa] = got;
                int inked = 0;
                for (uint32_t c : got) inked += c != Ground;
                EXPECT_GT(inked, 300);
                continue;
            }
            RgbPixels want = reference[aa];
            for (uint32_t &c : want) c = kept(kind, c);
            // Anti-aliased pixels blend in 5 and 6 bits on a 16-bit screen.
            const PixelDiff diff = ComparePixels(got, want, Area.right, aa && kind == MemImgColor16 ? 12 : 0);
            EXPECT_EQ(diff.Count, 0) << diff.First;
        }
    }
}

}  // namespace
