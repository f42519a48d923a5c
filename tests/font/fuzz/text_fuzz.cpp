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
#include "font/glyph_render.h"
#include "font/soft_text_avx2.h"
#include "font/text_draw.h"
#include "graphics/draw_state.h"
#include "text_fuzz_input.h"
#include "core/kernel_settings.h"
#include <algorithm>
#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what) { FuzzFail("text_fuzz", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader r = {data, size, 0};
    FakeFontPlatform *platform = &BeginTextFuzzRun();

    TextFuzzInput in;
    if (ReadTextFuzzInput(r, *platform, in) != 0) Fail("font set-up");
    const int type = in.Type, vertical = in.Vertical, trans = in.Trans, mismatched = in.Mismatched, font = in.Font;
    const int x = in.X, y = in.Y, w = in.W, h = in.H;
    const IntRect clip = in.Clip;
    const bool useClip = in.UseClip;
    const uint32_t colour = in.Colour, edgeColour = in.EdgeColour;
    const int length = in.Length;
    const std::string &text = in.Text;

    // The target in the layout of the screen's depth and the type, or of
    // another size (drawn in its own layout, or refused).
    const int depth = FakeFontPlatform::Depth();
    int bytes = depth == 8 ? 1 : depth == 16 && type < 2 ? 2 : 4;
    if (mismatched) bytes = bytes == 4 ? 2 : 4;
    const int kind = bytes == 4 && depth != 16 ? MemImgColor32 : MemImgColor16;
    const int alpha = bytes == 4 && (kind == MemImgColor16 || type >= 2), palette = bytes == 1;
    TextFuzzImage a(w, h, bytes, kind, alpha, palette, 0xA7), b(w, h, bytes, kind, alpha, palette, 0xA7);
    const std::vector<uint8_t> before = a.Block;

    // Inputs of odd length take the SSE2 loops where the processor has AVX2.
    static const int level = Kernels.SimdLevel;
    Kernels.SimdLevel = size % 2 == 0 ? level : std::min(level, 1);

    // drawn starts at a size no string has, so that a refusal shows.
    TextExtent measured = {-7, -7}, drawn = {INT_MIN + 1, INT_MIN + 1};
    const IntRect *clipUsed = useClip ? &clip : nullptr;
    const int m = DrawGlyphString(0, x, y, 0, 1.0, 1.0, text.c_str(), colour, nullptr, nullptr, 0, font, edgeColour,
                                  length, vertical, &measured);
    Kernels.Reference = 0;
    const int d = DrawGlyphString(1, x, y, 0, 1.0, 1.0, text.c_str(), colour, &a.M, clipUsed, trans, font,
                                  edgeColour, length, vertical, &drawn);
    Kernels.Reference = 1;
    DrawGlyphString(1, x, y, 0, 1.0, 1.0, text.c_str(), colour, &b.M, clipUsed, trans, font, edgeColour, length,
                    vertical, nullptr);
    Kernels.Reference = 0;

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
