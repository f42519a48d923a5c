// Perspective-triangle fill rate, in destination pixels per second, of the
// 640×480 quad at rhw 1 for each blend mode, both kinds and both colour
// sources from a direct texture, with palette, texture-alpha, blend-graph,
// depth and tilted variants in modes 0 and 1 (tilted: rhw 0.5 on the right,
// so that every pixel divides) ("morva/tri3d/fill/..."). Each label names the
// span loop that drew it, and "vs_flat" is its rate over the flat triangle's
// on the same quad, in the same kind, mode and parameter, with the same blend
// graph, timed in turn within each iteration (the flat triangle has no
// palette, depth or vertex colours: those variants stand beside its plain
// draw).
// Beside SDL2 natively (triangle3d_peers.cpp), timed in turn, each side's
// destination put back before its pass: the quad from the direct texture with
// the bright per kind and mode ("tri3d/fill/..."), and triangles per second at
// 8, 32 and 128 pixels, textured and untextured ("tri3d/triangles/...").
// In the Windows build Morva's side runs alone.
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"
#include "memimg/triangle2d.h"
#include "memimg/triangle3d.h"
#include "memimg/triangle3d_decision.h"
#include "triangle3d_bench_scene.h"
#include <chrono>
#include <memory>

namespace tri3dbench {
namespace {

enum Variant { Direct, Palette, Alpha, BlendGraph, Depth, Tilted };
const char *const VariantNames[] = {"direct", "palette", "alpha", "blend", "z", "tilted"};

// The destination (with the pristine bytes it is put back from), texture,
// blend graph and depth buffer of a scene.
struct Images : MorvaDest {
    MEMIMG Tex, Blend, Z;
    Images(int kind, int variant, int tw, int th) : MorvaDest(kind)
    {
        memset(&Blend, 0, sizeof Blend);
        memset(&Z, 0, sizeof Z);
        if (variant == Palette) {
            memset(&Tex, 0, sizeof Tex);
            SetupMEMIMG(&Tex, tw, th, -1, 0, kind, 1, 0, 0);
            for (int i = 0; i < 256; i++) {
                const uint32_t c = Mix((uint32_t)i) & 0xFFFFFF;
                if (kind == MemImgColor16) ((uint16_t *)Tex.Palette)[i] = To565(c);
                else ((uint32_t *)Tex.Palette)[i] = c;
            }
            for (int y = 0; y < th; y++)
                for (int x = 0; x < tw; x++) Tex.Pixels[(size_t)y * Tex.Pitch + x] = (uint8_t)Mix((uint32_t)(y * 977 + x));
        } else {
            MakeSource(&Tex, kind, variant == Alpha ? VariantAlpha : VariantPlain, tw, th);
        }
        if (variant == BlendGraph) {
            SetupMEMIMG(&Blend, tw, th, -1, 0, MemImgMono8, 0, 0, 0);
            for (int y = 0; y < th; y++)
                for (int x = 0; x < tw; x++) Blend.Pixels[(size_t)y * Blend.Pitch + x] = (uint8_t)(x ^ y);
            for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)i;
        }
        if (variant == Depth) SetupDepthMEMIMG(&Z, ScreenW, ScreenH);
    }
    ~Images()
    {
        FreeMEMIMG(&Tex);
        FreeMEMIMG(&Blend);
        FreeMEMIMG(&Z);
    }
};

int TracedLoop = -1;
void TraceLoop(int key) { TracedLoop = key; }

void DrawScreenQuad(Images &im, int variant, int vertexColour, uint32_t colour)
{
    const int trans = variant == Alpha;
    for (const auto &t : Quad) {
        ScreenVertex v[3];
        for (int i = 0; i < 3; i++) {
            const float rhw = variant == Tilted && t[i].X > 0 ? 0.5f : 1.0f;
            v[i] = {t[i].X, t[i].Y, 0.5f, rhw, 0, 0, 0, 0, t[i].U, t[i].V};
            v[i].b = (uint8_t)colour, v[i].g = (uint8_t)(colour >> 8), v[i].r = (uint8_t)(colour >> 16);
            v[i].a = (uint8_t)(colour >> 24);
        }
        RenderMEMIMGTriangle3D(&im.Img, variant == Depth ? &im.Z : nullptr, &im.Tex, v, trans,
                               variant == BlendGraph ? &im.Blend : nullptr, 1, 1, vertexColour, 0);
    }
}

// The flat triangle's quad of the same screen, one texel a pixel.
void DrawFlatQuad(MEMIMG *dst, const MEMIMG *src, int trans, const MEMIMG *blend)
{
    for (const auto &t : Quad) {
        TexturedTriangle2D flat;
        for (int i = 0; i < 3; i++)
            flat.v[i] = {(int32_t)t[i].X, (int32_t)t[i].Y, (int32_t)(t[i].U * ScreenW), (int32_t)(t[i].V * ScreenH)};
        RenderMEMIMGTriangle2D(dst, src, &flat, trans, blend, 0);
    }
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void PrepareDrawState(int mode)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
    Draw.BlendMode = mode;
    Draw.BlendParam = BenchParam(mode);
    Draw.Bright = BrightWhite;
}

void RunFill(benchmark::State &state, int kind, int vertexColour, int mode, int variant)
{
    PrepareDrawState(mode);
    Images im(kind, variant, ScreenW, ScreenH);  // the flat triangles' texture, one texel a pixel
    // The polygon draw folds the parameter into the vertex alpha.
    const uint32_t colour = (uint32_t)BenchParam(mode) << 24 | 0xFFFFFF;
    Triangle3DLoopTrace = TraceLoop;
    DrawScreenQuad(im, variant, vertexColour, colour);
    Triangle3DLoopTrace = nullptr;
    // The flat triangle's images: its source has the alpha channel where the
    // texture has one, the same transparency flag and the same blend graph.
    MEMIMG flatSrc, flatDst;
    MakeSource(&flatSrc, kind, variant == Alpha ? VariantAlpha : VariantPlain, ScreenW, ScreenH);
    MakeDest(&flatDst, kind);
    double perspTotal = 0, flatTotal = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (variant == Depth) FillMEMIMGRaw(&im.Z, nullptr, 0xFFFF);
        DrawScreenQuad(im, variant, vertexColour, colour);
        benchmark::DoNotOptimize(im.Img.Pixels);
        benchmark::ClobberMemory();
        const double persp = Seconds(start);
        state.SetIterationTime(persp);
        perspTotal += persp;
        start = std::chrono::steady_clock::now();
        DrawFlatQuad(&flatDst, &flatSrc, variant == Alpha, variant == BlendGraph ? &im.Blend : nullptr);
        benchmark::DoNotOptimize(flatDst.Pixels);
        benchmark::ClobberMemory();
        flatTotal += Seconds(start);
    }
    FreeMEMIMG(&flatSrc);
    FreeMEMIMG(&flatDst);
    SetPixelCounters(state, (double)ScreenW * ScreenH);
    state.counters["vs_flat"] = perspTotal > 0 ? flatTotal / perspTotal : 0;
    state.SetLabel(Triangle3DLoopName(TracedLoop));
}

using benchcompare::Side;

// The quad from the direct texture with the bright, beside the peers.
void RunQuad(benchmark::State &state, int kind, int mode)
{
    auto im = std::make_shared<Images>(kind, Direct, ScreenW, ScreenH);
    const uint32_t colour = (uint32_t)BenchParam(mode) << 24 | 0xFFFFFF;
    std::vector<Side> sides = {{"morva", [im, colour] { DrawScreenQuad(*im, Direct, 0, colour); },
                                [im, mode] {
                                    im->Dest.Reset();
                                    PrepareDrawState(mode);
                                }}};
    AddQuadPeers(kind, mode, sides);
    benchcompare::RunSidesNamed(state, sides, (double)ScreenW * ScreenH, &Triangle3DLoopTrace, Triangle3DLoopName);
}

// The small triangles beside the peers, in triangles per second.
void RunSmall(benchmark::State &state, int pixels, bool textured)
{
    auto im = std::make_shared<Images>(MemImgColor32, Direct, TexSide, TexSide);
    auto v = std::make_shared<std::vector<ScreenVertex>>();
    for (int i = 0; i < SmallTriangles; i++) {
        QuadCorner c[3];
        SmallTriangle(i, pixels, c);
        for (int k = 0; k < 3; k++) v->push_back({c[k].X, c[k].Y, 0.5f, 1.0f, 255, 255, 255, 255, c[k].U, c[k].V});
    }
    std::vector<Side> sides = {{"morva",
                                [im, v, textured] {
                                    for (size_t i = 0; i + 3 <= v->size(); i += 3)
                                        RenderMEMIMGTriangle3D(&im->Img, nullptr, textured ? &im->Tex : nullptr,
                                                               &(*v)[i], 0, nullptr, 0, 0, 0, 0);
                                },
                                [im] {
                                    im->Dest.Reset();
                                    PrepareDrawState(0);
                                }}};
    AddSmallTrianglePeers(pixels, textured, sides);
    benchcompare::RunSides(state, sides, SmallTriangles);
}

const bool Registered = [] {
    for (int kind = 0; kind < 2; kind++)
        for (int vertexColour = 0; vertexColour < 2; vertexColour++)
            for (int mode = 0; mode < 5; mode++)
                for (int variant = Direct; variant <= Tilted; variant++) {
                    if (variant != Direct && mode > 1) continue;
                    const std::string name = std::string("morva/tri3d/fill/") + (kind ? "c32/" : "c16/") +
                                             (vertexColour ? "vertex/" : "bright/") + ModeName(mode) + "/" +
                                             VariantNames[variant];
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
                        RunFill(s, kind, vertexColour, mode, variant);
                    })->MinTime(0.2)->UseManualTime();
                }
    for (int kind = 0; kind < 2; kind++)
        for (int mode = 0; mode < 5; mode++)
            benchcompare::Register(std::string("tri3d/fill/") + (kind ? "c32/" : "c16/") + ModeName(mode),
                                   [=](benchmark::State &s) { RunQuad(s, kind, mode); }, 0.2);
    for (int pixels : {8, 32, 128})
        for (int textured = 1; textured >= 0; textured--)
            benchcompare::Register("tri3d/triangles/" + std::to_string(pixels) + (textured ? "/textured" : "/untextured"),
                                   [=](benchmark::State &s) { RunSmall(s, pixels, textured != 0); }, 0.2);
    return true;
}();

}  // namespace
}  // namespace tri3dbench
