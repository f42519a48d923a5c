// The same 1,000 kanji rendered natively by SDL2_ttf from the same IPAGothic
// file at 16 and 32 pixels: solid (1 bit), blended (anti-aliased), and each
// with a 1-pixel outline drawn beside the glyph, as figures users know.
#if defined(MORVA_HOST)
#include "glyph_kanji.h"
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <string>

namespace {

const char IpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::vector<Uint32> KanjiCodePoints()
{
    std::vector<Uint32> points;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    for (unsigned code : BenchKanji()) {
        char in[2] = {(char)(code >> 8), (char)code}, out[4];
        char *pin = in, *pout = out;
        size_t nin = 2, nout = 4;
        Uint32 point = 0;
        if (iconv(cd, &pin, &nin, &pout, &nout) != (size_t)-1) memcpy(&point, out, 4);
        points.push_back(point);
    }
    iconv_close(cd);
    return points;
}

// Args: pixel size, type (bit 0 outlined, bit 1 blended).
void BM_SdlTtfGlyphs(benchmark::State &state)
{
    static bool ready = TTF_Init() == 0;
    TTF_Font *font = ready ? TTF_OpenFont(IpaGothic, (int)state.range(0)) : nullptr;
    TTF_Font *outlined = ready ? TTF_OpenFont(IpaGothic, (int)state.range(0)) : nullptr;
    if (!font || !outlined) return state.SkipWithError("no font");
    TTF_SetFontOutline(outlined, 1);
    const int type = (int)state.range(1);
    const SDL_Color white = {255, 255, 255, 255};
    const std::vector<Uint32> points = KanjiCodePoints();
    for (auto _ : state)
        for (Uint32 p : points) {
            for (int pass = 0; pass <= (type & 1); pass++) {
                TTF_Font *f = pass ? outlined : font;
                SDL_Surface *s = type & 2 ? TTF_RenderGlyph32_Blended(f, p, white) : TTF_RenderGlyph32_Solid(f, p, white);
                benchmark::DoNotOptimize(s);
                SDL_FreeSurface(s);
            }
        }
    state.counters["glyphs/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    static const char *types[] = {"solid", "solid outlined", "blended", "blended outlined"};
    state.SetLabel(std::string("SDL2_ttf ") + types[type] + " " + std::to_string(state.range(0)));
    TTF_CloseFont(font);
    TTF_CloseFont(outlined);
}
BENCHMARK(BM_SdlTtfGlyphs)->ArgsProduct({{16, 32}, {0, 1, 2, 3}});

}  // namespace
#endif
