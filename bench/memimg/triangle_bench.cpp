// Flat-triangle throughput in destination pixels per second: a 640×480 quad
// and 300 quads of 32×32, each drawn as two triangles with the source mapped
// one to one, per blend mode and kind, with bright and with transparency, and
// one-colour fills; and the cost of a small triangle, in ns per triangle.
// The unscaled blit of the same images is in memimg_bench (blit/...), SDL2's
// software renderer on the same triangles in triangle_compare_bench.cpp.
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"
#include "memimg/triangle2d.h"
#include "memimg/triangle2d_decision.h"
#include "triangle_bench_cases.h"

namespace blitbench {
namespace {

int TracedKernel = -1;
void TraceKernel(int key) { TracedKernel = key; }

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

// fill: a one-colour fill in the mode instead of the texture.
void RunMorvaTriangles(benchmark::State &state, int kind, bool sprites, const TriangleModeCase &mc, int variant, bool fill)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    MEMIMG src, dst;
    MakeSource(&src, kind, mc.SourceAlpha ? VariantAlpha : variant, sprites ? SpriteSide : ScreenW,
               sprites ? SpriteSide : ScreenH);
    MakeDest(&dst, kind);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
    Draw.BlendMode = mc.Mode;
    Draw.BlendParam = mc.Param;
    Draw.Bright = variant == VariantBright ? BenchBright : (uint32_t)BrightWhite;
    const int trans = variant == VariantKey;
    const int colour = kind == MemImgColor32 ? (int)FillColour : To565(FillColour);
    const std::vector<BenchCorner> corners = QuadTriangles(sprites);
    Triangle2DKernelTrace = TraceKernel;
    DrawTriangles(&dst, fill ? nullptr : &src, corners, trans, colour);
    Triangle2DKernelTrace = nullptr;
    for (auto _ : state) {
        DrawTriangles(&dst, fill ? nullptr : &src, corners, trans, colour);
        benchmark::DoNotOptimize(dst.Pixels);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, sprites ? (double)Sprites * SpriteSide * SpriteSide : (double)ScreenW * ScreenH);
    state.SetLabel(Triangle2DKernelName(TracedKernel));
    FreeMEMIMG(&src);
    FreeMEMIMG(&dst);
}

void RunMorvaSetup(benchmark::State &state, int kind)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    MEMIMG src, dst;
    MakeSource(&src, kind, VariantPlain, SpriteSide, SpriteSide);
    MakeDest(&dst, kind);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
    const std::vector<BenchCorner> corners = SmallTriangles();
    for (auto _ : state) {
        DrawTriangles(&dst, &src, corners, 0, 0);
        benchmark::DoNotOptimize(dst.Pixels);
        benchmark::ClobberMemory();
    }
    // Seconds per triangle (shown as, say, "40n" for 40 ns).
    state.counters["s/triangle"] =
        benchmark::Counter((double)SetupTriangles * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FreeMEMIMG(&src);
    FreeMEMIMG(&dst);
}

const bool Registered = [] {
    RegisterTriangleBenchmarks("morva-tri", RunMorvaTriangles, RunMorvaSetup);
    return true;
}();

}  // namespace
}  // namespace blitbench
