// 32 × 32 boxes on the back screen under Wine, over the real device: through
// Direct3D's box draw (batched, one state) beside a bare loop writing the same
// six vertices per box and handing them to the same device (the library's
// own cost on top of the device's), in turn in one run (bench/compare.h). Each frame
// (1,000 or 10,000 boxes) ends with a lock of the back screen, so that the GL
// thread's work is inside it. Rates are boxes per second.
#include "compare.h"
#include "d3d/d3d.h"
#include "d3d/d3d_vertex.h"
#include "display_bench.h"
#include "frame_boxes.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "idle_device.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_BoxesDirect3D(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    std::vector<IntRect> boxes = FrameBoxes((int)state.range(0), 777);
    uint32_t colour = EncodeScreenColor(40, 200, 90);
    int frames = 0;
    auto morva = [&] {
        for (const IntRect &r : boxes) G_D3D_DrawFilledRect(r.left, r.top, r.right, r.bottom, colour);
        G_D3D_EndScene();
        LockBack();
        frames++;
    };
    // The library's first frame sets the device's states and finds the box
    // colour the bare loop writes; both run a few frames untimed.
    morva();
    const uint32_t vertexColour = D3D.BoxVertexColour;
    auto bare = [&] {
        BareDeviceFrame<ColorVertex, ColorVertexCapacity>(ColorVertexFvf, boxes, [&](ColorVertex *v, const IntRect &r) {
            float l = (float)r.left, t = (float)r.top, rt = (float)r.right, b = (float)r.bottom;
            v[0].x = l, v[0].y = t, v[1].x = rt, v[1].y = t, v[2].x = l, v[2].y = b;
            v[3].x = rt, v[3].y = b, v[4].x = l, v[4].y = b, v[5].x = rt, v[5].y = t;
            v[0].Diffuse = v[3].Diffuse = vertexColour;
        });
        LockBack();
    };
    RunBesideBareLoop(state, morva, bare, (double)boxes.size(), &frames);
    Stop();
}

} // namespace

// Arg: boxes per frame.
BENCHMARK(BM_BoxesDirect3D)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
