// Blended and anti-aliased text through the work image onto a screen image:
// the fast text loops and blits give the pixels of the plain references, the
// screen changes only inside the string's box and the clip, the draw clip and
// bright come back, text in the work image's old key still shows, and the
// draw that measures the string on its way draws as the one measured first.
#include "core/kernel_settings.h"
#include "core/rect.h"
#include "font/text_work.h"
#include "font/soft_text_avx2.h"
#include "build_log.h"
#include "font_test_base.h"
#include "memimg/blend_tables.h"
#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

namespace {

class TextWorkTest : public FontTestBase {
protected:
    void SetUp() override
    {
        FontTestBase::SetUp();
        BuildBlendTables();
        // Wide enough for whole groups of eight and a tail in each row.
        std::vector<int> levels(21 * 13);
        uint32_t s = 99;
        for (int &l : levels) l = (int)((s ^= s << 13, s ^= s >> 17, s ^= s << 5) % 17);
        Platform.Glyphs.Given['W'] = MakeFakeGlyph(21, 13, levels, 1, 13, 22);
    }
    void TearDown() override
    {
        for (MEMIMG *m : {&Screen, &Work}) FreeMEMIMG(m);
        Kernels.MmxBlend = 0;
        FontTestBase::TearDown();
    }
    // A screen of the depth with a pattern on it, and a screen-sized work
    // image (with alpha for anti-aliased types) holding leftovers.
    void MakeImages(int depth, int type)
    {
        for (MEMIMG *m : {&Screen, &Work}) FreeMEMIMG(m);
        FakeFontPlatform::Depth() = depth;
        const int kind = depth == 32 ? MemImgColor32 : MemImgColor16;
        ASSERT_EQ(SetupMEMIMG(&Screen, W, H, -1, 0, kind, 0, 0, 0), 0);
        ASSERT_EQ(SetupMEMIMG(&Work, W, H, -1, 0, kind, 0, type & 2 ? 1 : 0, 0), 0);
        for (int y = 0; y < H; y++)
            for (int i = 0; i < Screen.Pitch; i++) Screen.Pixels[y * Screen.Pitch + i] = (uint8_t)(i * 7 + y * 13);
        memset(Work.Pixels, 0x77, (size_t)Work.Pitch * H);
    }
    std::vector<uint8_t> Pixels() const { return {Screen.Pixels, Screen.Pixels + (size_t)Screen.Pitch * H}; }

    enum { W = 120, H = 40 };
    MEMIMG Screen = {}, Work = {};
};

TEST_F(TextWorkTest, LoopsAndBlitsMatchTheReferences)
{
    struct Case {
        int Type, Depth, Mode, Param;
        uint32_t Bright;
        IntRect Clip;
        int Mmx = 0, Plain = 0;  // Plain: the text loops without AVX2
        int X = 7;
    } cases[] = {
        {2, 32, BlendNone, 255, BrightWhite, {0, 0, W, H}},
        {2, 16, BlendNone, 255, BrightWhite, {0, 0, W, H}},
        {3, 32, BlendAlpha, 160, 0x80C0FF, {0, 0, W, H}},
        {3, 16, BlendAdd, 200, BrightWhite, {0, 0, W, H}},
        {2, 32, BlendSubtract, 90, BrightWhite, {13, 3, 61, 17}},
        {2, 16, BlendAlpha, 128, BrightWhite, {20, 0, 45, H}},
        {0, 32, BlendAlpha, 128, BrightWhite, {0, 0, W, H}},
        {0, 16, BlendMultiply, 255, 0xFF8040, {9, 5, 70, 30}},
        {1, 32, BlendAdd, 255, BrightWhite, {0, 0, W, H}},
        {0, 16, BlendAlpha, 128, BrightWhite, {0, 0, W, H}},
        {1, 16, BlendAlpha, 128, 0xC08040, {3, 1, 100, 38}},
        {1, 16, BlendAdd, 255, BrightWhite, {0, 0, W, H}},
        {1, 32, BlendAlpha, 128, BrightWhite, {0, 0, W, H}},
        {0, 32, BlendSubtract, 255, BrightWhite, {0, 0, W, H}, 1},
        {0, 16, BlendAlpha, 60, BrightWhite, {11, 6, 57, 16}},
        {3, 32, BlendNone, 255, BrightWhite, {0, 0, W, H}},
        {3, 32, BlendNone, 255, BrightWhite, {4, 2, 90, 30}, 0, 1},
        {3, 16, BlendNone, 255, BrightWhite, {0, 0, 50, H}},
        // Edged text on 32 bits in each mode the kernels draw eight pixels
        // at a time: glyphs cut on the left and right, at the target's left
        // edge down to their last few pixels, and at its right edge, where a
        // row's last eight pixels would pass its end.
        {3, 32, BlendAdd, 200, BrightWhite, {0, 0, W, H}},
        {3, 32, BlendSubtract, 90, BrightWhite, {13, 3, 61, 17}},
        {3, 32, BlendNone, 255, BrightWhite, {0, 0, W, H}, 0, 0, -19},
        {3, 32, BlendNone, 255, BrightWhite, {0, 0, W, H}, 0, 0, W - 45},
        {3, 32, BlendAdd, 255, BrightWhite, {0, 0, W, H}, 0, 0, W - 60},
        // Mono text at alpha 128 on 32 bits, eight pixels at a time: cut
        // glyphs, and rows that end within eight pixels of the target's edge;
        // and four at a time without AVX2.
        {0, 32, BlendAlpha, 128, BrightWhite, {13, 3, 61, 17}},
        {0, 32, BlendAlpha, 128, BrightWhite, {0, 0, W, H}, 0, 0, W - 45},
        {0, 32, BlendAlpha, 128, BrightWhite, {13, 3, 61, 17}, 0, 1},
    };
    const char text[] = "WaW bWc";
    const int y = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << " depth " << c.Depth << " mode " << c.Mode << " x " << c.X);
        const int x = c.X;
        const int font = MakeTestFont(c.Type, c.Type & 1, 24, 18);
        ASSERT_GE(font, 0);
        const uint32_t colour = c.Depth == 32 ? 0xF0E0D0 : 0xF79E, edge = c.Depth == 32 ? 0x203040 : 0x2104;
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.Bright = c.Bright;
        Draw.DrawClipRect = c.Clip;
        Kernels.MmxBlend = c.Mmx;
        const int level = Kernels.SimdLevel;
        if (c.Plain) Kernels.SimdLevel = std::min(level, 1);
        TextExtent size = {0, 0};
        DrawGlyphString(0, x, y, 0, 1.0, 1.0, text, colour, nullptr, nullptr, 0, font, edge, -1, 0, &size);
        std::vector<uint8_t> drawn[2];
        for (int reference = 0; reference < 2; reference++) {
            MakeImages(c.Depth, c.Type);
            const std::vector<uint8_t> before = Pixels();
            Kernels.Reference = reference;
            ASSERT_EQ(DrawStringThroughWorkImage(&Work, &Screen, x, y, text, colour, font, edge, 0, size, nullptr), 0);
            Kernels.Reference = 0;
            drawn[reference] = Pixels();
            EXPECT_EQ(Draw.DrawClipRect.left, c.Clip.left);
            EXPECT_EQ(Draw.DrawClipRect.bottom, c.Clip.bottom);
            EXPECT_EQ(Draw.Bright, c.Bright);
            // Only the string's box inside the clip changes, and something in it does.
            IntRect box = {x, y, x + size.cx, y + size.cy};
            ClipRectByRect(&box, &c.Clip);
            const int bytes = c.Depth / 8;
            int changed = 0;
            for (int py = 0; py < H; py++)
                for (int px = 0; px < W; px++) {
                    const size_t at = (size_t)py * Screen.Pitch + (size_t)px * bytes;
                    const bool same = memcmp(&before[at], &drawn[reference][at], bytes) == 0;
                    const bool inside = px >= box.left && px < box.right && py >= box.top && py < box.bottom;
                    if (!inside) {
                        ASSERT_TRUE(same) << px << "," << py;
                    }
                    changed += !same;
                }
            EXPECT_GT(changed, 0);
        }
        Kernels.SimdLevel = level;
        EXPECT_TRUE(drawn[0] == drawn[1]);
        RemoveFontRecord(font);
    }
}

// The work image's key moves off the text colour, so black mono text drawn
// over a work image keyed with black still shows.
TEST_F(TextWorkTest, TextInTheOldKeyShows)
{
    const int font = MakeTestFont(0, 0, 24, 18);
    MakeImages(32, 0);
    Work.TransColor = 0;
    memset(Screen.Pixels, 0xFF, (size_t)Screen.Pitch * H);
    Draw.BlendMode = BlendAlpha;
    Draw.BlendParam = 255;
    Draw.DrawClipRect = {0, 0, W, H};
    TextExtent size = {0, 0};
    DrawGlyphString(0, 0, 0, 0, 1.0, 1.0, "W", 0, nullptr, nullptr, 0, font, 0, -1, 0, &size);
    ASSERT_EQ(DrawStringThroughWorkImage(&Work, &Screen, 0, 0, "W", 0, font, 0, 0, size, nullptr), 0);
    EXPECT_NE(Work.TransColor, 0u);
    int black = 0;
    for (int py = 0; py < H; py++)
        for (int px = 0; px < W; px++) black += ((const uint32_t *)(Screen.Pixels + py * Screen.Pitch))[px] == 0;
    EXPECT_GT(black, 0);
}

// The key moves off the colours as the bright shades them: blue 1 at half
// bright is written 0, which must not be the key that leaves it out (the
// edge colour, unused by mono text, keeps the key from moving off 0 by chance).
TEST_F(TextWorkTest, TextShadedToTheKeyShows)
{
    const int font = MakeTestFont(0, 0, 24, 18);
    for (int vertical = 0; vertical < 2; vertical++) {
        MakeImages(32, 0);
        Work.TransColor = 0;
        memset(Screen.Pixels, 0xFF, (size_t)Screen.Pitch * H);
        Draw.BlendMode = BlendAlpha;
        Draw.BlendParam = 128;
        Draw.Bright = 0x808080;
        Draw.DrawClipRect = {0, 0, W, H};
        TextExtent size = {0, 0};
        DrawGlyphString(0, 30, 0, 0, 1.0, 1.0, "W", 1, nullptr, nullptr, 0, font, 5, -1, vertical, &size);
        ASSERT_EQ(DrawStringThroughWorkImage(&Work, &Screen, 30, 0, "W", 1, font, 5, vertical, size, nullptr), 0);
        int darker = 0;
        for (int py = 0; py < H; py++)
            for (int px = 0; px < W; px++) darker += ((const uint32_t *)(Screen.Pixels + py * Screen.Pitch))[px] != 0xFFFFFFFFu;
        EXPECT_GT(darker, 0) << "vertical " << vertical;
    }
}

// Strings whose glyphs cannot simply be blended one by one give the plain
// path's pixels too: glyphs that overlap (their shared pixels blend once),
// glyphs wider than the loops' bit window, a glyph too big for one strip of
// the edged loop's scratch rows, and a string with more glyphs than the cache
// holds, so that the walk renders over cells of earlier glyphs.
TEST_F(TextWorkTest, OverlappingWideAndEvictedGlyphsMatchTheReference)
{
    std::vector<int> levels(200 * 40);
    uint32_t r = 7;
    for (int &l : levels) l = (int)((r ^= r << 13, r ^= r >> 17, r ^= r << 5) % 17);
    auto part = [&](int n) { return std::vector<int>(levels.begin(), levels.begin() + n); };
    Platform.Glyphs.Given['L'] = MakeFakeGlyph(70, 13, part(70 * 13), 1, 13, 72);
    Platform.Glyphs.Given['O'] = MakeFakeGlyph(30, 13, part(30 * 13), 0, 13, 20);
    Platform.Glyphs.Given['H'] = MakeFakeGlyph(200, 40, levels, 0, 13, 201);
    const char many[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 glyphs into a cache of 20
    const struct {
        const char *Text;
        int Cell, LineHeight, Capacity;
    } strings[] = {{"OOO", 80, 18, 0}, {"L", 80, 18, 0}, {"H", 210, 44, 0}, {many, 80, 18, 20}};
    const int modes[][2] = {{BlendAlpha, 128}, {BlendNone, 255}};
    for (const auto &str : strings)
        for (const auto &mode : modes)
            for (int type = 0; type < 4; type++)
                for (int depth : {16, 32}) {
                    // Mono text without a blend is drawn straight, not through the work image.
                    if (type < 2 && mode[0] == BlendNone) continue;
                    SCOPED_TRACE(testing::Message() << str.Text << " mode " << mode[0] << " type " << type << " depth " << depth);
                    Draw.BlendMode = mode[0];
                    Draw.BlendParam = mode[1];
                    Draw.DrawClipRect = {0, 0, W, H};
                    const uint32_t colour = depth == 32 ? 0xF0E0D0 : 0xF79E, edge = depth == 32 ? 0x203040 : 0x2104;
                    std::vector<uint8_t> drawn[2];
                    for (int reference = 0; reference < 2; reference++) {
                        // A fresh cache each time, so that both draws render alike.
                        const int font = MakeTestFont(type, type & 1, str.Cell, str.LineHeight, str.Capacity);
                        ASSERT_GE(font, 0);
                        TextExtent size = {0, 0};
                        DrawGlyphString(0, 2, 3, 0, 1.0, 1.0, str.Text, colour, nullptr, nullptr, 0, font, edge, -1, 0,
                                        &size);
                        MakeImages(depth, type);
                        Kernels.Reference = reference;
                        ASSERT_EQ(DrawStringThroughWorkImage(&Work, &Screen, 2, 3, str.Text, colour, font, edge, 0, size,
                                                             nullptr),
                                  0);
                        Kernels.Reference = 0;
                        drawn[reference] = Pixels();
                        RemoveFontRecord(font);
                    }
                    EXPECT_TRUE(drawn[0] == drawn[1]);
                }
}

// Edged glyphs are blitted from pixels kept from their cells: each draw in
// a run of them on one font gives the plain path's pixels (on a font that
// went through the same run) when the pixels are current, after the body,
// the edge or the depth changed, and after the walk rendered glyphs over
// cells that kept pixels of others (a cache of 20).
TEST_F(TextWorkTest, KeptEdgedPixelsFollowColoursDepthsAndRenderedCells)
{
    const struct {
        const char *Text;
        int Depth;
        uint32_t Colour, Edge;
    } steps[] = {
        {"ABCDE", 32, 0xF0E0D0, 0x203040},
        {"ABCDE", 32, 0xF0E0D0, 0x203040},
        {"FGHIJKLMNOPQRST", 32, 0xF0E0D0, 0x203040},
        {"UVWXY", 32, 0xF0E0D0, 0x203040},  // over the cells of A to E
        {"ABCDE", 32, 0xF0E0D0, 0x203040},  // over those of F to J
        {"UVWXY", 32, 0x10E020, 0x203040},
        {"UVWXY", 32, 0x10E020, 0x9000F0},
        {"UVWXY", 16, 0xF79E, 0x2104},
        {"FGHIJ", 16, 0xF79E, 0x2104},
        {"UVWXYABCDE", 32, 0xF0E0D0, 0x203040},
    };
    int fonts[2];
    for (int &font : fonts) {
        font = MakeTestFont(3, 1, 24, 18, 20);
        ASSERT_GE(font, 0);
    }
    Draw.BlendMode = BlendNone;
    Draw.BlendParam = 255;
    Draw.DrawClipRect = {0, 0, W, H};
    int step = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << step++);
        std::vector<uint8_t> drawn[2];
        for (int reference = 0; reference < 2; reference++) {
            TextExtent size = {0, 0};
            DrawGlyphString(0, 3, 2, 0, 1.0, 1.0, s.Text, s.Colour, nullptr, nullptr, 0, fonts[reference], s.Edge, -1, 0,
                            &size);
            MakeImages(s.Depth, 3);
            Kernels.Reference = reference;
            ASSERT_EQ(DrawStringThroughWorkImage(&Work, &Screen, 3, 2, s.Text, s.Colour, fonts[reference], s.Edge, 0, size,
                                                 nullptr),
                      0);
            Kernels.Reference = 0;
            drawn[reference] = Pixels();
        }
        EXPECT_TRUE(drawn[0] == drawn[1]);
    }
    for (int font : fonts) RemoveFontRecord(font);
}

// The draw that measures the string on its way (the walk that collects the
// glyphs gives the size) answers and draws as the string measured first and
// drawn by the plain reference: glyph by glyph, after the walk found boxes
// that meet (all of them shown, or only the first), after the walk rendered
// over kept cells, and where the glyphs are never collected (type 2, vertical
// text, a blend); and a work image the font cannot write into fails alike
// with its log line, the screen untouched.
TEST_F(TextWorkTest, MeasuringOnTheWayDrawsAsMeasuringFirst)
{
    BuildLog log;
    std::vector<int> levels(30 * 13);
    uint32_t r = 5;
    for (int &l : levels) l = (int)((r ^= r << 13, r ^= r >> 17, r ^= r << 5) % 17);
    Platform.Glyphs.Given['O'] = MakeFakeGlyph(30, 13, levels, 0, 13, 20);
    const char many[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 glyphs into a cache of 20
    struct Case {
        const char *Text;
        int Type, Depth, Mode, Param, Vertical, Capacity;
        IntRect Clip;
        int WorkAlpha = -1;  // -1: as the type needs
    } cases[] = {
        {"WaW bWc", 3, 32, BlendNone, 255, 0, 0, {0, 0, W, H}},
        {"WaW bWc", 3, 16, BlendAdd, 200, 0, 0, {9, 5, 70, 30}},
        {"WaW bWc", 0, 32, BlendAlpha, 128, 0, 0, {0, 0, W, H}},
        {"OOO", 3, 32, BlendNone, 255, 0, 0, {0, 0, W, H}},
        {"OOO", 3, 32, BlendNone, 255, 0, 0, {0, 0, 21, H}},
        {many, 3, 32, BlendNone, 255, 0, 20, {0, 0, W, H}},
        {"WaW bWc", 2, 32, BlendNone, 255, 0, 0, {0, 0, W, H}},
        {"WaW bWc", 3, 32, BlendAlpha, 128, 1, 0, {0, 0, W, H}},
        {"WaW bWc", 3, 16, BlendNone, 255, 0, 0, {0, 0, W, H}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Text << " type " << c.Type << " depth " << c.Depth << " mode " << c.Mode
                                        << " vertical " << c.Vertical);
        const uint32_t colour = c.Depth == 32 ? 0xF0E0D0 : 0xF79E, edge = c.Depth == 32 ? 0x203040 : 0x2104;
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.DrawClipRect = c.Clip;
        std::vector<uint8_t> drawn[2];
        int results[2];
        std::string logs[2];
        for (int measuring = 0; measuring < 2; measuring++) {
            // A fresh cache each time, so that both draws render alike.
            const int font = MakeTestFont(c.Type, c.Type & 1, 80, 18, c.Capacity);
            ASSERT_GE(font, 0);
            MakeImages(c.Depth, c.Type);
            if (c.WorkAlpha >= 0) {
                FreeMEMIMG(&Work);
                ASSERT_EQ(SetupMEMIMG(&Work, W, H, -1, 0, c.Depth == 32 ? MemImgColor32 : MemImgColor16, 0,
                                      c.WorkAlpha, 0),
                          0);
            }
            const std::vector<uint8_t> before = Pixels();
            log.Clear();
            if (measuring) {
                results[1] = MeasureAndDrawThroughWorkImage(&Work, &Screen, 2, 3, c.Text, colour, font, edge,
                                                            c.Vertical, nullptr);
            } else {
                TextExtent size = {0, 0};
                DrawGlyphString(0, 2, 3, 0, 1.0, 1.0, c.Text, colour, nullptr, nullptr, 0, font, edge, -1, c.Vertical,
                                &size);
                Kernels.Reference = 1;
                results[0] = DrawStringThroughWorkImage(&Work, &Screen, 2, 3, c.Text, colour, font, edge, c.Vertical,
                                                        size, nullptr);
                Kernels.Reference = 0;
            }
            logs[measuring] = log.Text();
            drawn[measuring] = Pixels();
            EXPECT_EQ(Draw.DrawClipRect.right, c.Clip.right);
            EXPECT_EQ(drawn[measuring] != before, results[measuring] == 0);
            RemoveFontRecord(font);
        }
        EXPECT_EQ(results[1], results[0]);
        EXPECT_EQ(logs[1], logs[0]);
        EXPECT_TRUE(drawn[1] == drawn[0]);
    }
}

}  // namespace
