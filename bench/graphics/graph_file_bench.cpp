// A 1024×1024 image file into a graph (read, graph for the image, transfer)
// against reading it alone, in the same run: a PNG, and a 24-bit BMP whose
// reading is a row copy while the transfer widens every pixel; in software
// rendering at 32 and 16 bits and on DirectDraw surfaces. Each iteration times
// both roads; the counters give their milliseconds and the ratio.
#include "bench_library.h"
#include "core/lock.h"
#include "core/memory.h"
#include "graphics/display.h"
#include "graphics/image_graph.h"
#include "image/image_loader.h"
#include "image_writers.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <chrono>

namespace {

// Both files are square, so every row is Side × 3 bytes of RGB and the BMP holds Side × Side
// packed values.
const int Side = 1024;

void WriteFile(const char *name, const Bytes &bytes)
{
    FILE *f = fopen(name, "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The two files, written once.
void MakeFiles()
{
    // The files are written once per process and shared by all six registrations. The flag is set
    // before writing, so a failed write is not retried.
    static bool made = false;
    if (made) return;
    made = true;
    Bytes rgb = PhotoLikePixels(Side, Side, 5);
    PngRecipe png;
    png.Width = png.Height = Side;
    png.ColorType = 2;
    // Row y covers bytes y·3072 to (y+1)·3072 of the pixel buffer. For example, row 1 is bytes
    // 3072 to 6143.
    for (int y = 0; y < Side; y++) png.Rows.emplace_back(rgb.begin() + (size_t)y * Side * 3, rgb.begin() + (size_t)(y + 1) * Side * 3);
    WriteFile("graph_bench.png", WritePng(png));
    BmpRecipe bmp;
    bmp.Width = bmp.Height = Side;
    bmp.BitCount = 24;
    std::vector<uint32_t> values((size_t)Side * Side);
    // Each pixel packs as red << 16 | green << 8 | blue. For example, bytes 0x12, 0x34, 0x56 give
    // 0x123456.
    for (size_t i = 0; i < values.size(); i++) values[i] = (uint32_t)rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    bmp.Data = PackBmpRows(values, Side, Side, 24);
    WriteFile("graph_bench.bmp", WriteBmp(bmp));
}

enum class Target { Software32, Software16, DirectDraw };

bool StartLibrary(Target target)
{
    // Both software targets pass true. Only Software16 asks for depth 16; the others ask for 32.
    return StartBenchLibrary(target != Target::DirectDraw, target == Target::Software16 ? 16 : 32);
}

double Milliseconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void FileToGraph(benchmark::State &state, const char *file, Target target)
{
    MakeFiles();
    if (!StartLibrary(target)) {
        state.SkipWithError("the library did not start");
        return;
    }
    double readMs = 0, graphMs = 0;
    for (auto _ : state) {
        GraphImage image = {};
        auto t0 = std::chrono::steady_clock::now();
        // The first road times a read and its free alone, and it also proves the file loads. The
        // second road times a fresh read, graph creation, transfer and free. DestroyGraph comes
        // after t2, so it is not timed.
        if (ReadGraphImage(file, nullptr, 0, 0, &image, 0) != 0) {
            state.SkipWithError("the file did not load");
            break;
        }
        FreeGraphImage(&image);
        auto t1 = std::chrono::steady_clock::now();
        // This return is left unchecked because the same file has just loaded above.
        ReadGraphImage(file, nullptr, 0, 0, &image, 0);
        int g = CreateGraphForGraphImage(&image, nullptr, 0);
        int r = TransferImageToGraph(nullptr, nullptr, nullptr, file, 0, &image, nullptr, 0, 0, g, 0);
        FreeGraphImage(&image);
        auto t2 = std::chrono::steady_clock::now();
        DestroyGraph(g, 0);
        if (g <= 0 || r != 0) {
            state.SkipWithError("the graph was not made");
            break;
        }
        // Times accumulate only after both roads succeed, so a skipped iteration adds nothing.
        readMs += Milliseconds(t0, t1);
        graphMs += Milliseconds(t1, t2);
    }
    double n = (double)state.iterations();
    if (n > 0) {
        state.counters["read_ms"] = readMs / n;
        state.counters["to_graph_ms"] = graphMs / n;
        // The ratio is total graph time over total read time. For example, 20 ms read and 60 ms to
        // graph give 3.
        state.counters["ratio"] = graphMs / readMs;
    }
    // This also runs after a skip inside the loop. An earlier failure to start returns before
    // reaching it.
    EndBenchLibrary();
}

}  // namespace

// Wall-clock time matches the steady_clock spans behind the counters.
BENCHMARK_CAPTURE(FileToGraph, png_software32, "graph_bench.png", Target::Software32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FileToGraph, png_software16, "graph_bench.png", Target::Software16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FileToGraph, png_directdraw, "graph_bench.png", Target::DirectDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FileToGraph, bmp24_software32, "graph_bench.bmp", Target::Software32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FileToGraph, bmp24_software16, "graph_bench.bmp", Target::Software16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FileToGraph, bmp24_directdraw, "graph_bench.bmp", Target::DirectDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
