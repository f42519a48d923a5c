// The glyph writers: edges of every pattern size, the grey nibbles, levels at
// both ends, and the texture cache's values and accumulated grey edge.
#include "font/glyph_writers.h"
#include "font_test_base.h"
#include <string>

namespace {

class GlyphWriterTest : public FontTestBase {
protected:
    // A glyph of the given levels (row by row) written into slot 0 of a fresh
    // font; its bitmap from the fake glyph maker.
    FontRecord *Write(int type, int edge, int w, int h, const std::vector<int> &levels, int cell = 24)
    {
        const int font = MakeTestFont(type, edge, cell);
        FontRecord *f = Record(font);
        memset(f->CacheBitmap, 0, (size_t)f->BitmapPitch * cell);
        Glyph = MakeFakeGlyph(w, h, levels, 0, 0, w);
        const bool gray = type & FontTypeAntialias;
        const std::vector<uint8_t> &bits = gray ? Glyph.Gray : Glyph.Mono;
        GlyphBitmap g = {bits.data(), (int)(bits.size() / h), w, h, gray};
        WriteGlyphToSoftwareCache(f, 0, g);
        return f;
    }
    FontRecord *WriteTexture(int type, int edge, int w, int h, const std::vector<int> &levels, IntRect *transfer)
    {
        FontRecord *f = Record(MakeTestTextureFont(type, edge, 24));
        Glyph = MakeFakeGlyph(w, h, levels, 0, 0, w);
        const bool gray = type & FontTypeAntialias;
        const std::vector<uint8_t> &bits = gray ? Glyph.Gray : Glyph.Mono;
        GlyphBitmap g = {bits.data(), (int)(bits.size() / h), w, h, gray};
        WriteGlyphToTextureScratch(f, g, transfer);
        return f;
    }
    static uint8_t Byte(const FontRecord *f, int x, int y) { return f->CacheBitmap[(size_t)y * f->BitmapPitch + x]; }
    static uint16_t Texel(const FontRecord *f, int x, int y)
    {
        return ((const uint16_t *)((const uint8_t *)f->Scratch.Pixels + (size_t)y * f->Scratch.Pitch))[x];
    }
    FakeGlyph Glyph;
};

// One set pixel with edge e: the body in the middle of a (2e + 1) square, the
// edge on the positions of the pattern.
TEST_F(GlyphWriterTest, EdgePatternsOfOnePixel)
{
    const std::vector<std::string> patterns[] = {
        {"1"},
        {"020", "212", "020"},
        {"02220", "22222", "22122", "22222", "02220"},
        {"0002000", "0222220", "0222220", "2221222", "0222220", "0222220", "0002000"},
        {"002222200", "022222220", "222222222", "222222222", "222212222", "222222222", "222222222", "022222220",
         "002222200"},
        {"22222222222", "22222222222", "22222222222", "22222222222", "22222222222", "22222122222", "22222222222",
         "22222222222", "22222222222", "22222222222", "22222222222"},
    };
    for (int e = 0; e <= 5; e++) {
        const FontRecord *f = Write(1, e, 1, 1, {16});
        const std::vector<std::string> &want = patterns[e];
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++) {
                const bool inside = y < 2 * e + 1 && x < 2 * e + 1;
                EXPECT_EQ(Byte(f, x, y), inside ? want[y][x] - '0' : 0) << "e " << e << " at " << x << "," << y;
            }
    }
}

// Edge 1 in the texture cache: the plus without its centre in the edge half,
// the pixel alone in the body half.
TEST_F(GlyphWriterTest, TextureEdgeOfOnePixel)
{
    IntRect t;
    const FontRecord *f = WriteTexture(1, 1, 1, 1, {16}, &t);
    EXPECT_EQ(t.right, 3);
    EXPECT_EQ(t.bottom, 3);
    const uint16_t set = 0xFFFF, none = 0;
    const uint16_t body[3][3] = {{none, none, none}, {none, set, none}, {none, none, none}};
    const uint16_t edge[3][3] = {{none, set, none}, {set, none, set}, {none, set, none}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(Texel(f, x, y), body[y][x]) << x << "," << y;
            EXPECT_EQ(Texel(f, 24 + x, y), edge[y][x]) << x << "," << y;
        }
}

// Type 3: the body level - 1 low, the largest neighbouring level - 1 high.
TEST_F(GlyphWriterTest, GreyEdgeKeepsTheLargestNeighbour)
{
    const FontRecord *f = Write(3, 1, 3, 1, {16, 9, 1});
    // Row 1 holds the glyph at x = 1..3; rows 0 and 2 only edge.
    const int row0[5] = {0x00, 0xF0, 0x80, 0x00, 0x00};
    const int row1[5] = {0xF0, 0x8F, 0xF8, 0x80, 0x00};
    for (int x = 0; x < 5; x++) {
        EXPECT_EQ(Byte(f, x, 0), row0[x]) << x;
        EXPECT_EQ(Byte(f, x, 1), row1[x]) << x;
        EXPECT_EQ(Byte(f, x, 2), row0[x]) << x;
    }
}

// Level 1 is invisible and 16 the most: the software cache keeps level - 1,
// the texture cache white with alpha level - 1.
TEST_F(GlyphWriterTest, LevelsAtBothEnds)
{
    const FontRecord *f = Write(2, 0, 4, 1, {0, 1, 2, 16});
    const int soft[4] = {0, 0, 1, 15};
    for (int x = 0; x < 4; x++) EXPECT_EQ(Byte(f, x, 0), soft[x]) << x;

    IntRect t;
    const FontRecord *tex = WriteTexture(2, 0, 4, 1, {0, 1, 2, 16}, &t);
    const uint16_t texels[4] = {0x0FFF, 0x0FFF, 0x1FFF, 0xFFFF};
    for (int x = 0; x < 4; x++) EXPECT_EQ(Texel(tex, x, 0), texels[x]) << x;
    EXPECT_EQ(t.right, 24);  // the whole cell goes
    EXPECT_EQ(t.bottom, 24);
    EXPECT_EQ(TextureAlphaValue(tex->Scratch.Format, 8), 0x7FFF);
}

// Type 3 in the texture cache: each body pixel adds its coverage to the edge
// positions it reaches, 16 × (1 - (1 - v/16)(1 - L/16)) in whole steps.
TEST_F(GlyphWriterTest, TextureGreyEdgeAccumulates)
{
    IntRect t;
    const FontRecord *f = WriteTexture(3, 1, 2, 1, {8, 8}, &t);
    auto alpha = [](uint16_t v) { return v >> 12; };
    // Glyph at (1, 1) and (2, 1) of each half. (1, 1) is reached by (2, 1)
    // only: (256 - 16 × 8) / 16 = 8; (0, 1) by (1, 1): 8; (1, 0) by (1, 1): 8.
    EXPECT_EQ(alpha(Texel(f, 24 + 1, 1)), 8 - 1);
    EXPECT_EQ(alpha(Texel(f, 24 + 0, 1)), 8 - 1);
    EXPECT_EQ(alpha(Texel(f, 24 + 1, 0)), 8 - 1);
    // Body half: the raw levels turned into alpha.
    EXPECT_EQ(Texel(f, 1, 1), 0x7FFF);
    EXPECT_EQ(Texel(f, 0, 0), 0x0FFF);  // untouched inside the rectangle: white, alpha 0
    // A position reached twice: a glyph of two pixels with one gap.
    const FontRecord *g = WriteTexture(3, 1, 3, 1, {8, 0, 8}, &t);
    // (2, 1) is reached by (1, 1) and (3, 1): 8, then (256 - 8 × 8) / 16 = 12.
    EXPECT_EQ(alpha(Texel(g, 24 + 2, 1)), 12 - 1);
    EXPECT_EQ(t.right, 5);
    EXPECT_EQ(t.bottom, 3);
}

// Type 0 keeps the system's rows bit for bit, cut to the cache's pitch.
TEST_F(GlyphWriterTest, MonoRowsAreCopied)
{
    std::vector<int> levels(20 * 2, 0);
    for (int i = 0; i < 20; i += 3) levels[i] = 16, levels[20 + 19 - i] = 16;
    const FontRecord *f = Write(0, 0, 20, 2, levels);
    ASSERT_EQ(f->BitmapPitch, 3);
    for (int r = 0; r < 2; r++)
        for (int b = 0; b < 3; b++) EXPECT_EQ(f->CacheBitmap[r * 3 + b], Glyph.Mono[r * 4 + b]) << r << " " << b;
}

}  // namespace
