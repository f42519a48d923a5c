// Box-fill throughput per blend mode and pixel kind on a 640×480 image, beside
// memset of the same bytes; the reference path shows what the loops save.
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/box_fill.h"
#include "memimg/memimg_state.h"
#include <benchmark/benchmark.h>
#include <string.h>
#include <vector>

namespace {

const int Width = 640, Height = 480;

void SetPixelCounters(benchmark::State &state, int bytesPerPixel)
{
    double pixels = (double)Width * Height * state.iterations();
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
    state.SetBytesProcessed((int64_t)(pixels * bytesPerPixel));
}

// Args: kind, blend mode, parameter, reference path.
void BM_BoxFill(benchmark::State &state)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    int kind = (int)state.range(0);
    MEMIMG img;
    memset(&img, 0, sizeof img);
    if (SetupMEMIMG(&img, Width, Height, -1, 0, kind, 0, 0, 0) < 0) {
        state.SkipWithError("no image");
        return;
    }
    for (int i = 0; i < img.Pitch * Height; i++) img.Pixels[i] = (uint8_t)(i * 37 >> 3);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, Width, Height};
    Draw.BlendMode = (int)state.range(1);
    Draw.BlendParam = (int)state.range(2);
    SoftRender.ForceReference = (int)state.range(3);
    uint32_t colour = kind == MemImgColor16 ? 0x8A51 : 0x00C08040;
    for (auto _ : state) {
        RenderMEMIMGFill(&img, nullptr, colour);
        benchmark::DoNotOptimize(img.Pixels);
        benchmark::ClobberMemory();
    }
    SoftRender.ForceReference = 0;
    SetPixelCounters(state, kind == MemImgColor16 ? 2 : 4);
    static const char *modes[] = {"copy", "alpha", "add", "subtract", "multiply"};
    state.SetLabel(std::string(kind == MemImgColor16 ? "16-bit " : "32-bit ") + modes[state.range(1)] +
                   (state.range(3) ? " reference" : ""));
    FreeMEMIMG(&img);
}

void BoxFillArgs(benchmark::internal::Benchmark *b)
{
    for (int ref = 0; ref < 2; ref++)
        for (int kind = 0; kind < 2; kind++)
            for (int mode = 0; mode <= 4; mode++) b->Args({kind, mode, mode == 1 ? 100 : 200, ref});
}
BENCHMARK(BM_BoxFill)->Apply(BoxFillArgs);

// memset of the bytes a fill of the same size writes. Arg: bytes per pixel.
void BM_Memset(benchmark::State &state)
{
    int bpp = (int)state.range(0);
    std::vector<uint8_t> block((size_t)Width * Height * bpp);
    for (auto _ : state) {
        memset(block.data(), 0x5A, block.size());
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, bpp);
    state.SetLabel(bpp == 2 ? "16-bit" : "32-bit");
}
BENCHMARK(BM_Memset)->Arg(2)->Arg(4);

}  // namespace
