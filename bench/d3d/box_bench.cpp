// Boxes through the Direct3D box draw over a device that does nothing (so the
// figure is the renderer's own cost: clip, colour, state checks, six vertices
// into the batch), timed in turn with a plain loop writing the same six
// vertices (bench/compare.h). Frames of 10,000 boxes of one state, sent at
// the end of the scene.
#include "compare.h"
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_vertex.h"
#include "frame_boxes.h"
#include "idle_device.h"
#include "graphics/draw_state.h"
#include <benchmark/benchmark.h>

namespace {

const int BoxesPerFrame = 10000;

// Six vertices per box, nothing else.
void PlainBoxFrame(const std::vector<IntRect> &boxes)
{
    PlainFrame<ColorVertex, ColorVertexCapacity>(boxes, [](ColorVertex *v, const IntRect &r) {
        float l = (float)r.left, t = (float)r.top, rt = (float)r.right, b = (float)r.bottom;
        v[0].x = l, v[0].y = t, v[1].x = rt, v[1].y = t, v[2].x = l, v[2].y = b;
        v[3].x = rt, v[3].y = b, v[4].x = l, v[4].y = b, v[5].x = rt, v[5].y = t;
        for (int i = 0; i < 6; i++) v[i].z = 0.2f;
        v[0].Diffuse = v[3].Diffuse = 0xFFFF00FF;
    });
}

void RunBoxes(benchmark::State &state)
{
    StartIdleDevice();
    static const std::vector<IntRect> boxes = FrameBoxes(BoxesPerFrame, 12345);
    DrawPrimitiveCalls = 0;
    int frames = 0;
    std::vector<benchcompare::Side> sides = {
        {"morva",
         [&] {
             for (const IntRect &r : boxes) G_D3D_DrawFilledRect(r.left, r.top, r.right, r.bottom, 0xF81F);
             G_D3D_EndScene();
             frames++;
         }},
        {"loop", [] { PlainBoxFrame(boxes); }},
    };
    benchcompare::RunSides(state, sides, BoxesPerFrame);
    ReportAgainstLoop(state, frames);
    StopIdleDevice();
}

const bool Registered = [] {
    benchcompare::Register("d3d/boxes", RunBoxes);
    return true;
}();

} // namespace
