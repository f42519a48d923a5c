// The flat-triangle benchmarks' triangles drawn by SDL2's software renderer
// (SDL_CreateSoftwareRenderer on a surface, nearest sampling) with
// SDL_RenderGeometry, in the nearest blend mode it has: NONE, BLEND (texture
// alpha modulation for the parameter, the alpha channel for "alphach"), ADD
// (also beside subtract, which SDL2 lacks) and MOD; colour modulation for the
// bright; the colour key for the transparency (native build only; names
// match triangle_bench.cpp's).
#if defined(MORVA_HOST)
#include "triangle_bench_cases.h"
#include <SDL.h>

namespace blitbench {
namespace {

// Builds a w×h pixel array in T's width: the destination's XRGB pixels when `dest`, else the
// source's ARGB texels shaped for the variant.
template <class T>
std::vector<T> SdlPixels(int w, int h, int variant, bool dest)
{
    std::vector<T> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = dest ? DestXrgb(x, y) : SourceArgb(x, y);
            // VariantAlpha keeps the source's alpha byte. In the key variant, texels whose alpha
            // is 0 become Key32. In every other case the alpha byte is dropped.
            if (!dest && variant != VariantAlpha) c = variant == VariantKey && (c >> 24) == 0 ? Key32 : c & 0xFFFFFF;
            // In 16 bits, Key32 texels are written as Key16 rather than run through To565, so that
            // the colour key set on the 16-bit surface matches them exactly.
            v[(size_t)y * w + x] = sizeof(T) == 4 ? (T)c : (T)(variant == VariantKey && c == Key32 ? Key16 : To565(c));
        }
    return v;
}

// Copy is NONE, or BLEND for an alpha-channel source; mode 1 is BLEND and mode 4 is MOD. Modes 2
// and 3 both take ADD, SDL2 having no subtract.
SDL_BlendMode SdlMode(const TriangleModeCase &mc)
{
    if (mc.Mode == 0) return mc.SourceAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    return mc.Mode == 1 ? SDL_BLENDMODE_BLEND : mc.Mode == 4 ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_ADD;
}

// A software renderer on the destination's pixels.
struct SdlTarget {
    // Both buffers are filled, but the surface wraps only the one of its kind. That vector must
    // outlive the surface, and the destructor frees the renderer before the surface.
    std::vector<uint32_t> D32;
    std::vector<uint16_t> D16;
    SDL_Surface *Surface;
    SDL_Renderer *Renderer;
    explicit SdlTarget(int kind)
    {
        D32 = SdlPixels<uint32_t>(ScreenW, ScreenH, VariantPlain, true);
        D16 = SdlPixels<uint16_t>(ScreenW, ScreenH, VariantPlain, true);
        Surface = kind ? SDL_CreateRGBSurfaceWithFormatFrom(D32.data(), ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
                       : SDL_CreateRGBSurfaceWithFormatFrom(D16.data(), ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
        Renderer = SDL_CreateSoftwareRenderer(Surface);
    }
    ~SdlTarget()
    {
        SDL_DestroyRenderer(Renderer);
        SDL_FreeSurface(Surface);
    }
};

// A texture of the source in the destination's layout (ARGB8888 with an alpha channel).
SDL_Texture *SdlSource(SDL_Renderer *renderer, int kind, int variant, int w, int h)
{
    std::vector<uint32_t> s32 = SdlPixels<uint32_t>(w, h, variant, false);
    std::vector<uint16_t> s16 = SdlPixels<uint16_t>(w, h, variant, false);
    const bool argb = variant == VariantAlpha;
    // A 32-bit surface is used for kind 1 or an alpha source, so a 16-bit case with an alpha
    // channel still gets an ARGB8888 texture.
    SDL_Surface *s = kind == 1 || argb
                         ? SDL_CreateRGBSurfaceWithFormatFrom(s32.data(), w, h, 32, w * 4, argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888)
                         : SDL_CreateRGBSurfaceWithFormatFrom(s16.data(), w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
    // The colour key is set before the texture is made, so that SDL turns the key texels
    // transparent in the texture.
    if (variant == VariantKey) SDL_SetColorKey(s, SDL_TRUE, kind == 1 ? Key32 : Key16);
    SDL_Texture *t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

std::vector<SDL_Vertex> SdlVertices(const std::vector<BenchCorner> &corners, int texW, int texH, SDL_Color colour)
{
    std::vector<SDL_Vertex> out;
    for (const BenchCorner &c : corners)
        out.push_back({{(float)c.X, (float)c.Y}, colour, {(float)c.U / (float)texW, (float)c.V / (float)texH}});
    return out;
}

void RunSdlTriangles(benchmark::State &state, int kind, bool sprites, const TriangleModeCase &mc, int variant, bool fill)
{
    SdlTarget target(kind);
    const int side = sprites ? SpriteSide : 0, w = sprites ? side : ScreenW, h = sprites ? side : ScreenH;
    const int sourceVariant = mc.SourceAlpha ? (int)VariantAlpha : variant;
    SDL_Texture *tex = fill ? nullptr : SdlSource(target.Renderer, kind, sourceVariant, w, h);
    // Alpha, add and subtract put their parameter (100 or 200) in the alpha; every other mode uses
    // 255.
    const Uint8 alpha = mc.Mode >= 1 && mc.Mode <= 3 ? (Uint8)mc.Param : 255;
    SDL_Color colour = {255, 255, 255, 255};
    // Fills draw with no texture: the colour and alpha ride on the vertices, and the renderer's
    // draw blend mode applies.
    if (fill) {
        colour = {(Uint8)(FillColour >> 16), (Uint8)(FillColour >> 8), (Uint8)FillColour, alpha};
        SDL_SetRenderDrawBlendMode(target.Renderer, SdlMode(mc));
    } else {
        SDL_SetTextureBlendMode(tex, SdlMode(mc));
        SDL_SetTextureAlphaMod(tex, alpha);
        // The bright is colour modulation, one byte of BenchBright for each channel.
        if (variant == VariantBright) SDL_SetTextureColorMod(tex, BenchBright >> 16 & 0xFF, BenchBright >> 8 & 0xFF, BenchBright & 0xFF);
    }
    const std::vector<SDL_Vertex> v = SdlVertices(QuadTriangles(sprites), w, h, colour);
    for (auto _ : state) {
        // Six vertices per call, one quad of two triangles, as Morva's side is given them.
        for (size_t i = 0; i < v.size(); i += 6) SDL_RenderGeometry(target.Renderer, tex, &v[i], 6, nullptr, 0);
        // The flush makes the queued geometry draw inside the timed pass.
        SDL_RenderFlush(target.Renderer);
        benchmark::ClobberMemory();
    }
    // Both layouts give 307,200 pixels: 300 × 32 × 32 and 640 × 480.
    SetPixelCounters(state, sprites ? (double)Sprites * SpriteSide * SpriteSide : (double)ScreenW * ScreenH);
    if (tex) SDL_DestroyTexture(tex);
}

void RunSdlSetup(benchmark::State &state, int kind)
{
    SdlTarget target(kind);
    SDL_Texture *tex = SdlSource(target.Renderer, kind, VariantPlain, SpriteSide, SpriteSide);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    const std::vector<SDL_Vertex> v = SdlVertices(SmallTriangles(), SpriteSide, SpriteSide, {255, 255, 255, 255});
    for (auto _ : state) {
        // One triangle per call, so each pass makes 10,000 calls and the per-call set-up is what
        // gets measured.
        for (size_t i = 0; i < v.size(); i += 3) SDL_RenderGeometry(target.Renderer, tex, &v[i], 3, nullptr, 0);
        SDL_RenderFlush(target.Renderer);
        benchmark::ClobberMemory();
    }
    // A rate of triangles, inverted, reads as seconds per triangle.
    state.counters["s/triangle"] =
        benchmark::Counter((double)SetupTriangles * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SDL_DestroyTexture(tex);
}

const bool Registered = [] {
    RegisterTriangleBenchmarks("sdl-tri", RunSdlTriangles, RunSdlSetup);
    return true;
}();

}  // namespace
}  // namespace blitbench
#endif
