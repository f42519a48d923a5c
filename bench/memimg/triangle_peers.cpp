// The flat-triangle benchmarks' triangles drawn by SDL2's software renderer
// (SDL_CreateSoftwareRenderer on a surface, nearest sampling) with
// SDL_RenderGeometry, in the nearest blend mode it has: NONE, BLEND (texture
// alpha modulation for the parameter, the alpha channel for "alphach"), ADD
// (also beside subtract, which SDL2 lacks) and MOD; colour modulation for the
// bright; the colour key for the transparency. Natively only: the Windows
// build draws Morva's side alone.
#include "triangle_bench_cases.h"
#if defined(MORVA_HOST)
#include <SDL.h>
#include <memory>

namespace blitbench {
namespace {

using benchcompare::Side;

template <class T>
std::vector<T> SdlPixels(int w, int h, int variant)
{
    std::vector<T> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(x, y);
            if (variant != VariantAlpha) c = variant == VariantKey && (c >> 24) == 0 ? Key32 : c & 0xFFFFFF;
            v[(size_t)y * w + x] = sizeof(T) == 4 ? (T)c : (T)(variant == VariantKey && c == Key32 ? Key16 : To565(c));
        }
    return v;
}

SDL_BlendMode SdlMode(const TriangleModeCase &mc)
{
    if (mc.Mode == 0) return mc.SourceAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    return mc.Mode == 1 ? SDL_BLENDMODE_BLEND : mc.Mode == 4 ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_ADD;
}

// A software renderer on the side's own destination bytes, with its texture
// (none for the fills) and its triangles, kept alive by the side's closures.
struct SdlTriangles {
    DestCopy Dest;
    SDL_Surface *Surface;
    SDL_Renderer *Renderer;
    SDL_Texture *Texture = nullptr;
    std::vector<SDL_Vertex> Vertices;
    explicit SdlTriangles(int kind) : Dest(kind == MemImgColor32 ? 4 : 2)
    {
        Surface = kind == MemImgColor32
                      ? SDL_CreateRGBSurfaceWithFormatFrom(Dest.Work.Data, ScreenW, ScreenH, 32, ScreenW * 4, SDL_PIXELFORMAT_RGB888)
                      : SDL_CreateRGBSurfaceWithFormatFrom(Dest.Work.Data, ScreenW, ScreenH, 16, ScreenW * 2, SDL_PIXELFORMAT_RGB565);
        Renderer = SDL_CreateSoftwareRenderer(Surface);
    }
    ~SdlTriangles()
    {
        if (Texture) SDL_DestroyTexture(Texture);
        SDL_DestroyRenderer(Renderer);
        SDL_FreeSurface(Surface);
    }
};

// A texture of the source in the destination's layout (ARGB8888 with an alpha channel).
SDL_Texture *SdlSource(SDL_Renderer *renderer, int kind, int variant, int w, int h)
{
    std::vector<uint32_t> s32 = SdlPixels<uint32_t>(w, h, variant);
    std::vector<uint16_t> s16 = SdlPixels<uint16_t>(w, h, variant);
    const bool argb = variant == VariantAlpha;
    SDL_Surface *s = kind == 1 || argb
                         ? SDL_CreateRGBSurfaceWithFormatFrom(s32.data(), w, h, 32, w * 4, argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888)
                         : SDL_CreateRGBSurfaceWithFormatFrom(s16.data(), w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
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

// One pass: the triangles in calls of `per` vertices (a quad, or one
// triangle as Morva's draw takes them), then the flush that draws them.
Side SdlSide(std::shared_ptr<SdlTriangles> d, size_t per)
{
    return {"sdl",
            [d, per] {
                for (size_t i = 0; i + per <= d->Vertices.size(); i += per)
                    SDL_RenderGeometry(d->Renderer, d->Texture, &d->Vertices[i], (int)per, nullptr, 0);
                SDL_RenderFlush(d->Renderer);
            },
            [d] { d->Dest.Reset(); }};
}

}  // namespace

void AddTrianglePeers(const TriangleCase &c, std::vector<Side> &sides)
{
    const TriangleModeCase &mc = c.Mode;
    auto d = std::make_shared<SdlTriangles>(c.Kind);
    const int w = c.SourceWidth(), h = c.SourceHeight();
    const Uint8 alpha = mc.Mode >= 1 && mc.Mode <= 3 ? (Uint8)mc.Param : 255;
    SDL_Color colour = {255, 255, 255, 255};
    if (c.Fill) {
        colour = {(Uint8)(FillColour >> 16), (Uint8)(FillColour >> 8), (Uint8)FillColour, alpha};
        SDL_SetRenderDrawBlendMode(d->Renderer, SdlMode(mc));
    } else {
        d->Texture = SdlSource(d->Renderer, c.Kind, mc.SourceAlpha ? (int)VariantAlpha : c.Variant, w, h);
        SDL_SetTextureBlendMode(d->Texture, SdlMode(mc));
        SDL_SetTextureAlphaMod(d->Texture, alpha);
        if (c.Variant == VariantBright)
            SDL_SetTextureColorMod(d->Texture, BenchBright >> 16 & 0xFF, BenchBright >> 8 & 0xFF, BenchBright & 0xFF);
    }
    d->Vertices = SdlVertices(QuadTriangles(c.SpriteQuads), w, h, colour);
    sides.push_back(SdlSide(d, 6));
}

void AddSetupPeers(int kind, std::vector<Side> &sides)
{
    auto d = std::make_shared<SdlTriangles>(kind);
    d->Texture = SdlSource(d->Renderer, kind, VariantPlain, SpriteSide, SpriteSide);
    SDL_SetTextureBlendMode(d->Texture, SDL_BLENDMODE_NONE);
    d->Vertices = SdlVertices(SmallTriangles(), SpriteSide, SpriteSide, {255, 255, 255, 255});
    sides.push_back(SdlSide(d, 3));
}

}  // namespace blitbench
#else
namespace blitbench {
void AddTrianglePeers(const TriangleCase &, std::vector<benchcompare::Side> &) {}
void AddSetupPeers(int, std::vector<benchcompare::Side> &) {}
}  // namespace blitbench
#endif
