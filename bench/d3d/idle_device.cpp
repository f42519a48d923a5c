/*
 * Replaces the Direct3D call table with one whose entries all return at once, so the renderer's
 * own work can be timed. StartIdleDevice keeps the old table, installs Idle and creates one
 * device; StopIdleDevice deletes the devices and restores the table, so the two must be called in
 * that order. DrawCounted counts draws into DrawPrimitiveCalls for ReportAgainstLoop.
 */
#include "idle_device.h"
#include "d3d/d3d.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "graphics/draw_state.h"
#include <benchmark/benchmark.h>

namespace {

int32_t Query(IDirectDraw7 *, IDirect3D7 **) { return 0; }
uint32_t ReleaseD3D(IDirect3D7 *) { return 0; }
int32_t EnumDevices(IDirect3D7 *, D3DDeviceEnumCallback, void *) { return 0; }
int32_t EnumZ(IDirect3D7 *, const D3DGuidRecord *, D3DFormatEnumCallback, void *) { return 0; }
// Their addresses serve as the device, Direct3D object and surface pointers the library is handed.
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
    // Keeps the vertex pointer observed, so the batch's vertex writes are not optimised away.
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
// The initializer is positional, so its entries must follow D3DCallTable's field order; Scene
// fills two adjacent slots.
const D3DCallTable Idle = {Query,  ReleaseD3D, EnumDevices, EnumZ,    Create,   ReleaseDevice, EnumTextures,
                           RenderState, StageState, Texture, Target, Viewport, Transform, Light,
                           LightOn, Material, Scene, Scene, DrawCounted, DrawIndexed, Load};

const D3DCallTable *KeptCalls;

} // namespace

int DrawPrimitiveCalls;

void StartIdleDevice()
{
    KeptCalls = D3DCalls;
    D3DCalls = &Idle;
    ClearD3DSystemState();
    D3D.Direct3D = (IDirect3D7 *)&Direct3DObject;
    // The device is created through the idle table, so Create hands back DeviceObject's address.
    D3D.CurrentDevice = G_D3D_CreateDevice((IDirectDrawSurface7 *)&SurfaceObject);
    G_D3D_SetDeviceRenderTarget((IDirectDrawSurface7 *)&SurfaceObject, D3D.CurrentDevice);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, 640, 480};
    G_D3D_RefreshDiffuseColor();
}

void StopIdleDevice()
{
    G_D3D_DeleteAllDevices();
    D3D.Direct3D = nullptr;
    D3DCalls = KeptCalls;
}

void ReportAgainstLoop(benchmark::State &state, int frames)
{
    double morva = state.counters["morva"], ratio = state.counters["morva/loop"];
    // Turns items per second into nanoseconds per item: 5,000,000 per second gives 200.
    state.counters["ns/item"] = morva > 0 ? 1e9 / morva : 0;
    // morva/loop is the loop's time over Morva's, so its inverse is Morva's time over the loop's;
    // a ratio of 0.5 gives 2.
    state.counters["x loop"] = ratio > 0 ? 1 / ratio : 0;
    state.counters["DrawPrimitive/frame"] = frames > 0 ? (double)DrawPrimitiveCalls / frames : 0;
}
