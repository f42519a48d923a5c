// Frames per second of the launcher's loop body (message step, clear, flip)
// in window mode with the vertical-sync wait off: DirectDraw screens, and the
// software screens shown through GDI.
#include "core/memory.h"
#include "graphics/display.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>

static void RunFrames(benchmark::State &state, bool software)
{
    Sys = SystemState{};
    Sys.WindowMode = 1;
    Sys.NoSound = 1;
    Sys.Log.LogOff = 1;
    if (software) SetHardwareRendering(0);
    if (ApiInitLibrary() != 0) {
        state.SkipWithError("the library did not start");
        return;
    }
    ApiSelectDrawScreen(DrawScreenBack);
    SetVSyncWait(0);
    for (auto _ : state) {
        if (ApiProcessMessage() == -1) break;
        ApiClearDrawTarget();
        ApiFlipScreen();
    }
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["Mpixels/s"] =
        benchmark::Counter((double)state.iterations() * 640 * 480 / 1e6, benchmark::Counter::kIsRate);
    ApiEndLibrary();
    // The next start must find the display as before any start.
    SetHardwareRendering(1);
    Screen.GdiOutput = 0;
    Screen.SoftwareRendering = 0;
    Screen.SoftwareForced = 0;
}

static void BM_FrameLoopDirectDraw(benchmark::State &state) { RunFrames(state, false); }
static void BM_FrameLoopSoftware(benchmark::State &state) { RunFrames(state, true); }
BENCHMARK(BM_FrameLoopDirectDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FrameLoopSoftware)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
