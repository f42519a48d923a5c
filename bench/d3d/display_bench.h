// What the Direct3D benchmarks under Wine share: the library started in
// window mode drawing on the back screen, DrawPrimitive calls counted, the
// back screen locked to wait for the GL thread, a clock.
#pragma once
#include <benchmark/benchmark.h>

// The library started (no sound, no log) with the back screen selected, no
// blend, no vertical-sync wait, the library lock taken; DrawPrimitive calls
// counted into DrawPrimitiveCalls (idle_device.h). False, with the benchmark
// skipped, when Direct3D did not start.
bool StartOnBack(benchmark::State &state);
// The calls put back, the lock left, the library ended.
void Stop();
// The back screen's pixels reached: the frame's drawing is done.
void LockBack();
double Now();
