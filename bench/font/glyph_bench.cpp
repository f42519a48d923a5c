// Glyph rendering on cache misses: 1,000 distinct kanji rendered into a
// font's cache at heights 16 and 32 for each font type, beside the bare pair
// of GetGlyphOutlineA calls per glyph (size, then bitmap) on one device
// context, in the same process. Under Wine with IPAGothic.
#include "font/font_entries.h"
#include "font/font_platform.h"
#include "font/glyph_render.h"
#include "font/text_cache.h"
#include "glyph_kanji.h"
#include <benchmark/benchmark.h>
#include <windows.h>

namespace {

const int Batch = 250;

void Counters(benchmark::State &state, const char *what)
{
    state.counters["glyphs/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    static const char *types[] = {"mono", "mono edged", "anti-aliased", "anti-aliased edged"};
    state.SetLabel(std::string(what) + " " + types[state.range(1)] + " " + std::to_string(state.range(0)));
}

int MakeFont(benchmark::State &state)
{
    FontPlatform.OutputUnavailable = [] { return 0; };
    const int type = (int)state.range(1);
    return CreateFontToHandle(nullptr, (int)state.range(0), 6, type, -1, type & 1 ? 1 : 0, 0, -1, -1);
}

// Args: height, type.
void BM_RenderMisses(benchmark::State &state)
{
    const int font = MakeFont(state);
    if (font < 0) return state.SkipWithError("no font");
    std::vector<CharUnit> units;
    for (unsigned code : BenchKanji()) units.push_back({(uint8_t)(code >> 8), (uint8_t)code, 0});
    for (auto _ : state) {
        ClearTextCache(font);
        for (int k = 0; k < 1000; k += Batch) RenderGlyphsToTextCache(Batch, &units[k], font);
    }
    Counters(state, "Morva");
    DestroyFontHandle(font);
}

void BM_BareGlyphCalls(benchmark::State &state)
{
    const int font = MakeFont(state);
    if (font < 0) return state.SkipWithError("no font");
    const UINT format = state.range(1) & 2 ? GGO_GRAY4_BITMAP : GGO_BITMAP;
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    static char buffer[1 << 16];
    const std::vector<unsigned> codes = BenchKanji();
    for (auto _ : state) {
        for (int k = 0; k < 1000; k += Batch) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, (HFONT)LookupFontRecord(font)->FontObject);
            for (int i = k; i < k + Batch; i++) {
                GLYPHMETRICS gm;
                DWORD size = GetGlyphOutlineA(dc, codes[i], format, &gm, 0, nullptr, &identity);
                if (size != GDI_ERROR && size <= sizeof buffer)
                    GetGlyphOutlineA(dc, codes[i], format, &gm, size, buffer, &identity);
            }
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        benchmark::ClobberMemory();
    }
    Counters(state, "GetGlyphOutlineA");
    DestroyFontHandle(font);
}

void GlyphArgs(benchmark::internal::Benchmark *b)
{
    for (int height : {16, 32})
        for (int type = 0; type < 4; type++) b->Args({height, type});
}
BENCHMARK(BM_RenderMisses)->Apply(GlyphArgs);
BENCHMARK(BM_BareGlyphCalls)->Apply(GlyphArgs);

}  // namespace
