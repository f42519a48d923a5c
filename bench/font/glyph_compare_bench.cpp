// The same 1,000 kanji rendered natively by SDL2_ttf from the same IPAGothic
// file at 16 and 32 pixels, each glyph a surface of its own, as figures users
// know beside the glyph-rendering figures under Wine; glyphs per second.
#if defined(MORVA_HOST)
#include "glyph_kanji.h"
#include <SDL.h>
#include <SDL_ttf.h>
#include "compare.h"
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

void RunSdlTtf(benchmark::State &state, int size, int type)
{
    static bool ready = TTF_Init() == 0;
    TTF_Font *font = ready ? TTF_OpenFont(IpaGothic, size) : nullptr;
    TTF_Font *outlined = ready ? TTF_OpenFont(IpaGothic, size) : nullptr;
    if (!font || !outlined) return state.SkipWithError("no font");
    TTF_SetFontOutline(outlined, 1);
    const std::vector<Uint32> points = KanjiCodePoints();
    const std::vector<benchcompare::Side> sides = {
        {"SDL2_ttf", [&] {
             const SDL_Color white = {255, 255, 255, 255};
             for (Uint32 p : points)
                 for (int pass = 0; pass <= (type & 1); pass++) {
                     TTF_Font *f = pass ? outlined : font;
                     SDL_Surface *s = type & 2 ? TTF_RenderGlyph32_Blended(f, p, white) : TTF_RenderGlyph32_Solid(f, p, white);
                     benchmark::DoNotOptimize(s);
                     SDL_FreeSurface(s);
                 }
         }},
    };
    benchcompare::RunSides(state, sides, 1000);
    TTF_CloseFont(font);
    TTF_CloseFont(outlined);
}

// Solid is 1 bit a pixel, blended anti-aliased; "outlined" draws the glyph
// and its 1-pixel outline.
const bool Registered = [] {
    static const char *types[] = {"solid", "solid-outlined", "blended", "blended-outlined"};
    for (int size : {16, 32})
        for (int type = 0; type < 4; type++)
            benchcompare::Register(std::string("glyph/sdl2_ttf/") + types[type] + "/" + std::to_string(size),
                                   [size, type](benchmark::State &state) { RunSdlTtf(state, size, type); }, 1.0);
    return true;
}();

}  // namespace
#endif
