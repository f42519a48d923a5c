// 32 × 32 boxes per second on the back screen under Wine: through Direct3D
// (batched, one state) beside DirectDraw colour-fill blits of the same
// rectangles, in the same process and the same iterations. Each frame (1,000
// or 10,000 boxes) ends with a lock of the back screen, so that the GL
// thread's work is inside it.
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

double Now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart / (double)f.QuadPart;
}

// Each iteration draws one frame each way, one after the other, so that both
// see the same load of the machine; each is timed on its own.
void BM_BoxesDirect3DBesideDirectDraw(benchmark::State &state)
{
    if (!StartOnBack(state)) return;
    RealCalls = D3DCalls;
    Counting = *RealCalls;
    Counting.DrawPrimitive = CountDraw;
    D3DCalls = &Counting;
    DrawPrimitiveCalls = 0;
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
    D3DCalls = RealCalls;
    Stop();
}

} // namespace

// Arg: boxes per frame.
BENCHMARK(BM_BoxesDirect3DBesideDirectDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
