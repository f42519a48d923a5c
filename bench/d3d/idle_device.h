// A Direct3D device that does nothing, for timing the renderer's own work
// natively: every call succeeds at once; DrawPrimitive calls are counted.
#pragma once

extern int DrawPrimitiveCalls;
// Installs the idle call table and starts one device on it, the draw state at
// its defaults with a 640 × 480 clip.
void StartIdleDevice();
// Deletes the device and puts the previous call table back.
void StopIdleDevice();

namespace benchmark {
class State;
}
// After benchcompare::RunSides of the sides "morva" and "loop": Morva's time
// per item in ns, its time over the loop's ("morva/loop" inverted: the goal
// is at most 2) and the DrawPrimitive calls per frame.
void ReportAgainstLoop(benchmark::State &state, int frames);
