// Unscaled-blit throughput, in destination pixels per second, at 640×480 and
// as 32×32 sprites, for each blend mode, both kinds, with and without bright,
// alpha and colour key, beside memcpy of the same bytes. Each benchmark's label
// names the kernel that drew it. blit_compare_bench.cpp draws the same images
// with SDL2 and pixman (natively).
#include "blit_bench_images.h"
#include "memimg/blit.h"
#include <vector>

namespace blitbench {
namespace {

struct ModeCase {
    const char *Name;
    int Mode, Param, Mmx;
} const ModeCases[] = {
    {"copy", 0, 0, 0},          {"alpha", 1, 100, 0},         {"alpha128", 1, 128, 1}, {"add", 2, 200, 0},
    {"add255", 2, 255, 1},      {"subtract", 3, 200, 0},      {"subtract255", 3, 255, 1}, {"multiply", 4, 0, 0},
};

int TracedKernel = -1;
void TraceKernel(int key) { TracedKernel = key; }

void RunMorva(benchmark::State &state, int kind, bool sprites, const ModeCase &mc, int variant)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    MEMIMG src, dst;
    MakeSource(&src, kind, variant, sprites ? SpriteSide : ScreenW, sprites ? SpriteSide : ScreenH);
    MakeDest(&dst, kind);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
    Draw.BlendMode = mc.Mode;
    Draw.BlendParam = mc.Param;
    Draw.Bright = variant == VariantBright ? BenchBright : (uint32_t)BrightWhite;
    SoftRender.MmxUsed = mc.Mmx;
    const int trans = variant == VariantAlpha || variant == VariantKey;
    BlitKernelTrace = TraceKernel;
    RenderMEMIMGAt(&dst, &src, 0, 0, trans, nullptr);
    BlitKernelTrace = nullptr;
    for (auto _ : state) {
        if (sprites) {
            for (int i = 0; i < Sprites; i++) {
                int x, y;
                SpritePosition(i, &x, &y);
                RenderMEMIMGAt(&dst, &src, x, y, trans, nullptr);
            }
        } else {
            RenderMEMIMGAt(&dst, &src, 0, 0, trans, nullptr);
        }
        benchmark::DoNotOptimize(dst.Pixels);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, sprites ? (double)Sprites * SpriteSide * SpriteSide : (double)ScreenW * ScreenH);
    state.SetLabel(BlitKernelName(TracedKernel));
    SoftRender.MmxUsed = 0;
    FreeMEMIMG(&src);
    FreeMEMIMG(&dst);
}

// memcpy of the bytes the plain copy moves: whole rows, or 32-row sprites.
void RunMemcpy(benchmark::State &state, int bpp, bool sprites)
{
    std::vector<uint8_t> from((size_t)ScreenW * ScreenH * bpp, 0x5A), to(from.size());
    const size_t pitch = (size_t)ScreenW * bpp;
    for (auto _ : state) {
        if (sprites) {
            for (int i = 0; i < Sprites; i++) {
                int x, y;
                SpritePosition(i, &x, &y);
                for (int r = 0; r < SpriteSide; r++)
                    memcpy(&to[(size_t)(y + r) * pitch + (size_t)x * bpp], &from[(size_t)r * pitch], (size_t)SpriteSide * bpp);
            }
        } else {
            memcpy(to.data(), from.data(), to.size());
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, sprites ? (double)Sprites * SpriteSide * SpriteSide : (double)ScreenW * ScreenH);
}

const bool Registered = [] {
    for (int sprites = 0; sprites < 2; sprites++)
        for (int kind = 0; kind < 2; kind++) {
            const std::string where = std::string(kind ? "c32/" : "c16/") + (sprites ? "sprite/" : "screen/");
            benchmark::RegisterBenchmark(("memcpy/" + where + "copy").c_str(), [=](benchmark::State &s) {
                RunMemcpy(s, kind ? 4 : 2, sprites != 0);
            })->MinTime(0.2);
            for (const ModeCase &mc : ModeCases)
                for (int variant = 0; variant < 4; variant++) {
                    if (mc.Param == 255 || mc.Param == 128) {
                        if (variant != VariantPlain && variant != VariantKey) continue;
                    }
                    std::string name = "morva/" + where + mc.Name + VariantName(variant);
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
                        RunMorva(s, kind, sprites != 0, mc, variant);
                    })->MinTime(0.2);
                }
        }
    return true;
}();

}  // namespace
}  // namespace blitbench
