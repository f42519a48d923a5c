// The stretched blit's images drawn by SDL_BlitScaled and by pixman with a
// nearest-filter transform, with the nearest operation each has (native
// build only; names match stretch_bench.cpp's).
#if defined(MORVA_HOST)
#include "blit_bench_images.h"
#include <SDL.h>
#include <pixman.h>
#include <vector>

namespace blitbench {
namespace {

// The same five modes and parameters as the Morva stretch cases, so each peer's name pairs with
// one of them.
struct StretchCompareCase {
    const char *Name;
    int Mode, Param;
} const StretchCompares[] = {{"copy", 0, 0}, {"alpha", 1, 100}, {"add", 2, 200}, {"subtract", 3, 200}, {"multiply", 4, 0}};

// Builds a w×h row-major image from DestXrgb for a destination or SourceArgb for a source, with
// the source's alpha byte dropped; a 16-bit T gets the 565 form of the colour.
template <class T>
std::vector<T> Pixels(int w, int h, bool dest)
{
    std::vector<T> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = dest ? DestXrgb(x, y) : SourceArgb(x, y) & 0xFFFFFF;
            v[(size_t)y * w + x] = sizeof(T) == 4 ? (T)c : (T)To565(c);
        }
    return v;
}

void RunSdlScaled(benchmark::State &state, int kind, bool up, const StretchCompareCase &cc)
{
    const int w = up ? ScreenW / 2 : (ScreenW * 4 / 3 & ~1), h = up ? ScreenH / 2 : ScreenH * 4 / 3;
    std::vector<uint32_t> s32 = Pixels<uint32_t>(w, h, false), d32 = Pixels<uint32_t>(ScreenW, ScreenH, true);
    // The SDL surfaces draw straight from these vectors' memory, so the vectors must outlive them;
    // they are freed as locals after SDL_FreeSurface.
    std::vector<uint16_t> s16 = Pixels<uint16_t>(w, h, false), d16 = Pixels<uint16_t>(ScreenW, ScreenH, true);
    SDL_Surface *src = kind ? SDL_CreateRGBSurfaceWithFormatFrom(s32.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888)
                            : SDL_CreateRGBSurfaceWithFormatFrom(s16.data(), w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface *dst = kind ? SDL_CreateRGBSurfaceWithFormatFrom(d32.data(), ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
                            : SDL_CreateRGBSurfaceWithFormatFrom(d16.data(), ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
    // Copy maps to no blending, alpha to BLEND, multiply to MOD, and both add and subtract to ADD.
    SDL_SetSurfaceBlendMode(src, cc.Mode == 0 ? SDL_BLENDMODE_NONE : cc.Mode == 1 ? SDL_BLENDMODE_BLEND
                                               : cc.Mode == 4 ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_ADD);
    // Alpha, add and subtract scale the source by the parameter through the alpha mod; copy and
    // multiply keep full strength.
    if (cc.Mode >= 1 && cc.Mode <= 3) SDL_SetSurfaceAlphaMod(src, (Uint8)cc.Param);
    for (auto _ : state) {
        // Rebuilt each iteration because SDL_BlitScaled writes the final rectangle back into it.
        SDL_Rect r = {0, 0, ScreenW, ScreenH};
        SDL_BlitScaled(src, nullptr, dst, &r);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, (double)ScreenW * ScreenH);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

void RunPixmanNearest(benchmark::State &state, int kind, bool up, const StretchCompareCase &cc)
{
    const int w = up ? ScreenW / 2 : (ScreenW * 4 / 3 & ~1), h = up ? ScreenH / 2 : ScreenH * 4 / 3;
    std::vector<uint32_t> s32 = Pixels<uint32_t>(w, h, false), d32 = Pixels<uint32_t>(ScreenW, ScreenH, true);
    std::vector<uint16_t> s16 = Pixels<uint16_t>(w, h, false), d16 = Pixels<uint16_t>(ScreenW, ScreenH, true);
    // Strides are in bytes and the 16-bit image's pointer is cast to pixman's uint32_t type; the
    // even source width keeps the stride a multiple of 4, e.g. 852*2 = 1704.
    pixman_image_t *src = kind ? pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, s32.data(), w * 4)
                               : pixman_image_create_bits(PIXMAN_r5g6b5, w, h, (uint32_t *)s16.data(), w * 2);
    pixman_image_t *dst = kind ? pixman_image_create_bits(PIXMAN_x8r8g8b8, ScreenW, ScreenH, d32.data(), ScreenW * 4)
                               : pixman_image_create_bits(PIXMAN_r5g6b5, ScreenW, ScreenH, (uint32_t *)d16.data(), ScreenW * 2);
    pixman_transform_t t;
    // The transform maps destination to source coordinates in 16.16 fixed point: up gives
    // (320<<16)/640 = 0x8000, a half; down gives 55836672/640 = 87244 across and (640<<16)/480 =
    // 87381 down, each truncated.
    pixman_transform_init_scale(&t, pixman_int_to_fixed(w) / ScreenW, pixman_int_to_fixed(h) / ScreenH);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Copy maps to SRC, alpha to OVER, add to ADD and everything else to MULTIPLY; subtract never
    // reaches here.
    pixman_op_t op = cc.Mode == 0 ? PIXMAN_OP_SRC : cc.Mode == 1 ? PIXMAN_OP_OVER : cc.Mode == 2 ? PIXMAN_OP_ADD : PIXMAN_OP_MULTIPLY;
    pixman_image_t *mask = nullptr;
    if (cc.Mode == 1 || cc.Mode == 2) {
        // Widens the 8-bit parameter to pixman's 16-bit channel: 100 gives 25700 and 200 gives
        // 51400.
        pixman_color_t c = {0, 0, 0, (uint16_t)(cc.Param * 257)};
        mask = pixman_image_create_solid_fill(&c);
    }
    for (auto _ : state) {
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, ScreenW, ScreenH);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, (double)ScreenW * ScreenH);
    // Only alpha and add created a mask.
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

const bool Registered = [] {
    for (int up = 1; up >= 0; up--)
        for (int kind = 0; kind < 2; kind++)
            for (const StretchCompareCase &cc : StretchCompares) {
                // The same tail names the SDL and pixman sides of one case.
                std::string tail = std::string(kind ? "c32/" : "c16/") + (up ? "up2/" : "down075/") + cc.Name;
                benchmark::RegisterBenchmark(("sdl-stretch/" + tail).c_str(), [=](benchmark::State &s) {
                    RunSdlScaled(s, kind, up != 0, cc);
                })->MinTime(0.2);
                if (cc.Mode == 3) continue;  // pixman has no subtract
                benchmark::RegisterBenchmark(("pixman-stretch/" + tail).c_str(), [=](benchmark::State &s) {
                    RunPixmanNearest(s, kind, up != 0, cc);
                })->MinTime(0.2);
            }
    return true;
}();

}  // namespace
}  // namespace blitbench
#endif
