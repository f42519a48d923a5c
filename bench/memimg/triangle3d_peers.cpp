// The perspective-triangle scenes drawn by SDL2's software renderer through
// SDL_RenderGeometry (affine texturing): the 640×480 quad with the nearest
// blend mode SDL has (NONE, BLEND with alpha 100, ADD with alpha 200, MOD;
// SDL2 has no subtract, ADD stands beside it), and the small triangles.
// Natively only: the Windows build draws Morva's side alone.
#include "triangle3d_bench_scene.h"
#if defined(MORVA_HOST)
#include <SDL.h>
#include <memory>
#include <vector>

namespace tri3dbench {
namespace {

using benchcompare::Side;

// A software renderer on the side's own destination bytes, its texture of
// the blit benchmarks' source pixels and its vertices, kept alive by the
// side's closures. The blend parameter is the vertices' alpha alone, as
// Morva's polygon draw folds it in, so that it weighs on the texels once.
struct SdlScene {
    DestCopy Dest;
    SDL_Surface *Target = nullptr, *Source = nullptr;
    SDL_Renderer *Renderer = nullptr;
    SDL_Texture *Texture = nullptr;
    std::vector<SDL_Vertex> Vertices;

    SdlScene(int kind, SDL_BlendMode mode, int tw, int th) : Dest(kind ? 4 : 2)
    {
        Target = kind ? SDL_CreateRGBSurfaceWithFormatFrom(Dest.Work.Data, ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
                      : SDL_CreateRGBSurfaceWithFormatFrom(Dest.Work.Data, ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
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

// One pass: the vertices in calls of `per` (the quad, or one triangle as
// Morva's polygon draw calls its triangle), then the flush that draws them.
Side SdlSide(std::shared_ptr<SdlScene> scene, SDL_Texture *texture, size_t per)
{
    return {"sdl",
            [scene, texture, per] {
                for (size_t i = 0; i + per <= scene->Vertices.size(); i += per)
                    SDL_RenderGeometry(scene->Renderer, texture, &scene->Vertices[i], (int)per, nullptr, 0);
                SDL_RenderFlush(scene->Renderer);
            },
            [scene] { scene->Dest.Reset(); }};
}

}  // namespace

void AddQuadPeers(int kind, int mode, std::vector<Side> &sides)
{
    const SDL_BlendMode modes[] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_ADD,
                                   SDL_BLENDMODE_MOD};
    const int alpha = BenchParam(mode);
    auto scene = std::make_shared<SdlScene>(kind, modes[mode], ScreenW, ScreenH);
    for (const auto &t : Quad)
        for (const QuadCorner &c : t) scene->Vertices.push_back(Vertex(c, alpha));
    sides.push_back(SdlSide(scene, scene->Texture, 6));
}

void AddSmallTrianglePeers(int pixels, bool textured, std::vector<Side> &sides)
{
    auto scene = std::make_shared<SdlScene>(1, SDL_BLENDMODE_NONE, TexSide, TexSide);
    for (int i = 0; i < SmallTriangles; i++) {
        QuadCorner c[3];
        SmallTriangle(i, pixels, c);
        for (const QuadCorner &k : c) scene->Vertices.push_back(Vertex(k, 255));
    }
    SDL_SetRenderDrawBlendMode(scene->Renderer, SDL_BLENDMODE_NONE);
    sides.push_back(SdlSide(scene, textured ? scene->Texture : nullptr, 3));
}

}  // namespace tri3dbench
#else
namespace tri3dbench {
void AddQuadPeers(int, int, std::vector<benchcompare::Side> &) {}
void AddSmallTrianglePeers(int, bool, std::vector<benchcompare::Side> &) {}
}  // namespace tri3dbench
#endif
