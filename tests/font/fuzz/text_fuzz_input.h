// The input of the text fuzz targets: any bytes as a font (type, edge, cell,
// line height, capacity, charset, spacing), glyphs from a fake glyph source
// (sizes up to beyond the cell, any offsets and advances, bitmaps that are
// empty or shorter or longer than their rows), a screen depth, a place, a
// target size, a clip, colours, the draw bright, a length and the string.
#pragma once
#include "core/rect.h"
#include "fake_glyphs.h"
#include "fuzz_support.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg.h"
#include <stdint.h>
#include <string>
#include <vector>

// A glyph template: sizes, place, advance, how much bitmap the call answers.
struct TextFuzzTemplate {
    int W, H, OriginX, OriginY, Advance, SizeMode, Seed;
};

inline FakeGlyph GlyphFromTemplate(const TextFuzzTemplate &t, unsigned code)
{
    uint32_t s = (uint32_t)t.Seed * 2654435761u + code + 1;
    std::vector<int> levels((size_t)t.W * t.H);
    for (int &l : levels) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        l = (int)(s % 19);  // levels above 16 too
    }
    FakeGlyph g = MakeFakeGlyph(t.W, t.H, levels, t.OriginX, t.OriginY, t.Advance);
    const uint32_t full = (uint32_t)g.Gray.size();
    switch (t.SizeMode) {
    case 1: g.MonoSize = g.GraySize = 0; break;                             // no ink
    case 2: g.MonoSize = g.GraySize = full / 3; break;                      // short
    case 3: g.MonoSize = g.GraySize = full + 64; break;                     // long
    case 4: g.Metrics.BlackBoxX = (uint32_t)t.W * 4 + 1; break;             // a box wider than its rows
    default: break;
    }
    return g;
}

// An image whose block is exactly its rows, filled with one byte.
struct TextFuzzImage {
    MEMIMG M = {};
    std::vector<uint8_t> Block;
    TextFuzzImage(int w, int h, int bytes, int kind, int alpha, int palette, uint8_t fill)
    {
        Block.assign((size_t)w * h * bytes, fill);
        M.Pixels = Block.data();
        M.PixelsBorrowed = 1;
        if (SetupMEMIMG(&M, w, h, w * bytes, 0, kind, palette, alpha, 0) < 0) FuzzFail("text", "image set-up");
    }
    ~TextFuzzImage() { FreeMEMIMG(&M); }
};

struct TextFuzzInput {
    int Type, Vertical, Trans, Mismatched, Font;
    int Edge, Cell, Line, Capacity, Charset, Spacing;
    TextFuzzTemplate Templates[8];
    int X, Y, W, H;
    IntRect Clip;
    bool UseClip;
    uint32_t Colour, EdgeColour;
    int Length;
    std::string Text;
};

// The fake font platform, installed at the first run, with no fonts, the
// draw state reset and no glyphs yet.
inline FakeFontPlatform &BeginTextFuzzRun()
{
    static FakeFontPlatform *platform = [] {
        FakeFontPlatform *p = new FakeFontPlatform;
        p->Install();
        BuildBlendTables();
        return p;
    }();
    ResetFontTable();
    ResetDrawState();
    platform->Glyphs = FakeGlyphSource();
    return *platform;
}

// Makes a font of the input's settings: -1 when it cannot be made.
inline int MakeTextFuzzFont(const TextFuzzInput &in)
{
    const int font = MakeTestFont(in.Type, in.Edge, in.Cell, in.Line, in.Capacity, in.Charset);
    if (font >= 0) SetFontCharSpacing(in.Spacing, font);
    return font;
}

// Reads the input, sets the screen depth, makes the font and sends the
// platform's glyphs to the input's templates (which must outlive their use);
// sets the draw bright. -1 when the font cannot be made.
inline int ReadTextFuzzInput(FuzzReader &r, FakeFontPlatform &platform, TextFuzzInput &in)
{
    const uint32_t flags = r.Byte();
    in.Type = flags & 3, in.Vertical = flags >> 2 & 1, in.Trans = flags >> 3 & 1;
    const int depths[4] = {8, 16, 32, 24};
    FakeFontPlatform::Depth() = depths[flags >> 4 & 3];
    in.Charset = flags >> 6 & 1 ? 2 : 1;
    in.Mismatched = flags >> 7 & 1;
    in.Edge = (int)(r.Byte() % 7), in.Cell = 4 + (int)(r.Byte() % 64), in.Line = (int8_t)r.Byte() + 20;
    const uint32_t capacityByte = r.Byte();
    in.Capacity = capacityByte % 4 == 0 ? 0 : 1 + (int)(capacityByte % 41);
    in.Spacing = (int8_t)r.Byte();
    in.Font = MakeTextFuzzFont(in);
    if (in.Font < 0) return -1;
    platform.Glyphs.Ascent = (int8_t)r.Byte();

    for (TextFuzzTemplate &t : in.Templates)
        t = {(int)(r.Byte() % 81), (int)(r.Byte() % 81), (int8_t)r.Byte(), (int8_t)r.Byte(), (int16_t)r.Bytes(2),
             (int)(r.Byte() % 8), (int)r.Byte()};
    const TextFuzzTemplate *templates = in.Templates;
    platform.Glyphs.Make = [templates](unsigned code) { return GlyphFromTemplate(templates[code % 8], code); };

    in.X = (int16_t)r.Bytes(2) % 80, in.Y = (int16_t)r.Bytes(2) % 80;
    in.W = 1 + (int)(r.Byte() % 64), in.H = 1 + (int)(r.Byte() % 64);
    in.Clip = {(int8_t)r.Byte(), (int8_t)r.Byte(), 0, 0};
    in.Clip.right = in.Clip.left + (int)(r.Byte() % 96);
    in.Clip.bottom = in.Clip.top + (int)(r.Byte() % 96);
    in.UseClip = r.Byte() % 4 != 0;
    in.Colour = r.Bytes(4), in.EdgeColour = r.Bytes(4);
    Draw.Bright = r.Bytes(3);
    in.Length = (int16_t)r.Bytes(2);
    if (in.Length < -1) in.Length = -1;
    in.Text.clear();
    while (r.At < r.Size && in.Text.size() < 1200) in.Text += (char)r.Byte();
    in.Text = in.Text.c_str();  // up to the first NUL
    return 0;
}
