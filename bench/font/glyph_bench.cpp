// Glyph rendering on cache misses: 1,000 distinct kanji rendered into a
// font's emptied cache at heights 16 and 32 for each font type, beside the
// bare pair of GetGlyphOutlineA calls per glyph (size, then bitmap), in one
// run; glyphs per second. Under Wine with IPAGothic.
#include "fake_glyphs.h"
#include "font/font.h"
#include "font/font_platform.h"
#include "font/glyph_render.h"
#include "font/text_cache.h"
#include "glyph_kanji.h"
#include "compare.h"
#include <memory>
#include <string>
#include <windows.h>

namespace {

const int Batch = 250;

// Args: height, type.
void RunMisses(benchmark::State &state, int height, int type)
{
    // Put back when the case ends, so that no later case runs on this one's set-up.
    const FontPlatformCalls *saved = FontPlatform;
    FontPlatformCalls calls = *FontPlatform;
    calls.OutputUnavailable = [] { return 0; };
    FakeWorkSurfaces::Install(calls);  // no library start: the fonts' work surfaces are stand-ins
    FontPlatform = &calls;
    const int font = CreateFontToHandle(nullptr, height, 6, type, -1, type & 1 ? 1 : 0, 0, -1, -1);
    if (font < 0) {
        FontPlatform = saved;
        return state.SkipWithError("no font");
    }
    auto units = std::make_shared<std::vector<CharUnit>>();
    const std::vector<unsigned> codes = BenchKanji();
    for (unsigned code : codes) units->push_back({(uint8_t)(code >> 8), (uint8_t)code, 0});
    const UINT format = type & 2 ? GGO_GRAY4_BITMAP : GGO_BITMAP;
    const HFONT object = (HFONT)LookupFontRecord(font)->FontObject;
    const std::vector<benchcompare::Side> sides = {
        {"morva",
         [units, font] {
             for (int k = 0; k < 1000; k += Batch) RenderGlyphsToTextCache(Batch, &(*units)[k], font);
         },
         [font] { ClearTextCache(font); }},
        // The same calls bare: a context and the font per batch, the size and
        // then the bitmap of each glyph.
        {"GetGlyphOutlineA",
         [codes, format, object] {
             static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
             static char buffer[1 << 16];
             for (int k = 0; k < 1000; k += Batch) {
                 HDC dc = CreateCompatibleDC(nullptr);
                 HGDIOBJ old = SelectObject(dc, object);
                 for (int i = k; i < k + Batch; i++) {
                     GLYPHMETRICS gm;
                     DWORD size = GetGlyphOutlineA(dc, codes[i], format, &gm, 0, nullptr, &identity);
                     if (size != GDI_ERROR && size <= sizeof buffer)
                         GetGlyphOutlineA(dc, codes[i], format, &gm, size, buffer, &identity);
                 }
                 SelectObject(dc, old);
                 DeleteDC(dc);
             }
         }},
    };
    benchcompare::RunSides(state, sides, 1000);
    DestroyFontHandle(font);
    FontPlatform = saved;
}

const bool Registered = [] {
    static const char *types[] = {"mono", "mono-edged", "antialiased", "antialiased-edged"};
    for (int height : {16, 32})
        for (int type = 0; type < 4; type++)
            benchcompare::Register(std::string("glyph/misses/") + types[type] + "/" + std::to_string(height),
                                   [height, type](benchmark::State &state) { RunMisses(state, height, type); }, 1.0);
    return true;
}();

}  // namespace
