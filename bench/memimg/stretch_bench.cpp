// Stretched-blit throughput in destination pixels per second: a 320×240
// source doubled onto 640×480, and a 853×640 source shrunk by 0.75 onto it,
// per blend mode and kind. stretch_compare_bench.cpp draws the same with
// SDL_BlitScaled and pixman's nearest filter (natively).
#include "blit_bench_images.h"
#include "memimg/blit.h"
#include "memimg/stretch.h"

namespace blitbench {
namespace {

// The five blend modes with the value each run writes to Draw.BlendParam; copy and multiply take
// 0.
struct StretchModeCase {
    const char *Name;
    int Mode, Param;
} const StretchModes[] = {{"copy", 0, 0}, {"alpha", 1, 100}, {"add", 2, 200}, {"subtract", 3, 200}, {"multiply", 4, 0}};

// Holds the last key BlitKernelTrace reported, and stays -1 if no kernel reports during the traced
// draw.
int TracedKernel = -1;
void TraceKernel(int key) { TracedKernel = key; }

void RunMorvaStretched(benchmark::State &state, int kind, bool up, const StretchModeCase &mc)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    MEMIMG src, dst;
    // Up gives a 320×240 source; down gives 640*4/3 = 853, cleared to the even 852, by 480*4/3 =
    // 640.
    MakeSource(&src, kind, VariantPlain, up ? ScreenW / 2 : (ScreenW * 4 / 3 & ~1), up ? ScreenH / 2 : ScreenH * 4 / 3);
    MakeDest(&dst, kind);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
    Draw.BlendMode = mc.Mode;
    Draw.BlendParam = mc.Param;
    const IntRect rect = {0, 0, ScreenW, ScreenH};
    // The hook is set only around this one untimed draw, so the label names the kernel while the
    // timed iterations run without tracing.
    BlitKernelTrace = TraceKernel;
    RenderMEMIMGStretched(&dst, &src, &rect, 0, nullptr);
    BlitKernelTrace = nullptr;
    for (auto _ : state) {
        RenderMEMIMGStretched(&dst, &src, &rect, 0, nullptr);
        // Keeps the stretched stores from being dropped as unused.
        benchmark::DoNotOptimize(dst.Pixels);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, (double)ScreenW * ScreenH);
    state.SetLabel(BlitKernelName(TracedKernel));
    FreeMEMIMG(&src);
    FreeMEMIMG(&dst);
}

const bool Registered = [] {
    // Registers every doubling case before any shrinking case.
    for (int up = 1; up >= 0; up--)
        for (int kind = 0; kind < 2; kind++)
            for (const StretchModeCase &mc : StretchModes) {
                std::string name = std::string("morva-stretch/") + (kind ? "c32/" : "c16/") + (up ? "up2/" : "down075/") + mc.Name;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) { RunMorvaStretched(s, kind, up != 0, mc); })
                    ->MinTime(0.2);
            }
    return true;
}();

}  // namespace
}  // namespace blitbench
