// 32 × 32 boxes per second on the back screen under Wine: through Direct3D
// (batched, one state) beside DirectDraw colour-fill blits of the same
// rectangles, in the same process and the same iterations. Each frame (1,000
// or 10,000 boxes) ends with a lock of the back screen, so that the GL
// thread's work is inside it.
#include "d3d/d3d_entries.h"
#include "display_bench.h"
#include "frame_boxes.h"
#include "graphics/dd_seam.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "idle_device.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Each iteration draws one frame each way, one after the other, so that both
// see the same load of the machine; each is timed on its own.
void BM_BoxesDirect3DBesideDirectDraw(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    std::vector<IntRect> boxes = FrameBoxes((int)state.range(0), 777);
    uint32_t colour = EncodeScreenColor(40, 200, 90);
    DDBLTFX fx = {};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = colour;
    double direct3d = 0, directDraw = 0;
    for (auto _ : state) {
        double t0 = Now();
        for (const IntRect &r : boxes) G_D3D_DrawFilledRect(r.left, r.top, r.right, r.bottom, colour);
        G_D3D_EndScene();
        LockBack();
        double t1 = Now();
        for (IntRect &r : boxes)
            DDBlt(Screen.BackSurface, (RECT *)&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        LockBack();
        double t2 = Now();
        direct3d += t1 - t0;
        directDraw += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    double drawn = (double)state.iterations() * boxes.size();
    state.counters["Direct3D boxes/s"] = drawn / direct3d;
    state.counters["DirectDraw boxes/s"] = drawn / directDraw;
    state.counters["ratio"] = directDraw / direct3d;
    state.counters["DrawPrimitive/frame"] = (double)DrawPrimitiveCalls / (double)state.iterations();
    Stop();
}

} // namespace

// Arg: boxes per frame.
BENCHMARK(BM_BoxesDirect3DBesideDirectDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
