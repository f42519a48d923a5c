// Fuzz target of the string walk, measuring and the software text path: any
// bytes as a font (type, edge, cell, line height, capacity, charset, spacing),
// glyphs from a fake glyph source (sizes up to beyond the cell, any offsets
// and advances, bitmaps that are empty or shorter or longer than their rows),
// a screen depth, a target, a clip, colours, the draw bright, a length and
// the string itself. The target checks that
// - measuring and drawing give the same advance, and the size agrees, unless
//   the target is refused whole (-1, nothing written);
// - the loops (with AVX2 and without) draw exactly what the plain reference draws;
// - nothing outside the clip and the target changes, and, under
//   AddressSanitizer, nothing is read or written outside the target's rows,
//   the cache bitmap or the glyph call's buffers;
// - no tracked block is left once the font is gone.
#include "core/memory.h"
#include "fake_glyphs.h"
#include "font/glyph_render.h"
#include "font/soft_text_avx2.h"
#include "font/text_draw.h"
#include "fuzz_support.h"
#include "graphics/draw_state.h"
#include "memimg/memimg_state.h"
#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what) { FuzzFail("text_fuzz", what); }

// A glyph template: sizes, place, advance, how much bitmap the call answers.
struct Template {
    int W, H, OriginX, OriginY, Advance, SizeMode, Seed;
};

FakeGlyph FromTemplate(const Template &t, unsigned code)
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

// An image whose block is exactly its rows.
struct Target {
    MEMIMG M = {};
    std::vector<uint8_t> Block;
    Target(int w, int h, int bytes, int kind, int alpha, int palette, uint8_t fill)
    {
        Block.assign((size_t)w * h * bytes, fill);
        M.Pixels = Block.data();
        M.PixelsBorrowed = 1;
        if (SetupMEMIMG(&M, w, h, w * bytes, 0, kind, palette, alpha, 0) < 0) Fail("target set-up");
    }
    ~Target() { FreeMEMIMG(&M); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader r = {data, size, 0};
    static FakeFontPlatform *platform = [] {
        FakeFontPlatform *p = new FakeFontPlatform;
        p->Install();
        return p;
    }();
    ResetFontTable();
    ResetDrawState();
    platform->Glyphs = FakeGlyphSource();

    const uint32_t flags = r.Byte();
    const int type = flags & 3, vertical = flags >> 2 & 1, trans = flags >> 3 & 1;
    const int depths[4] = {8, 16, 32, 24};
    FakeFontPlatform::Depth() = depths[flags >> 4 & 3];
    const int charset = flags >> 6 & 1 ? 2 : 1, mismatched = flags >> 7 & 1;
    const int edge = (int)(r.Byte() % 7), cell = 4 + (int)(r.Byte() % 64), line = (int8_t)r.Byte() + 20;
    const uint32_t capacityByte = r.Byte();
    const int capacity = capacityByte % 4 == 0 ? 0 : 1 + (int)(capacityByte % 41);
    const int font = MakeTestFont(type, edge, cell, line, capacity, charset);
    if (font < 0) Fail("font set-up");
    SetFontCharSpacing((int8_t)r.Byte(), font);
    platform->Glyphs.Ascent = (int8_t)r.Byte();

    Template templates[8];
    for (Template &t : templates)
        t = {(int)(r.Byte() % 81), (int)(r.Byte() % 81), (int8_t)r.Byte(), (int8_t)r.Byte(), (int16_t)r.Bytes(2),
             (int)(r.Byte() % 8), (int)r.Byte()};
    platform->Glyphs.Make = [&templates](unsigned code) { return FromTemplate(templates[code % 8], code); };

    const int x = (int16_t)r.Bytes(2) % 80, y = (int16_t)r.Bytes(2) % 80;
    const int w = 1 + (int)(r.Byte() % 64), h = 1 + (int)(r.Byte() % 64);
    IntRect clip = {(int8_t)r.Byte(), (int8_t)r.Byte(), 0, 0};
    clip.right = clip.left + (int)(r.Byte() % 96);
    clip.bottom = clip.top + (int)(r.Byte() % 96);
    const bool useClip = r.Byte() % 4 != 0;
    const uint32_t colour = r.Bytes(4), edgeColour = r.Bytes(4);
    Draw.Bright = r.Bytes(3);
    int length = (int16_t)r.Bytes(2);
    if (length < -1) length = -1;
    std::string text;
    while (r.At < r.Size && text.size() < 1200) text += (char)r.Byte();
    text = text.c_str();  // up to the first NUL

    // The target in the layout of the screen's depth and the type, or of
    // another size (drawn in its own layout, or refused).
    const int depth = FakeFontPlatform::Depth();
    int bytes = depth == 8 ? 1 : depth == 16 && type < 2 ? 2 : 4;
    if (mismatched) bytes = bytes == 4 ? 2 : 4;
    const int kind = bytes == 4 && depth != 16 ? MemImgColor32 : MemImgColor16;
    const int alpha = bytes == 4 && (kind == MemImgColor16 || type >= 2), palette = bytes == 1;
    Target a(w, h, bytes, kind, alpha, palette, 0xA7), b(w, h, bytes, kind, alpha, palette, 0xA7);
    const std::vector<uint8_t> before = a.Block;

    // Inputs of odd length take the SSE2 loops where the processor has AVX2.
    static const bool avx2 = SoftTextAvx2;
    SoftTextAvx2 = avx2 && size % 2 == 0;

    // drawn starts at a size no string has, so that a refusal shows.
    TextExtent measured = {-7, -7}, drawn = {INT_MIN + 1, INT_MIN + 1};
    const IntRect *clipUsed = useClip ? &clip : nullptr;
    const int m = DrawGlyphString(0, x, y, 0, 1.0, 1.0, text.c_str(), colour, nullptr, nullptr, 0, font, edgeColour,
                                  length, vertical, &measured);
    SoftRender.ForceReference = 0;
    const int d = DrawGlyphString(1, x, y, 0, 1.0, 1.0, text.c_str(), colour, &a.M, clipUsed, trans, font,
                                  edgeColour, length, vertical, &drawn);
    SoftRender.ForceReference = 1;
    DrawGlyphString(1, x, y, 0, 1.0, 1.0, text.c_str(), colour, &b.M, clipUsed, trans, font, edgeColour, length,
                    vertical, nullptr);
    SoftRender.ForceReference = 0;

    // A target the font's glyphs do not fit is refused whole: -1, nothing written.
    const bool refused = d == -1 && drawn.cx == INT_MIN + 1 && !text.empty();
    if (refused && a.Block != before) Fail("a refused target was written");
    if (m != d && !refused) Fail("measuring and drawing advance apart");
    if (!text.empty() && !refused && (measured.cx != drawn.cx || measured.cy != drawn.cy)) Fail("sizes differ");
    if (text.empty() && (measured.cx != -7 || drawn.cx != INT_MIN + 1)) Fail("an empty string wrote its size");
    if (a.Block != b.Block) Fail("the loops and the reference differ");
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++) {
            const bool inside = !useClip || (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom);
            if (!inside && memcmp(&a.Block[((size_t)py * w + px) * bytes], &before[((size_t)py * w + px) * bytes], bytes))
                Fail("a pixel outside the clip changed");
        }

    int count = -1;
    if (PrepareStringGlyphs(font, text.c_str(), length, nullptr, &count) != 0 || count < 0 || count > StringUnitCount)
        Fail("the walk's unit count");
    RemoveFontRecord(font);
    platform->Glyphs = FakeGlyphSource();
    if (TrackedBlockCount() != 0) Fail("tracked blocks left");
    return 0;
}
