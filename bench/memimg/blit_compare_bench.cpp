// The unscaled blit's images drawn by SDL2's blitter and by pixman, with the
// nearest operation each has (native build only): SDL's NONE, BLEND, ADD and
// MOD with surface alpha, colour modulation and colour key; pixman's SRC, OVER,
// ADD (with a solid mask for the parameter) and MULTIPLY. SDL2 has no
// subtract: ADD stands beside it. Names match blit_bench.cpp's.
#if defined(MORVA_HOST)
#include "blit_bench_images.h"
#include <SDL.h>
#include <pixman.h>
#include <vector>

namespace blitbench {
namespace {

// Mode uses Morva's numbering (0 copy, 1 alpha, 2 add, 3 subtract, 4 multiply, as ModeName lists)
// and Param the 0..255 blend parameter; add255 is the only special form here.
struct CompareCase {
    const char *Name;
    int Mode, Param;
} const CompareCases[] = {
    {"copy", 0, 0}, {"alpha", 1, 100}, {"add", 2, 200}, {"add255", 2, 255}, {"subtract", 3, 200}, {"multiply", 4, 0},
};

// The pixels in the other libraries' layouts: ARGB8888 or XRGB8888 words, or RGB565.
std::vector<uint32_t> Source32(int w, int h, int variant)
{
    // Built from the 32-pixel disc recipe even for the whole screen, so a screen source holds 20 ×
    // 15 discs.
    std::vector<uint32_t> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(x, y);
            // Alpha sources keep straight ARGB; keyed sources put Key32 where alpha is 0; every
            // other pixel drops its alpha to XRGB.
            v[(size_t)y * w + x] = variant == VariantAlpha ? c : variant == VariantKey && (c >> 24) == 0 ? Key32 : c & 0xFFFFFF;
        }
    return v;
}
std::vector<uint16_t> Source16(int w, int h, int variant)
{
    std::vector<uint16_t> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(x, y);
            // RGB565 has no alpha: keyed pixels whose alpha is 0 become Key16 and the rest
            // convert; alpha sources use the 32-bit vector instead.
            v[(size_t)y * w + x] = variant == VariantKey && (c >> 24) == 0 ? (uint16_t)Key16 : To565(c);
        }
    return v;
}
std::vector<uint32_t> Dest32()
{
    // The same DestXrgb pattern DestBytes gives Morva, so every library starts from matching
    // pixels.
    std::vector<uint32_t> v((size_t)ScreenW * ScreenH);
    for (int y = 0; y < ScreenH; y++)
        for (int x = 0; x < ScreenW; x++) v[(size_t)y * ScreenW + x] = DestXrgb(x, y);
    return v;
}
std::vector<uint16_t> Dest16()
{
    std::vector<uint16_t> v((size_t)ScreenW * ScreenH);
    for (int y = 0; y < ScreenH; y++)
        for (int x = 0; x < ScreenW; x++) v[(size_t)y * ScreenW + x] = To565(DestXrgb(x, y));
    return v;
}

template <class Draw>
void Iterate(benchmark::State &state, bool sprites, Draw draw)
{
    // The destination is never restored between iterations, so each pass draws over the previous
    // pass's result.
    for (auto _ : state) {
        if (sprites) {
            for (int i = 0; i < Sprites; i++) {
                int x, y;
                // SpritePosition lays 32-pixel sprites in 20 columns, so sprite 299 lands at (608,
                // 448) and 300 sprites tile the 640 × 480 screen exactly.
                SpritePosition(i, &x, &y);
                draw(x, y);
            }
        } else {
            draw(0, 0);
        }
        // Keeps the compiler from dropping draws whose results are never read.
        benchmark::ClobberMemory();
    }
    // Both placements count 307,200 pixels per pass (300 × 32 × 32 = 640 × 480), so screen and
    // sprite rates compare directly.
    SetPixelCounters(state, sprites ? (double)Sprites * SpriteSide * SpriteSide : (double)ScreenW * ScreenH);
}

void RunSdl(benchmark::State &state, int kind, bool sprites, const CompareCase &cc, int variant)
{
    const int w = sprites ? SpriteSide : ScreenW, h = sprites ? SpriteSide : ScreenH;
    // Both source widths are built though only one is used; the vectors outlive the surfaces,
    // which borrow their pixels.
    std::vector<uint32_t> s32 = Source32(w, h, variant), d32 = Dest32();
    std::vector<uint16_t> s16 = Source16(w, h, variant), d16 = Dest16();
    // An alpha source is always a 32-bit ARGB surface, even over a 16-bit destination.
    const bool argb = variant == VariantAlpha;
    SDL_Surface *src = kind == 1 || argb
                           ? SDL_CreateRGBSurfaceWithFormatFrom(s32.data(), w, h, 32, w * 4, argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888)
                           : SDL_CreateRGBSurfaceWithFormatFrom(s16.data(), w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface *dst = kind == 1 ? SDL_CreateRGBSurfaceWithFormatFrom(d32.data(), ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
                                 : SDL_CreateRGBSurfaceWithFormatFrom(d16.data(), ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
    // Copy from an alpha source needs BLEND for the source alpha to count; subtract (3) falls
    // through to ADD.
    SDL_BlendMode mode = cc.Mode == 0 ? (argb ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE)
                         : cc.Mode == 1 ? SDL_BLENDMODE_BLEND
                         : cc.Mode == 4 ? SDL_BLENDMODE_MOD
                                        : SDL_BLENDMODE_ADD;
    SDL_SetSurfaceBlendMode(src, mode);
    // Surface alpha carries the parameter for alpha, add and subtract; copy and multiply keep full
    // alpha.
    if (cc.Mode >= 1 && cc.Mode <= 3) SDL_SetSurfaceAlphaMod(src, (Uint8)cc.Param);
    // Modulates by BenchBright's channels, 0xC0, 0xA0 and 0x80.
    if (variant == VariantBright) SDL_SetSurfaceColorMod(src, BenchBright >> 16 & 0xFF, BenchBright >> 8 & 0xFF, BenchBright & 0xFF);
    if (variant == VariantKey) SDL_SetColorKey(src, SDL_TRUE, kind == 1 ? Key32 : Key16);
    Iterate(state, sprites, [&](int x, int y) {
        SDL_Rect r = {x, y, w, h};
        // The rectangle is built afresh on every draw because SDL_BlitSurface writes the clipped
        // rectangle back into it.
        SDL_BlitSurface(src, nullptr, dst, &r);
    });
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

void RunPixman(benchmark::State &state, int kind, bool sprites, const CompareCase &cc, int variant)
{
    const int w = sprites ? SpriteSide : ScreenW, h = sprites ? SpriteSide : ScreenH;
    std::vector<uint32_t> s32 = Source32(w, h, variant), d32 = Dest32();
    std::vector<uint16_t> s16 = Source16(w, h, variant), d16 = Dest16();
    const bool argb = variant == VariantAlpha;
    pixman_image_t *src = kind == 1 || argb
                              ? pixman_image_create_bits(argb ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, w, h, s32.data(), w * 4)
                              : pixman_image_create_bits(PIXMAN_r5g6b5, w, h, (uint32_t *)s16.data(), w * 2);
    pixman_image_t *dst = kind == 1 ? pixman_image_create_bits(PIXMAN_x8r8g8b8, ScreenW, ScreenH, d32.data(), ScreenW * 4)
                                    : pixman_image_create_bits(PIXMAN_r5g6b5, ScreenW, ScreenH, (uint32_t *)d16.data(), ScreenW * 2);
    // Subtract would map to MULTIPLY here, but registration never gives pixman mode 3.
    pixman_op_t op = cc.Mode == 0 ? (argb ? PIXMAN_OP_OVER : PIXMAN_OP_SRC)
                     : cc.Mode == 1 ? PIXMAN_OP_OVER
                     : cc.Mode == 2 ? PIXMAN_OP_ADD
                                    : PIXMAN_OP_MULTIPLY;
    pixman_image_t *mask = nullptr;
    // Alpha and add scale the source by a solid mask whose alpha is the parameter; add255 needs no
    // mask.
    if ((cc.Mode == 1 || cc.Mode == 2) && cc.Param != 255) {
        // Multiplying by 257 widens 8 bits to pixman's 16: 100 becomes 25,700 of 65,535, still
        // 100/255.
        pixman_color_t c = {0, 0, 0, (uint16_t)(cc.Param * 257)};
        mask = pixman_image_create_solid_fill(&c);
    }
    Iterate(state, sprites, [&](int x, int y) { pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, x, y, w, h); });
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

const bool Registered = [] {
    // Per placement and kind: 6 cases × 4 variants (palette excluded by the bound) less add255's
    // three non-plain ones gives 21 SDL benchmarks; pixman keeps 9 (five non-subtract cases with
    // plain and alpha, less add255 alpha). That is 84 and 36 in all.
    for (int sprites = 0; sprites < 2; sprites++)
        for (int kind = 0; kind < 2; kind++) {
            const std::string where = std::string(kind ? "c32/" : "c16/") + (sprites ? "sprite/" : "screen/");
            for (const CompareCase &cc : CompareCases)
                for (int variant = 0; variant < 4; variant++) {
                    if (cc.Param == 255 && variant != VariantPlain) continue;
                    std::string tail = where + cc.Name + VariantName(variant);
                    // Names such as sdl/c32/sprite/alpha/bright match blit_bench.cpp's; each runs
                    // for at least 0.2 s.
                    benchmark::RegisterBenchmark(("sdl/" + tail).c_str(), [=](benchmark::State &s) {
                        RunSdl(s, kind, sprites != 0, cc, variant);
                    })->MinTime(0.2);
                    // pixman has no colour key, no colour modulation and no subtract.
                    if (variant == VariantKey || variant == VariantBright || cc.Mode == 3) continue;
                    benchmark::RegisterBenchmark(("pixman/" + tail).c_str(), [=](benchmark::State &s) {
                        RunPixman(s, kind, sprites != 0, cc, variant);
                    })->MinTime(0.2);
                }
        }
    return true;
}();

}  // namespace
}  // namespace blitbench
#endif
