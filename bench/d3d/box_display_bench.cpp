// 32 × 32 boxes per second on the back screen under Wine: through Direct3D
// (batched, one state) beside DirectDraw colour-fill blits of the same
// rectangles, in the same process. Each frame (1,000 or 10,000 boxes) ends
// with a lock of the back screen, so that the GL thread's work is inside it.
#include "core/lock.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_entries.h"
#include "d3d/d3d_state.h"
#include "graphics/dd_seam.h"
#include "graphics/display.h"
#include "frame_boxes.h"
#include "graphics/screen_surfaces.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {


const D3DCallTable *RealCalls;
D3DCallTable Counting;
int DrawPrimitiveCalls;

int32_t CountDraw(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices, uint32_t count,
                  uint32_t flags)
{
    DrawPrimitiveCalls++;
    return RealCalls->DrawPrimitive(device, primitive, fvf, vertices, count, flags);
}

// The back screen's pixels reached: the frame's drawing is done.
void LockBack()
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    if (SUCCEEDED(Screen.BackSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        Screen.BackSurface->Unlock(nullptr);
}

bool StartOnBack(benchmark::State &state)
{
    Sys = SystemState{};
    Sys.WindowMode = 1;
    Sys.NoSound = 1;
    Sys.Log.LogOff = 1;
    if (ApiInitLibrary() != 0 || !D3D.Started) {
        state.SkipWithError("Direct3D did not start");
        return false;
    }
    EnterLibraryLock();
    SelectDrawScreen(DrawScreenBack);
    G_D3D_SelectDrawScreen(DrawScreenBack);
    G_D3D_SetViewportFromRect(&Draw.DrawClipRect);
    ChangeBlendMode(0, 255);
    SetVSyncWait(0);
    return true;
}

void Stop()
{
    LeaveLibraryLock();
    ApiEndLibrary();
}

void BM_Direct3DBoxesOnScreen(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    RealCalls = D3DCalls;
    Counting = *RealCalls;
    Counting.DrawPrimitive = CountDraw;
    D3DCalls = &Counting;
    DrawPrimitiveCalls = 0;
    std::vector<IntRect> boxes = FrameBoxes((int)state.range(0), 777);
    uint32_t colour = EncodeScreenColor(40, 200, 90);
    for (auto _ : state) {
        for (const IntRect &r : boxes) G_D3D_DrawFilledRect(r.left, r.top, r.right, r.bottom, colour);
        G_D3D_EndScene();
        LockBack();
    }
    state.counters["boxes/s"] =
        benchmark::Counter((double)state.iterations() * boxes.size(), benchmark::Counter::kIsRate);
    state.counters["DrawPrimitive/frame"] = (double)DrawPrimitiveCalls / (double)state.iterations();
    D3DCalls = RealCalls;
    Stop();
}

void BM_DirectDrawFillBoxes(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    std::vector<IntRect> boxes = FrameBoxes((int)state.range(0), 777);
    DDBLTFX fx = {};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = EncodeScreenColor(40, 200, 90);
    for (auto _ : state) {
        for (IntRect &r : boxes)
            DDBlt(Screen.BackSurface, (RECT *)&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        LockBack();
    }
    state.counters["boxes/s"] =
        benchmark::Counter((double)state.iterations() * boxes.size(), benchmark::Counter::kIsRate);
    Stop();
}

} // namespace

// Arg: boxes per frame.
BENCHMARK(BM_Direct3DBoxesOnScreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DirectDrawFillBoxes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
