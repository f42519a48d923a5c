// 32 × 32 sprites on the back screen under Wine at 640 × 480, over the real
// device: one image as a texture graph drawn through Direct3D, beside a bare
// loop writing the same six textured vertices per sprite and handing them to
// the same device with the texture and states the library's draws left (the
// library's own cost on top of the device's), in turn in one run
// (bench/compare.h). Each frame is 10,000 sprites ended by a lock of the back
// screen, so that the GL thread's work is inside it; plain, and through the
// image's alpha channel. Rates are sprites per second.
#include "compare.h"
#include "d3d/d3d.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_vertex.h"
#include "display_bench.h"
#include "frame_boxes.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/image_graph.h"
#include "graphics/present.h"
#include "idle_device.h"
#include "image/graph_image.h"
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

void BM_SpritesDirect3D(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    bool alpha = state.range(0) != 0;
    int texture = SpriteGraph(alpha, 1);
    GraphRecord *t = GetGraphRecord(texture);
    if (!t || !t->Format.Texture) {
        state.SkipWithError("no texture graph");
        Stop();
        return;
    }
    std::vector<IntRect> places = FrameBoxes(SpritesPerFrame, 4242);
    int frames = 0;
    auto morva = [&] {
        for (const IntRect &r : places) DrawGraphAtPoint(r.left, r.top, texture, alpha);
        G_D3D_EndScene();
        LockBack();
        frames++;
    };
    // The library's frame leaves the sprite's texture and states on the
    // device for the bare loop; both run a few frames untimed.
    auto bare = [&] {
        BareDeviceFrame<ScreenVertex, ScreenVertexCapacity>(ScreenVertexFvf, places, [](ScreenVertex *v, const IntRect &r) {
            float l = (float)r.left - 0.5f, tp = (float)r.top - 0.5f, rt = l + 32, b = tp + 32;
            const float x[6] = {l, rt, l, rt, l, rt}, y[6] = {tp, tp, b, b, b, tp};
            const float u[6] = {0, 1, 0, 1, 0, 1}, tv[6] = {0, 0, 1, 1, 1, 0};
            for (int i = 0; i < 6; i++) v[i].x = x[i], v[i].y = y[i], v[i].u = u[i], v[i].v = tv[i];
            SetScreenVertexColour(&v[0], 0xFFFFFFFF);
            SetScreenVertexColour(&v[3], 0xFFFFFFFF);
        });
        LockBack();
    };
    RunBesideBareLoop(state, morva, bare, SpritesPerFrame, &frames);
    DestroyGraph(texture, 0);
    Stop();
}

} // namespace

// Arg: 0 plain, 1 alpha channel.
BENCHMARK(BM_SpritesDirect3D)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
