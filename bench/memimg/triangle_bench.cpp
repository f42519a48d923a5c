// Flat-triangle throughput in destination pixels per second: a 640×480 quad
// and 300 quads of 32×32, each drawn as two triangles with the source mapped
// one to one, per blend mode and kind, with bright and with transparency, and
// one-colour fills ("tri/..."); and the cost of a small triangle, in
// triangles per second and "s/triangle" ("tri-setup/..."). Natively SDL2's
// software renderer draws the same triangles in turn (triangle_peers.cpp);
// in the Windows build Morva runs alone. The label names Morva's kernel. The
// unscaled blit of the same images is in memimg_bench (blit/...).
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"
#include "memimg/triangle2d.h"
#include "memimg/triangle2d_decision.h"
#include "triangle_bench_cases.h"
#include <memory>

namespace blitbench {
namespace {

using benchcompare::Side;

void Tables()
{
    static bool built = (BuildBlendTables(), ResetDrawState(), true);
    (void)built;
}

void DrawTriangles(MEMIMG *dst, const MEMIMG *src, const std::vector<BenchCorner> &corners, int trans, int colour)
{
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        TexturedTriangle2D t;
        for (int k = 0; k < 3; k++) {
            const BenchCorner &c = corners[i + (size_t)k];
            t.v[k] = {c.X, c.Y, c.U, c.V};
        }
        RenderMEMIMGTriangle2D(dst, src, &t, trans, nullptr, colour);
    }
}

// Morva's images and triangles, kept alive by the side's closures.
struct MorvaTriangles : MorvaDest {
    MEMIMG Src;
    std::vector<BenchCorner> Corners;
    using MorvaDest::MorvaDest;
    ~MorvaTriangles() { FreeMEMIMG(&Src); }
};

// Morva's side: the destination put back and the draw state of the case put
// in place before each pass, so that nothing another side does can change them.
Side MorvaSide(std::shared_ptr<MorvaTriangles> d, int trans, int colour, bool fill, int mode, int param, uint32_t bright)
{
    return {"morva", [d, trans, colour, fill] { DrawTriangles(&d->Img, fill ? nullptr : &d->Src, d->Corners, trans, colour); },
            [d, mode, param, bright] {
                d->Dest.Reset();
                Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
                Draw.BlendMode = mode;
                Draw.BlendParam = param;
                Draw.Bright = bright;
            }};
}

void RunTriangles(benchmark::State &state, const TriangleCase &c)
{
    Tables();
    auto d = std::make_shared<MorvaTriangles>(c.Kind);
    MakeSource(&d->Src, c.Kind, c.Mode.SourceAlpha ? VariantAlpha : c.Variant, c.SourceWidth(), c.SourceHeight());
    d->Corners = QuadTriangles(c.SpriteQuads);
    const int colour = c.Kind == MemImgColor32 ? (int)FillColour : To565(FillColour);
    const uint32_t bright = c.Variant == VariantBright ? BenchBright : (uint32_t)BrightWhite;
    std::vector<Side> sides = {MorvaSide(d, c.Variant == VariantKey, colour, c.Fill, c.Mode.Mode, c.Mode.Param, bright)};
    AddTrianglePeers(c, sides);
    benchcompare::RunSidesNamed(state, sides, c.Pixels(), &Triangle2DKernelTrace, Triangle2DKernelName);
}

void RunSetup(benchmark::State &state, int kind)
{
    Tables();
    auto d = std::make_shared<MorvaTriangles>(kind);
    MakeSource(&d->Src, kind, VariantPlain, SpriteSide, SpriteSide);
    d->Corners = SmallTriangles();
    std::vector<Side> sides = {MorvaSide(d, 0, 0, false, 0, 0, BrightWhite)};
    AddSetupPeers(kind, sides);
    benchcompare::RunSides(state, sides, SetupTriangles);
    // Morva's seconds per triangle (shown as, say, "40n" for 40 ns).
    const double rate = state.counters["morva"];
    state.counters["s/triangle"] = rate > 0 ? 1 / rate : 0;
}

std::string CaseName(const TriangleCase &c)
{
    return std::string("tri/") + (c.Kind == MemImgColor32 ? "c32/" : "c16/") + (c.SpriteQuads ? "quads32/" : "screen/") +
           (c.Fill ? "fill-" : "") + c.Mode.Name + VariantName(c.Variant);
}

const bool Registered = [] {
    for (int sprites = 0; sprites < 2; sprites++)
        for (int kind = 0; kind < 2; kind++) {
            std::vector<TriangleCase> cases;
            for (const TriangleModeCase &mc : TriangleModes)
                for (int variant : TriangleVariants) cases.push_back({kind, sprites != 0, mc, variant, false});
            for (const TriangleModeCase &mc : TriangleModes)
                if (!mc.SourceAlpha) cases.push_back({kind, sprites != 0, mc, VariantPlain, true});
            for (const TriangleCase &c : cases)
                benchcompare::Register(CaseName(c), [c](benchmark::State &s) { RunTriangles(s, c); }, 0.2);
        }
    for (int kind = 0; kind < 2; kind++)
        benchcompare::Register(kind ? "tri-setup/c32/8x8" : "tri-setup/c16/8x8",
                               [kind](benchmark::State &s) { RunSetup(s, kind); }, 0.2);
    return true;
}();

}  // namespace
}  // namespace blitbench
