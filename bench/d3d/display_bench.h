// What the Direct3D benchmarks under Wine share: the library started in
// window mode drawing on the back screen, DrawPrimitive calls counted, the
// back screen locked to wait for the GL thread, a clock.
#pragma once
#include "core/rect.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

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
// The library's frame beside the bare loop: three of each untimed, then the
// two in turn, items per frame as the rate; the DrawPrimitive calls per frame
// reported (frames: the counter the library's frame raises).
void RunBesideBareLoop(benchmark::State &state, const std::function<void()> &morva, const std::function<void()> &bare,
                       double itemsPerFrame, int *frames);

// The bare loop a draw is timed against on the same device: one scene, six
// vertices per box written by write(vertices, box) into a buffer of the
// batch's capacity (rhw 1 set once, as the batch sets it), a DrawPrimitive of
// triangles whenever the next six would not fit and one at the end. The
// device's states are those the library's draws left.
template <typename Vertex, int Capacity, typename Write>
void BareDeviceFrame(uint32_t fvf, const std::vector<IntRect> &boxes, Write write)
{
    static Vertex buffer[Capacity];
    static const bool filled = [] {
        for (Vertex &v : buffer) v.z = 0, v.rhw = 1;
        return true;
    }();
    (void)filled;
    IDirect3DDevice7 *device = CurrentDeviceRecord()->Device;
    const uint32_t triangles = 4;  // D3DPT_TRIANGLELIST
    D3DCalls->BeginScene(device);
    int count = 0;
    for (const IntRect &r : boxes) {
        if (count + 6 > Capacity) {
            D3DCalls->DrawPrimitive(device, triangles, fvf, buffer, count, 0);
            count = 0;
        }
        write(buffer + count, r);
        count += 6;
    }
    if (count > 0) D3DCalls->DrawPrimitive(device, triangles, fvf, buffer, count, 0);
    D3DCalls->EndScene(device);
}
