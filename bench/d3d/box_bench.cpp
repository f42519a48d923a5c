// Boxes through the Direct3D box draw over a device that does nothing (so the
// figure is the renderer's own cost: clip, colour, state checks, six vertices
// into the batch), beside a plain loop writing the same six vertices. Frames
// of 10,000 boxes of one state, sent at the end of the scene.
#include "d3d/d3d_batch.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_entries.h"
#include "d3d/d3d_vertex.h"
#include "frame_boxes.h"
#include "graphics/draw_state.h"
#include <benchmark/benchmark.h>

namespace {

const int BoxesPerFrame = 10000;
int DrawPrimitiveCalls;

int32_t Query(IDirectDraw7 *, IDirect3D7 **) { return 0; }
uint32_t ReleaseD3D(IDirect3D7 *) { return 0; }
int32_t EnumDevices(IDirect3D7 *, D3DDeviceEnumCallback, void *) { return 0; }
int32_t EnumZ(IDirect3D7 *, const D3DGuidRecord *, D3DFormatEnumCallback, void *) { return 0; }
int DeviceObject, Direct3DObject, SurfaceObject;
int32_t Create(IDirect3D7 *, const D3DGuidRecord *, IDirectDrawSurface7 *, IDirect3DDevice7 **out)
{
    *out = (IDirect3DDevice7 *)&DeviceObject;
    return 0;
}
uint32_t ReleaseDevice(IDirect3DDevice7 *) { return 0; }
int32_t EnumTextures(IDirect3DDevice7 *, D3DFormatEnumCallback, void *) { return 0; }
int32_t RenderState(IDirect3DDevice7 *, uint32_t, uint32_t) { return 0; }
int32_t StageState(IDirect3DDevice7 *, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t Texture(IDirect3DDevice7 *, uint32_t, IDirectDrawSurface7 *) { return 0; }
int32_t Target(IDirect3DDevice7 *, IDirectDrawSurface7 *, uint32_t) { return 0; }
int32_t Viewport(IDirect3DDevice7 *, const D3DViewportRecord *) { return 0; }
int32_t Transform(IDirect3DDevice7 *, uint32_t, const float *) { return 0; }
int32_t Light(IDirect3DDevice7 *, uint32_t, const void *) { return 0; }
int32_t LightOn(IDirect3DDevice7 *, uint32_t, int) { return 0; }
int32_t Material(IDirect3DDevice7 *, const void *) { return 0; }
int32_t Scene(IDirect3DDevice7 *) { return 0; }
int32_t DrawCounted(IDirect3DDevice7 *, uint32_t, uint32_t, const void *vertices, uint32_t, uint32_t)
{
    benchmark::DoNotOptimize(vertices);
    DrawPrimitiveCalls++;
    return 0;
}
int32_t DrawIndexed(IDirect3DDevice7 *, uint32_t, uint32_t, const void *, uint32_t, const uint16_t *, uint32_t,
                    uint32_t)
{
    return 0;
}
int32_t Load(IDirect3DDevice7 *, IDirectDrawSurface7 *, int, int, IDirectDrawSurface7 *, int, int, int, int, uint32_t)
{
    return 0;
}
const D3DCallTable Idle = {Query,  ReleaseD3D, EnumDevices, EnumZ,    Create,   ReleaseDevice, EnumTextures,
                           RenderState, StageState, Texture, Target, Viewport, Transform, Light,
                           LightOn, Material, Scene, Scene, DrawCounted, DrawIndexed, Load};

const D3DCallTable *KeptCalls;

void StartIdleDevice()
{
    KeptCalls = D3DCalls;
    D3DCalls = &Idle;
    ClearD3DSystemState();
    D3D.Direct3D = (IDirect3D7 *)&Direct3DObject;
    D3D.CurrentDevice = G_D3D_CreateDevice((IDirectDrawSurface7 *)&SurfaceObject);
    G_D3D_SetDeviceRenderTarget((IDirectDrawSurface7 *)&SurfaceObject, D3D.CurrentDevice);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, 640, 480};
    G_D3D_RefreshDiffuseColor();
}

void BM_Direct3DBoxes(benchmark::State &state)
{
    StartIdleDevice();
    static const std::vector<IntRect> boxes = FrameBoxes(BoxesPerFrame, 12345);
    DrawPrimitiveCalls = 0;
    for (auto _ : state) {
        for (const IntRect &r : boxes) G_D3D_DrawFilledRect(r.left, r.top, r.right, r.bottom, 0xF81F);
        G_D3D_EndScene();
    }
    state.SetItemsProcessed(state.iterations() * BoxesPerFrame);
    state.counters["s/box"] = benchmark::Counter((double)state.iterations() * BoxesPerFrame,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["DrawPrimitive/frame"] = (double)DrawPrimitiveCalls / (double)state.iterations();
    G_D3D_DeleteAllDevices();
    D3D.Direct3D = nullptr;
    D3DCalls = KeptCalls;
}

// Six vertices per box into a buffer of the batch's size, nothing else.
void BM_PlainSixVertices(benchmark::State &state)
{
    static ColorVertex buffer[ColorVertexCapacity];
    static const std::vector<IntRect> boxes = FrameBoxes(BoxesPerFrame, 12345);
    uint32_t colour = 0xFFFF00FF;
    for (auto _ : state) {
        int count = 0;
        for (const IntRect &r : boxes) {
            if (count + 6 > ColorVertexCapacity) {
                benchmark::DoNotOptimize(buffer);
                count = 0;
            }
            ColorVertex *v = buffer + count;
            float l = (float)r.left, t = (float)r.top, rt = (float)r.right, b = (float)r.bottom;
            v[0].x = l, v[0].y = t, v[1].x = rt, v[1].y = t, v[2].x = l, v[2].y = b;
            v[3].x = rt, v[3].y = b, v[4].x = l, v[4].y = b, v[5].x = rt, v[5].y = t;
            for (int i = 0; i < 6; i++) v[i].z = 0.2f;
            v[0].Diffuse = v[3].Diffuse = colour;
            count += 6;
        }
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BoxesPerFrame);
    state.counters["s/box"] = benchmark::Counter((double)state.iterations() * BoxesPerFrame,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_Direct3DBoxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSixVertices)->Unit(benchmark::kMicrosecond);
