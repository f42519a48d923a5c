// The perspective-triangle scenes drawn by SDL2's software renderer through
// SDL_RenderGeometry (affine texturing), natively: the 640×480 quad with the
// nearest blend mode SDL has (NONE, BLEND with alpha 100, ADD with alpha 200,
// MOD; SDL2 has no subtract, ADD stands beside it), and the small triangles.
// Names match triangle3d_bench.cpp's.
#if defined(MORVA_HOST)
#include "triangle3d_bench_scene.h"
#include <SDL.h>
#include <vector>

namespace tri3dbench {
namespace {

struct SdlScene {
    std::vector<uint32_t> Pixels32;
    std::vector<uint16_t> Pixels16;
    SDL_Surface *Target = nullptr, *Source = nullptr;
    SDL_Renderer *Renderer = nullptr;
    SDL_Texture *Texture = nullptr;

    SdlScene(int kind, SDL_BlendMode mode, int alpha, int tw, int th)
    {
        Pixels32.resize((size_t)ScreenW * ScreenH);
        Pixels16.resize(Pixels32.size());
        for (int y = 0; y < ScreenH; y++)
            for (int x = 0; x < ScreenW; x++) {
                Pixels32[(size_t)y * ScreenW + x] = DestXrgb(x, y);
                Pixels16[(size_t)y * ScreenW + x] = To565(DestXrgb(x, y));
            }
        Target = kind ? SDL_CreateRGBSurfaceWithFormatFrom(Pixels32.data(), ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
                      : SDL_CreateRGBSurfaceWithFormatFrom(Pixels16.data(), ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
        Renderer = SDL_CreateSoftwareRenderer(Target);
        Source = SDL_CreateRGBSurfaceWithFormat(0, tw, th, kind ? 32 : 16,
                                                kind ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565);
        SDL_LockSurface(Source);
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                uint8_t *p = (uint8_t *)Source->pixels + (size_t)y * Source->pitch;
                if (kind) ((uint32_t *)p)[x] = SourceArgb(x, y) & 0xFFFFFF;
                else ((uint16_t *)p)[x] = To565(SourceArgb(x, y));
            }
        SDL_UnlockSurface(Source);
        Texture = SDL_CreateTextureFromSurface(Renderer, Source);
        SDL_SetTextureBlendMode(Texture, mode);
        SDL_SetTextureAlphaMod(Texture, (Uint8)alpha);
    }
    ~SdlScene()
    {
        SDL_DestroyTexture(Texture);
        SDL_DestroyRenderer(Renderer);
        SDL_FreeSurface(Source);
        SDL_FreeSurface(Target);
    }
};

SDL_Vertex Vertex(const QuadCorner &c, int alpha)
{
    SDL_Vertex v;
    v.position = {c.X, c.Y};
    v.color = {255, 255, 255, (Uint8)alpha};
    v.tex_coord = {c.U, c.V};
    return v;
}

void RunSdlFill(benchmark::State &state, int kind, int mode)
{
    const SDL_BlendMode modes[] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_ADD,
                                   SDL_BLENDMODE_MOD};
    const int alpha = BenchParam(mode);
    SdlScene scene(kind, modes[mode], alpha, ScreenW, ScreenH);
    SDL_Vertex v[6];
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < 3; i++) v[t * 3 + i] = Vertex(Quad[t][i], alpha);
    for (auto _ : state) {
        SDL_RenderGeometry(scene.Renderer, scene.Texture, v, 6, nullptr, 0);
        SDL_RenderFlush(scene.Renderer);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, (double)ScreenW * ScreenH);
}

void RunSdlSmall(benchmark::State &state, int pixels, bool textured)
{
    SdlScene scene(1, SDL_BLENDMODE_NONE, 255, TexSide, TexSide);
    std::vector<SDL_Vertex> v;
    for (int i = 0; i < SmallTriangles; i++) {
        QuadCorner c[3];
        SmallTriangle(i, pixels, c);
        for (const QuadCorner &k : c) v.push_back(Vertex(k, 255));
    }
    SDL_SetRenderDrawBlendMode(scene.Renderer, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        // One call per triangle, as Morva's polygon draw calls its triangle.
        for (int i = 0; i < SmallTriangles; i++)
            SDL_RenderGeometry(scene.Renderer, textured ? scene.Texture : nullptr, &v[(size_t)i * 3], 3, nullptr, 0);
        SDL_RenderFlush(scene.Renderer);
        benchmark::ClobberMemory();
    }
    SetTriangleCounters(state, SmallTriangles);
}

const bool Registered = [] {
    for (int kind = 0; kind < 2; kind++)
        for (int mode = 0; mode < 5; mode++) {
            const std::string name = std::string("sdl2/tri3d/fill/") + (kind ? "c32/" : "c16/") + ModeName(mode);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) { RunSdlFill(s, kind, mode); })->MinTime(0.2)->UseRealTime();
        }
    RegisterSmallTriangles("sdl2", RunSdlSmall);
    return true;
}();

}  // namespace
}  // namespace tri3dbench
#endif
