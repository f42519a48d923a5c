/*
 * Starts the library on the back screen with DrawPrimitive rerouted through a counting wrapper in
 * the call table, and ends it again; StartOnBack must come before the frames and Stop after them.
 * RunBesideBareLoop warms up both frames, resets the counters, times the two frames in turn
 * through benchcompare::RunSides and reports DrawPrimitive calls per frame.
 */
#include "display_bench.h"
#include "compare.h"
#include "core/core_state.h"
#include "core/lock.h"
#include "d3d/d3d.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include "graphics/display.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/screen_surfaces.h"
#include "graphics/screen_state.h"
#include "idle_device.h"
#include "morva/morva.h"
#include "window/system_state.h"

namespace {

// The table in use before StartOnBack; CountDraw forwards through it and Stop puts it back.
const D3DCallTable *RealCalls;
D3DCallTable Counting;

int32_t CountDraw(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices, uint32_t count,
                  uint32_t flags)
{
    DrawPrimitiveCalls++;
    return RealCalls->DrawPrimitive(device, primitive, fvf, vertices, count, flags);
}

} // namespace

void LockBack()
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    // A read-only lock with DDLOCK_WAIT waits until the surface can be locked; if the lock fails,
    // no unlock is made.
    if (SUCCEEDED(Screen.BackSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        Screen.BackSurface->Unlock(nullptr);
}

bool StartOnBack(benchmark::State &state)
{
    // Both states are reset to their defaults before the flags below are set.
    Sys = SystemState{};
    Core = CoreState{};
    Sys.WindowMode = 1;
    Sys.NoSound = 1;
    Core.Log.LogOff = 1;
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
    RealCalls = D3DCalls;
    Counting = *RealCalls;
    Counting.DrawPrimitive = CountDraw;
    D3DCalls = &Counting;
    DrawPrimitiveCalls = 0;
    return true;
}

void Stop()
{
    D3DCalls = RealCalls;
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

void RunBesideBareLoop(benchmark::State &state, const std::function<void()> &morva, const std::function<void()> &bare,
                       double itemsPerFrame, int *frames)
{
    for (int i = 0; i < 3; i++) morva(), bare();
    *frames = 0;
    DrawPrimitiveCalls = 0;
    benchcompare::RunSides(state, {{"morva", morva}, {"bare_vertices", bare}}, itemsPerFrame);
    // The count includes the bare loop's draws, so it is divided over twice the library's frames:
    // 200 calls over 10 frames gives 10.
    state.counters["DrawPrimitive/frame"] = *frames > 0 ? (double)DrawPrimitiveCalls / (2.0 * *frames) : 0;
}
