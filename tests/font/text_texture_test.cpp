// The texture path of the string draw over a recording stand-in of the graph
// draws: where each glyph's edge and body are drawn from and to, in each
// direction, plain and scaled, and the draw state put back after each glyph.
#include "font/glyph_render.h"
#include "font/text_draw.h"
#include "font_test_base.h"
#include <sstream>
#include <string>
#include <vector>

namespace {

const int CacheGraph = 7, EdgeGraph = 8, DerivedGraph = 40;

// Every graph call of the texture path as a line of text; the setters change
// Draw as the real ones do, so that what is put back can be seen.
struct GraphCallLog {
    std::vector<std::string> Calls;
    std::vector<std::vector<float>> Quads;   // corners of each quad drawn
    std::vector<IntRect> Clips;              // every clip set
    int RefuseDerive = 0;

    static GraphCallLog *&Current()
    {
        static GraphCallLog *current;
        return current;
    }
    static void Add(const std::string &s) { Current()->Calls.push_back(s); }
    template <class... T>
    static std::string Line(const char *name, T... v)
    {
        std::ostringstream o;
        o << name;
        ((o << ' ' << v), ...);
        return o.str();
    }
    void Install(FontPlatformCalls &calls)
    {
        Current() = this;
        calls.SelectBlendGraph = [](int g, int p, int r) {
            Add(Line("blend", g, p, r));
            Draw.BlendGraph = g, Draw.BorderParam = p, Draw.BorderRange = r;
            return 0;
        };
        calls.SetBright = [](uint32_t rgb) {
            std::ostringstream o;
            o << "bright " << std::hex << rgb;
            Add(o.str());
            Draw.Bright = rgb & 0xFFFFFF;
            return 0;
        };
        calls.SetClip = [](int x1, int y1, int x2, int y2) {
            Add(Line("clip", x1, y1, x2, y2));
            Draw.DrawClipRect = {x1, y1, x2, y2};
            Current()->Clips.push_back({x1, y1, x2, y2});
            return 0;
        };
        calls.DrawGraphPart = [](int x, int y, int sx, int sy, int w, int h, int g, int t, int m) {
            return Add(Line("part", x, y, sx, sy, w, h, g, t, m)), 0;
        };
        calls.DrawGraphPartStretched = [](int x1, int y1, int x2, int y2, int sx, int sy, int w, int h, int g,
                                          int t) { return Add(Line("stretched", x1, y1, x2, y2, sx, sy, w, h, g, t)), 0; };
        calls.DrawGraphQuad = [](float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                 int g, int t) {
            Current()->Quads.push_back({x1, y1, x2, y2, x3, y3, x4, y4});
            return Add(Line("quad", x1, y1, x2, y2, x3, y3, x4, y4, g, t)), 0;
        };
        calls.DeriveGraph = [](int x, int y, int w, int h, int parent) {
            Add(Line("derive", x, y, w, h, parent));
            return Current()->RefuseDerive ? -1 : DerivedGraph;
        };
        calls.DeleteGraph = [](int g) { Add(Line("delete", g)); };
    }
};

class TextTextureTest : public FontTestBase {
protected:
    void SetUp() override
    {
        FontTestBase::SetUp();
        Log.Install(Platform.Calls);
        // 'a': 3 × 2 at x offset 2, y offset 4 (ascent 14, origin 10), advance 8.
        Platform.Glyphs.Given['a'] = MakeFakeGlyph(3, 2, std::vector<int>(6, 16), 2, 10, 8);
        Platform.Glyphs.Given['b'] = MakeFakeGlyph(1, 1, {16}, 0, 14, 9);
        Platform.Glyphs.Given[' '] = MakeFakeGlyph(1, 1, {0}, 0, 0, 4);
        Draw.BlendGraph = 3, Draw.BorderParam = 20, Draw.BorderRange = 30;
        Draw.Bright = 0x808080;
        Draw.DrawClipRect = {1, 2, 600, 400};
    }
    int TextureFont(int type, int edge, int cell, int lineHeight)
    {
        const int font = MakeTestTextureFont(type, edge, cell, lineHeight);
        Record(font)->CacheGraph = CacheGraph;
        Record(font)->EdgeGraph = type & FontTypeEdge ? EdgeGraph : -1;
        return font;
    }
    int DrawText(int font, const char *text, int vertical, int scaled = 0, double sx = 1.0, double sy = 1.0)
    {
        Log.Calls.clear();
        return DrawGlyphString(1, 100, 50, scaled, sx, sy, text, 0xFFFF, nullptr, nullptr, 1, font, 0xF800, -1,
                               vertical, nullptr);
    }
    // The draw state that the texture path must leave as it found it.
    void ExpectStateKept()
    {
        EXPECT_EQ(Draw.BlendGraph, 3);
        EXPECT_EQ(Draw.BorderParam, 20);
        EXPECT_EQ(Draw.BorderRange, 30);
        EXPECT_EQ(Draw.Bright, 0x808080u);
        EXPECT_EQ(Draw.DrawClipRect.left, 1);
        EXPECT_EQ(Draw.DrawClipRect.top, 2);
        EXPECT_EQ(Draw.DrawClipRect.right, 600);
        EXPECT_EQ(Draw.DrawClipRect.bottom, 400);
    }
    GraphCallLog Log;
    // White and red at the draw bright of 0x80 per channel.
    const std::string Body = "bright ff808080", Edge = "bright ff800000";
};

using Calls = std::vector<std::string>;

// Horizontal text draws each glyph's cell of the edge graph, then of the cache
// graph, at the pen plus the glyph's offsets; spaces only advance.
TEST_F(TextTextureTest, HorizontalDrawsTheCellAtThePen)
{
    const int font = TextureFont(3, 1, 16, 16);
    SetFontCharSpacing(1, font);
    // Edged: 'a' is 5 × 4 with advance 10, at offset (2, 4); 'b' is 3 × 3 at (0, 0), advance 11.
    EXPECT_EQ(DrawText(font, "a b", 0), 11 + 7 + 12);
    EXPECT_EQ(Log.Calls, (Calls{
                             "blend -1 0 0", Edge, "part 102 54 0 0 5 4 8 1 0", Body, "part 102 54 0 0 5 4 7 1 0",
                             "blend 3 20 30", "bright 808080",
                             // the space took slot 1; 'b' is in slot 2 at (0, 32)
                             "blend -1 0 0", Edge, "part 118 50 0 32 3 3 8 1 0", Body, "part 118 50 0 32 3 3 7 1 0",
                             "blend 3 20 30", "bright 808080",
                         }));
    ExpectStateKept();

    // Without edge only the cache graph is drawn.
    const int plain = TextureFont(2, 1, 16, 16);
    DrawText(plain, "b", 0);
    EXPECT_EQ(Log.Calls, (Calls{"blend -1 0 0", Body, "part 100 50 0 0 1 1 7 1 0", "blend 3 20 30", "bright 808080"}));
}

// Scaled horizontal text stretches the cell: offsets and sizes scaled, the
// pen already scaled by the walk.
TEST_F(TextTextureTest, HorizontalScaled)
{
    const int font = TextureFont(2, 1, 16, 16);
    EXPECT_EQ(DrawText(font, "ba", 0, 1, 2.5, 3.0), 22 + 20);
    // 'b' at pen 0: (100, 50)-(102, 53); 'a' at pen 22.5: x1 = 100 + (5 + 22.5), y1 = 50 + 12.
    EXPECT_EQ(Log.Calls, (Calls{"blend -1 0 0", Body, "stretched 100 50 102 53 0 0 1 1 7 1", "blend 3 20 30",
                                "bright 808080", "blend -1 0 0", Body, "stretched 127 62 134 68 0 16 3 2 7 1",
                                "blend 3 20 30", "bright 808080"}));
    ExpectStateKept();
    // Without the scale flag the scales are not used.
    EXPECT_EQ(DrawText(font, "ba", 0, 0, 2.5, 3.0), 17);
    EXPECT_EQ(Log.Calls[2], "part 100 50 0 0 1 1 7 1 0");
}

// Where the texel at (u, v) of a quad's graph lands on the screen (corners
// top-left, top-right, bottom-right, bottom-left of a graph width × height).
void MapTexel(const std::vector<float> &q, double width, double height, double u, double v, double *x, double *y)
{
    *x = q[0] + (q[2] - q[0]) * u / width + (q[6] - q[0]) * v / height;
    *y = q[1] + (q[3] - q[1]) * u / width + (q[7] - q[1]) * v / height;
}

bool Inside(const IntRect &r, double x, double y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Vertical text maps the whole cache graph turned a quarter clockwise under a
// clip narrowed to the glyph: every texel of the glyph lands inside the clip
// with its top to the right, the texels beside it along the column outside.
TEST_F(TextTextureTest, VerticalMapsTheGraphUnderANarrowClip)
{
    const int font = TextureFont(3, 1, 16, 20);
    FontRecord *f = Record(font);
    ASSERT_EQ(f->CacheWidth, 512);
    EXPECT_EQ(DrawText(font, "ba", 1), 11 + 10);
    // 'a' (slot 1, cell (0, 16)): R = 100 + 20 - 4 = 116, T = 50 + 11 + 2 = 63.
    ASSERT_EQ(Log.Calls.size(), 2u * 9);
    EXPECT_EQ(Calls(Log.Calls.begin() + 9, Log.Calls.end()),
              (Calls{"blend -1 0 0", "clip 111 63 117 68", Edge,
                     "quad 131.5 62.5 131.5 574.5 -380.5 574.5 -380.5 62.5 8 1", Body,
                     "quad 131.5 62.5 131.5 1086.5 -380.5 1086.5 -380.5 62.5 7 1", "clip 1 2 600 400",
                     "blend 3 20 30", "bright 808080"}));
    ExpectStateKept();

    const GlyphEntry *a = f->Index[(unsigned char)'a'].Entry;
    int cx, cy;
    TextCacheCellPosition(f, a->Slot, &cx, &cy);
    const IntRect clip = Log.Clips[2];
    for (int q = 2; q < 4; q++) {
        const double width = q == 2 ? 512 : 1024;
        for (int r = 0; r < a->Height; r++)
            for (int i = -1; i <= a->Width; i++) {
                double x, y;
                MapTexel(Log.Quads[q], width, 512, cx + i + 0.5, cy + r + 0.5, &x, &y);
                EXPECT_EQ(Inside(clip, x + 0.5, y + 0.5), i >= 0 && i < a->Width) << i << " " << r;
                // The glyph's top row is its rightmost column.
                if (i >= 0 && i < a->Width) {
                    EXPECT_EQ((int)x, 116 - r - 1) << i << " " << r;
                }
            }
    }
}

// Scaled vertical text draws a graph derived from the cell and deletes it;
// a derivation that fails draws nothing for that layer.
TEST_F(TextTextureTest, VerticalScaledDerivesTheCell)
{
    const int font = TextureFont(3, 1, 16, 20);
    EXPECT_EQ(DrawText(font, "a", 1, 1, 2.0, 1.5), 15);
    // R = 100 + 2 × 16, T = 50 + 3; the clip 2 × 4 across, 1.5 × 5 along.
    EXPECT_EQ(Log.Calls, (Calls{"blend -1 0 0", "clip 123 53 133 60", Edge, "derive 0 0 5 4 8",
                                "quad 131.5 52.5 131.5 59.5 123.5 59.5 123.5 52.5 40 1", "delete 40", Body,
                                "derive 0 0 5 4 7", "quad 131.5 52.5 131.5 59.5 123.5 59.5 123.5 52.5 40 1",
                                "delete 40", "clip 1 2 600 400", "blend 3 20 30", "bright 808080"}));
    Log.RefuseDerive = 1;
    DrawText(font, "a", 1, 1, 2.0, 1.5);
    EXPECT_EQ(Log.Calls, (Calls{"blend -1 0 0", "clip 123 53 133 60", Edge, "derive 0 0 5 4 8", Body,
                                "derive 0 0 5 4 7", "clip 1 2 600 400", "blend 3 20 30", "bright 808080"}));
    ExpectStateKept();
}

}  // namespace
