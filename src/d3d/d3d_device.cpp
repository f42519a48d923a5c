/*
 * Keeps a cached copy of every state sent to each device slot and sends it to Direct3D through
 * D3DCalls. Setters share one path: find a usable slot, skip when the value is already cached and
 * ForceResend is off, send the batch if queued vertices would look different, send the state, then
 * record it. Blend, diffuse and vertex-alpha settings are only recorded and marked dirty;
 * G_D3D_ApplyBlendState compiles them later. Creation takes the first free slot, sends raw
 * defaults, fills the cache, then replays it with ForceResend on; deletion releases the interface
 * and zeroes the slot.
 */
#include "d3d/d3d_device.h"
#include "core/log.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_run.h"
#include "graphics/draw_state.h"
#include <string.h>

static int32_t SendState(D3DDeviceRecord *d, uint32_t state, uint32_t value)
{
    return D3DCalls->SetRenderState(d->Device, state, value);
}

static int32_t SendStage(D3DDeviceRecord *d, uint32_t stage, uint32_t type, uint32_t value)
{
    return D3DCalls->SetTextureStageState(d->Device, stage, type, value);
}

// A cached setter sends nothing while the value is in force, unless every
// value is being sent again.
static bool InForce(const D3DDeviceRecord *d, bool same) { return same && !d->ForceResend; }

int G_D3D_SetDeviceFilter(int filter, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // The cache is compared before the range check, so a cached 0 or 1 returns at once, while any
    // other value sends the batch and is then refused with the cache unchanged.
    if (InForce(d, filter == d->Filter)) return 0;
    FlushDevice(d);
    if (filter != 0 && filter != 1) return -1;
    uint32_t value = filter ? FilterLinear : FilterPoint;
    // Only the stages the cache counts as in use get the filter, for both magnify and minify; with
    // StagesInUse 2, stages 0 and 1 are sent and stages 2 and 3 keep what they had.
    for (int stage = 0; stage < d->Cache.StagesInUse; stage++) {
        SendStage(d, stage, TssMagFilter, value);
        SendStage(d, stage, TssMinFilter, value);
    }
    d->Filter = filter;
    return 0;
}

int G_D3D_SetDeviceBlendMode(int blendMode, int alphaTest, int alphaChannel, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (InForce(d, d->BlendMode == blendMode && d->AlphaTest == alphaTest && d->AlphaChannel == alphaChannel))
        return 0;
    // Nothing reaches Direct3D here: BlendDirty makes the next draw, or G_D3D_ApplyBlendState,
    // compile the blend state from these three values.
    FlushDevice(d);
    d->BlendMode = blendMode;
    d->AlphaTest = alphaTest;
    d->AlphaChannel = alphaChannel;
    d->BlendDirty = 1;
    return 0;
}

int G_D3D_SetDeviceDiffuseUse(int flag, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (InForce(d, d->DiffuseUsed == flag)) return 0;
    FlushDevice(d);
    d->DiffuseUsed = flag;
    d->BlendDirty = 1;
    return 0;
}

int G_D3D_SetDeviceVertexAlphaUse(int flag, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (InForce(d, d->VertexAlphaUsed == flag)) return 0;
    FlushDevice(d);
    d->VertexAlphaUsed = flag;
    d->BlendDirty = 1;
    return 0;
}

int G_D3D_SetDeviceRenderTarget(IDirectDrawSurface7 *surface, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // No surface returns to the creation surface, but only once a target was set.
    if (InForce(d, surface ? surface == d->RenderTarget : !d->RenderTarget)) return 0;
    // With no surface and no target set there is nothing to return to, so this answers 0 even
    // under ForceResend.
    if (!surface && !d->RenderTarget) return 0;
    FlushDevice(d);
    // RenderTarget then holds the creation surface rather than null, so a later null request is
    // not treated as in force and is sent again.
    if (!surface) surface = d->CreationSurface;
    D3DCalls->SetRenderTarget(d->Device, surface, 0);
    d->RenderTarget = surface;
    return 0;
}

// The setters of one render state each. A state whose refusal is reported
// keeps its cached value when it is refused.
static int SetCachedState(int device, int D3DDeviceRecord::*field, int value, uint32_t state, uint32_t sent,
                          bool flushFirst, bool checked)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (InForce(d, d->*field == value)) return 0;
    // Sending the batch forgets the run of draws; a state sent without it
    // must too.
    if (flushFirst)
        FlushDevice(d);
    else
        ForgetDrawRun(d);
    if (SendState(d, state, sent) < 0 && checked) return -1;
    d->*field = value;
    return 0;
}

int G_D3D_SetDeviceZEnable(int value, int device)
{
    // The cache keeps the caller's value but Direct3D gets 1 only for 1; a value of 2 is cached as
    // 2 and sent as 0, and a later 2 is skipped.
    return SetCachedState(device, &D3DDeviceRecord::ZEnable, value, RsZEnable, value == 1 ? 1 : 0, true, false);
}

int G_D3D_SetDeviceZWrite(int value, int device)
{
    return SetCachedState(device, &D3DDeviceRecord::ZWrite, value, RsZWriteEnable, value, true, false);
}

int G_D3D_SetDeviceZFunc(int function, int device)
{
    return SetCachedState(device, &D3DDeviceRecord::ZFunc, function, RsZFunc, function, true, false);
}

int G_D3D_SetDeviceCullMode(int flag, int device)
{
    // Any nonzero flag is sent as counter-clockwise culling; the cache keeps the flag itself.
    return SetCachedState(device, &D3DDeviceRecord::CullFlag, flag, RsCullMode, flag ? CullCcw : CullNone, true,
                          false);
}

int G_D3D_SetDeviceShadeMode(int mode, int device)
{
    return SetCachedState(device, &D3DDeviceRecord::ShadeMode, mode, RsShadeMode, mode, true, true);
}

// Perspective and lighting do not change how queued vertices look.
int G_D3D_SetDevicePerspective(int flag, int device)
{
    return SetCachedState(device, &D3DDeviceRecord::Perspective, flag, RsTexturePerspective, flag, false, true);
}

int G_D3D_SetDeviceLighting(int flag, int device)
{
    return SetCachedState(device, &D3DDeviceRecord::Lighting, flag, RsLighting, flag, false, true);
}

int G_D3D_SetDeviceTextureAddress(int mode, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (InForce(d, d->TextureAddress == mode)) return 0;
    FlushDevice(d);
    // Stages 3 to 1 are sent without checking; only stage 0's result decides. A refusal there
    // leaves the cached mode unchanged, so the next call sends all four again.
    for (int stage = 3; stage > 0; stage--) SendStage(d, stage, TssAddress, mode);
    if (SendStage(d, 0, TssAddress, mode) < 0) return -1;
    d->TextureAddress = mode;
    return 0;
}

int G_D3D_SetDeviceViewport(const D3DViewportRecord *viewport, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    // Without a render target the viewport is refused; G_D3D_ReapplyDeviceState calls this on a
    // new slot and relies on that refusal.
    if (!d || !d->RenderTarget) return -1;
    // The Z range is not compared.
    const D3DViewportRecord &c = d->Viewport;
    if (!d->ForceResend && viewport->X == c.X && viewport->Y == c.Y && viewport->Width == c.Width &&
        viewport->Height == c.Height)
        return 0;
    FlushDevice(d);
    // The scene is ended after the batch is sent; the next rectangle draw begins a new one,
    // because OpenRectDraw begins a scene whenever InScene is 0.
    G_D3D_EndDeviceScene(device);
    int32_t hr = D3DCalls->SetViewport(d->Device, viewport);
    if (hr < 0) {
        WriteLogFormat("ビューポートのセットに失敗しました ErrorCode %x", (unsigned)hr);
        return -1;
    }
    // On failure the cached viewport stays as it was, so the same request is compared against the
    // old values next time.
    d->Viewport = *viewport;
    return 0;
}

int G_D3D_SetDeviceWorldTransform(const float *matrix, int device, int index)
{
    static const uint32_t worlds[4] = {TransformWorld, TransformWorld1, TransformWorld2, TransformWorld3};
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // An index outside 0 to 3 sends nothing but still answers 0.
    if (index >= 0 && index < 4) D3DCalls->SetTransform(d->Device, worlds[index], matrix);
    return 0;
}

int G_D3D_SetDeviceViewTransform(const float *matrix, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    D3DCalls->SetTransform(d->Device, TransformView, matrix);
    return 0;
}

int G_D3D_SetDeviceProjectionTransform(const float *matrix, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    D3DCalls->SetTransform(d->Device, TransformProjection, matrix);
    return 0;
}

int G_D3D_SetDeviceLight(int index, const void *light, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    return D3DCalls->SetLight(d->Device, index, light) < 0 ? -1 : 0;
}

int G_D3D_EnableDeviceLight(int index, int flag, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    return D3DCalls->LightEnable(d->Device, index, flag) < 0 ? -1 : 0;
}

int G_D3D_SetDeviceMaterial(const void *material, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    return D3DCalls->SetMaterial(d->Device, material) < 0 ? -1 : 0;
}

int G_D3D_SetDeviceAmbient(uint32_t colour, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    return SendState(d, RsAmbient, colour) < 0 ? -1 : 0;
}

int G_D3D_SetDeviceNormalizeNormals(int flag, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // Uncached, unlike the other uncached setters it sends the batch first.
    FlushDevice(d);
    return SendState(d, RsNormalizeNormals, flag) < 0 ? -1 : 0;
}

int G_D3D_BeginDeviceScene(int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (!d->InScene) {
        D3DCalls->BeginScene(d->Device);
        d->InScene = 1;
    }
    return 0;
}

int G_D3D_EndDeviceScene(int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (d->InScene) {
        // The batch is sent before EndScene so that queued vertices are drawn inside the scene
        // they were queued in.
        FlushDevice(d);
        D3DCalls->EndScene(d->Device);
        d->InScene = 0;
    }
    return 0;
}

// The value is ignored; only the device is checked.
int G_D3D_EmptyDeviceSetter(int, int device) { return UsableDevice(device) ? 0 : -1; }

void PrepareVertexBuffers(D3DDeviceRecord *d)
{
    for (ColorVertex &v : d->ColorVertices) v.z = 0.0f, v.rhw = 1.0f;
    for (ScreenVertex &v : d->ScreenVertices) v.z = 0.0f, v.rhw = 1.0f;
    for (BlendVertex &v : d->BlendVertices) v.z = 0.0f, v.rhw = 1.0f, v.Specular = 0xFFFFFFFF;
}

// The values of a new slot.
static void FillNewSlot(D3DDeviceRecord *d, IDirectDrawSurface7 *surface)
{
    d->InUse = 1;
    d->CreationSurface = surface;
    d->BlendThreshold = -1;
    d->BlendDirty = 1;
    const StageOps initial = {TaTexture, TaDiffuse, TopDisable, TaTexture, TaDiffuse, TopDisable};
    // Every stage starts with no texture and the same initial operations, with both colour and
    // alpha disabled.
    for (TextureStageRecord &s : d->Cache.Stages) s = {nullptr, initial};
    d->ZEnable = 1;
    d->ZWrite = 0;
    d->ZFunc = CmpLessEqual;
    d->ShadeMode = ShadeFlat;
    d->TextureAddress = AddressClamp;
    d->Buffers[VertexFormatColor] = d->ColorVertices;
    d->Buffers[VertexFormatScreen] = d->ScreenVertices;
    d->Buffers[VertexFormatBlend] = d->BlendVertices;
    // The batch starts empty in the screen layout, writing from the start of ScreenVertices.
    d->Batch.Format = VertexFormatScreen;
    d->Batch.WritePointer = (uint8_t *)d->ScreenVertices;
}

int CreateDeviceInterface(D3DDeviceRecord *d, IDirectDrawSurface7 *surface)
{
    WriteLogText("３Ｄデバイスを作成します... ");
    if (D3DCalls->CreateDevice(D3D.Direct3D, &D3D.ChosenDevice.DeviceGuid, surface, &d->Device) < 0 ||
        !d->Device) {
        // Cleared so that the slot holds no interface and G_D3D_DeleteDevice releases nothing.
        d->Device = nullptr;
        return WriteLogText("３Ｄデバイスの作成に失敗しました\n");
    }
    return 0;
}

int G_D3D_CreateDevice(IDirectDrawSurface7 *surface)
{
    if (!D3D.Direct3D) return -1;
    int index = 0;
    while (index < D3DDeviceSlots && D3D.Devices[index].InUse) index++;
    if (index == D3DDeviceSlots) return -1;
    D3DDeviceRecord *d = &D3D.Devices[index];
    // The slot is zeroed before creation; when creation fails it stays zeroed and not in use, so
    // it can be taken again.
    memset(d, 0, sizeof *d);
    if (CreateDeviceInterface(d, surface) != 0) return -1;
    PrepareVertexBuffers(d);

    // A zero mode becomes clamp and is stored back into Draw, so later readers see clamp too.
    if (Draw.TextureAddressMode == 0) Draw.TextureAddressMode = AddressClamp;
    // These sends bypass the cache: the slot's cached values are only set afterwards by
    // FillNewSlot.
    for (int stage = 0; stage < 4; stage++) SendStage(d, stage, TssAddress, Draw.TextureAddressMode);
    for (int stage = 0; stage < 4; stage++) {
        SendStage(d, stage, TssMagFilter, FilterPoint);
        SendStage(d, stage, TssMinFilter, FilterPoint);
    }
    SendState(d, RsColorKeyBlendEnable, 0);
    SendState(d, RsCullMode, CullNone);
    SendState(d, RsLighting, 0);
    SendState(d, RsTexturePerspective, 0);
    SendState(d, RsShadeMode, ShadeFlat);
    SendState(d, RsColorKeyEnable, 0);
    SendState(d, RsDitherEnable, 0);

    // This must come before the reapply: it marks the slot in use, without which every setter the
    // reapply calls answers -1.
    FillNewSlot(d, surface);
    G_D3D_ReapplyDeviceState(index);
    WriteLogText("３Ｄデバイスの作成に成功しました\n");
    return index;
}

int G_D3D_ApplyDeviceDefaults(int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    FlushDevice(d);
    // Stages 1 and 2 take the second set of texture coordinates; stages 0 and 3 take the first.
    static const uint32_t coordinateSets[4] = {0, 1, 1, 0};
    for (int stage = 0; stage < 4; stage++) SendStage(d, stage, TssAddress, d->TextureAddress);
    for (int stage = 0; stage < 4; stage++) SendStage(d, stage, TssTexCoordIndex, coordinateSets[stage]);
    SendState(d, RsTexturePerspective, d->Perspective);
    SendState(d, RsShadeMode, d->ShadeMode);
    SendState(d, RsColorKeyEnable, d->ColorKey);
    SendState(d, RsLighting, d->Lighting);
    // Culling is always sent off here whatever CullFlag holds; G_D3D_ReapplyDeviceState sends
    // CullFlag afterwards.
    SendState(d, RsCullMode, CullNone);
    SendState(d, RsDitherEnable, 0);
    return 0;
}

int G_D3D_ReapplyDeviceState(int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // ForceResend makes every cached setter below send its value even though the value equals the
    // cache.
    d->ForceResend = 1;
    // A copy is passed so that the record read is not the cache that the setter writes into.
    D3DViewportRecord viewport = d->Viewport;
    G_D3D_SetDeviceViewport(&viewport, device);  // fails quietly while no target is set
    G_D3D_SetDeviceColorKey(0, device);
    // The defaults come first so that the cached setters after them overwrite culling and the
    // other states they also send.
    G_D3D_ApplyDeviceDefaults(device);
    G_D3D_SetDeviceFilter(d->Filter, device);
    G_D3D_ApplyBlendState(device);
    G_D3D_SetDeviceZEnable(d->ZEnable, device);
    G_D3D_SetDeviceZWrite(d->ZWrite, device);
    G_D3D_SetDeviceZFunc(d->ZFunc, device);
    G_D3D_SetDeviceCullMode(d->CullFlag, device);
    G_D3D_SetDevicePerspective(d->Perspective, device);
    G_D3D_SetDeviceShadeMode(d->ShadeMode, device);
    // Cleared so that later calls skip values already in force again.
    d->ForceResend = 0;
    return 0;
}

int G_D3D_CopyDeviceState(int device, int source)
{
    D3DDeviceRecord *d = UsableDevice(device), *s = UsableDevice(source);
    if (!d || !s) return -1;
    // Only blend mode, filter and texture are copied; the blend state is then compiled from them
    // at once instead of waiting for a draw.
    G_D3D_SetDeviceBlendMode(s->BlendMode, s->AlphaTest, s->AlphaChannel, device);
    G_D3D_SetDeviceFilter(s->Filter, device);
    G_D3D_SetDeviceTexture(s->Texture, device);
    G_D3D_ApplyBlendState(device);
    return 0;
}

int G_D3D_DeleteDevice(int device)
{
    D3DDeviceRecord *d = SlotInUse(device);
    if (!d) return -1;
    if (d->Device) D3DCalls->ReleaseDevice(d->Device);
    // Zeroing clears InUse, which frees the slot for G_D3D_CreateDevice.
    memset(d, 0, sizeof *d);
    WriteLogText("３Ｄデバイスの削除は正常に終了しました\n");
    return 0;
}

int G_D3D_DeleteAllDevices()
{
    if (!D3D.Direct3D) return -1;
    for (int i = 0; i < D3DDeviceSlots; i++)
        if (D3D.Devices[i].InUse) G_D3D_DeleteDevice(i);
    return 0;
}
