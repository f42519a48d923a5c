// Fuzz target of blended and anti-aliased text drawn through the work image
// onto a 16- or 32-bit screen: a blend mode and parameter, MMX and AVX2 on or
// off, then the text target's input (font, glyphs, place, clip, colours,
// bright, string). The fast draw (glyph by glyph from the cache where it can)
// must give exactly the screen of the plain one (the string written into the
// work image and its box blitted), and so must the fast draw that measures the
// string on its way, with a font made afresh for each so that all start from
// an empty cache; nothing outside the string's box and the
// clip changes, the draw clip and bright come back, and under AddressSanitizer
// nothing is read or written outside the screen, the work image or the cache.
#include "core/memory.h"
#include "font/soft_text_avx2.h"
#include "font/text_draw.h"
#include "font/text_work.h"
#include "core/kernel_settings.h"
#include "text_fuzz_input.h"
#include <algorithm>
#include <string.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what) { FuzzFail("text_work_fuzz", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader r = {data, size, 0};
    FakeFontPlatform *platform = &BeginTextFuzzRun();
    static const int level = Kernels.SimdLevel;

    const int mode = (int)(r.Byte() % 5), param = (int)r.Byte(), switches = (int)r.Byte();
    const int workW = 1 + (int)(r.Byte() % 96), workH = 1 + (int)(r.Byte() % 96);
    TextFuzzInput in;
    if (ReadTextFuzzInput(r, *platform, in) != 0) Fail("font set-up");
    const int depth = FakeFontPlatform::Depth() >= 24 ? 32 : 16;
    FakeFontPlatform::Depth() = depth;
    const int bytes = depth / 8, kind = depth == 32 ? MemImgColor32 : MemImgColor16;
    Draw.BlendMode = mode;
    Draw.BlendParam = param;
    const IntRect clip = in.UseClip ? in.Clip : IntRect{0, 0, in.W, in.H};
    Draw.DrawClipRect = clip;
    const uint32_t bright = Draw.Bright;
    Kernels.MmxBlend = switches & 1;
    Kernels.SimdLevel = switches & 2 ? std::min(level, 1) : level;

    // Run 0 the fast draw, 1 the plain one, 2 the fast one measuring on its way.
    std::vector<uint8_t> screens[3];
    TextExtent sizes[2];
    int results[3];
    for (int run = 0; run < 3; run++) {
        const int reference = run == 1;
        const int font = run ? MakeTextFuzzFont(in) : in.Font;
        if (font < 0) Fail("font set-up");
        // The work image has an alpha channel for anti-aliased fonts (four bytes
        // a pixel at 16 bits too).
        const int alpha = in.Type >= 2;
        TextFuzzImage screen(in.W, in.H, bytes, kind, 0, 0, 0), work(workW, workH, alpha ? 4 : bytes, kind, alpha, 0, 0x77);
        for (size_t i = 0; i < screen.Block.size(); i++) screen.Block[i] = (uint8_t)(i * 7 + i / screen.M.Pitch * 13);
        const std::vector<uint8_t> before = screen.Block;
        TextExtent &measured = sizes[reference];  // run 2 checks its box by run 0's size
        if (run < 2) {
            measured = {0, 0};
            DrawGlyphString(0, in.X, in.Y, 0, 1.0, 1.0, in.Text.c_str(), in.Colour, nullptr, nullptr, 0, font,
                            in.EdgeColour, -1, in.Vertical, &measured);
            Kernels.Reference = reference;
            results[run] = DrawStringThroughWorkImage(&work.M, &screen.M, in.X, in.Y, in.Text.c_str(), in.Colour, font,
                                                      in.EdgeColour, in.Vertical, measured, nullptr);
            Kernels.Reference = 0;
        } else {
            results[run] = MeasureAndDrawThroughWorkImage(&work.M, &screen.M, in.X, in.Y, in.Text.c_str(), in.Colour,
                                                          font, in.EdgeColour, in.Vertical, nullptr);
        }
        if (memcmp(&Draw.DrawClipRect, &clip, sizeof clip) != 0 || Draw.Bright != bright)
            Fail("the draw clip or bright was not put back");
        // Only the string's box inside the clip changes.
        for (int py = 0; py < in.H; py++)
            for (int px = 0; px < in.W; px++) {
                const bool inBox = px >= in.X && px - in.X < measured.cx && py >= in.Y && py - in.Y < measured.cy;
                const bool inClip = px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom;
                const size_t at = (size_t)py * screen.M.Pitch + (size_t)px * bytes;
                if (!(inBox && inClip) && memcmp(&screen.Block[at], &before[at], bytes) != 0)
                    Fail("a pixel outside the string's box or the clip changed");
            }
        screens[run] = screen.Block;
        RemoveFontRecord(font);
    }
    Kernels.SimdLevel = level;
    Kernels.MmxBlend = 0;
    if (sizes[0].cx != sizes[1].cx || sizes[0].cy != sizes[1].cy) Fail("the two fonts measure apart");
    if (results[0] != results[1]) Fail("the fast and plain draws answer apart");
    if (screens[0] != screens[1]) Fail("the fast and plain draws differ");
    if (results[2] != results[1]) Fail("the draw measuring on its way and the plain one answer apart");
    if (screens[2] != screens[1]) Fail("the draw measuring on its way and the plain one differ");
    platform->Glyphs = FakeGlyphSource();
    if (TrackedBlockCount() != 0) Fail("tracked blocks left");
    return 0;
}
