// 32 × 32 sprites per second on the back screen under Wine at 640 × 480: one
// image as a texture graph drawn through Direct3D beside the same image as a
// 2D graph drawn on the DirectDraw screen, in the same process and the same
// iterations. Each frame is 10,000 sprites and a flip; plain, and through the
// image's alpha channel.
#include "d3d/d3d_entries.h"
#include "d3d/d3d_state.h"
#include "display_bench.h"
#include "frame_boxes.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/present.h"
#include "idle_device.h"
#include "image/graph_image.h"
#include "image/image_graph.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const int SpritesPerFrame = 10000;

// A 32 × 32 pattern, with an alpha ramp when asked for.
int SpriteGraph(bool alpha, int texture)
{
    GraphImage image = {};
    if (alpha)
        CreateARGB8888GraphImage(32, 32, &image);
    else
        CreateXRGB8888GraphImage(32, 32, &image);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) SetGraphImagePixel(&image, x, y, x * 8, y * 8, 255 - x * 4, (x + y) * 4);
    int graph = CreateGraphForGraphImage(&image, nullptr, texture);
    if (graph != -1 && TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &image, nullptr, 0, 0, graph, 0))
        graph = -1;
    FreeGraphImage(&image);
    return graph;
}

// Each iteration draws one frame each way, one after the other, so that both
// see the same load of the machine; each is timed on its own.
void BM_SpritesTextureBesideDirectDraw(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    bool alpha = state.range(0) != 0;
    int texture = SpriteGraph(alpha, 1);
    int plain = SpriteGraph(alpha, 0);
    GraphRecord *t = GetGraphRecord(texture), *p = GetGraphRecord(plain);
    if (!t || !p || !t->Format.Texture || p->Format.Texture) {
        state.SkipWithError("no texture graph beside a 2D graph");
        Stop();
        return;
    }
    std::vector<IntRect> places = FrameBoxes(SpritesPerFrame, 4242);
    double direct3d = 0, directDraw = 0;
    int frames = 0;
    DrawPrimitiveCalls = 0;
    for (auto _ : state) {
        double t0 = Now();
        for (const IntRect &r : places) DrawGraphAtPoint(r.left, r.top, texture, alpha);
        FlipScreen();
        LockBack();
        double t1 = Now();
        for (const IntRect &r : places) DrawGraphAtPoint(r.left, r.top, plain, alpha);
        FlipScreen();
        LockBack();
        double t2 = Now();
        direct3d += t1 - t0;
        directDraw += t2 - t1;
        frames++;
        state.SetIterationTime(t2 - t0);
    }
    double drawn = (double)frames * SpritesPerFrame;
    state.counters["texture sprites/s"] = drawn / direct3d;
    state.counters["DirectDraw sprites/s"] = drawn / directDraw;
    state.counters["ratio"] = directDraw / direct3d;
    state.counters["DrawPrimitive/frame"] = (double)DrawPrimitiveCalls / (double)frames;
    DestroyGraph(texture, 0);
    DestroyGraph(plain, 0);
    Stop();
}

} // namespace

// Arg: 0 plain, 1 alpha channel.
BENCHMARK(BM_SpritesTextureBesideDirectDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
