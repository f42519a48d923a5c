// The call table over the real Direct3D 7 interfaces.
#include "d3d/d3d_calls.h"
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

// The renderer's callbacks are its own (it is built natively too); the
// platform gets these CALLBACK relays, which call them from its context.
struct DeviceEnumRelay {
    // The renderer's callback and its context travel together through the platform's single
    // context pointer; the relay is a local of the enumerating wrapper, so it lives only for that
    // call, which the platform answers by calling back before it returns.
    D3DDeviceEnumCallback Callback;
    void *Context;
};

struct FormatEnumRelay {
    D3DFormatEnumCallback Callback;
    void *Context;
};

// The platform's device description is handed on as the renderer's record, so the two layouts must
// agree; the callback's int answer is returned as the HRESULT, so EnumNext and EnumCancel must
// carry the platform's values for going on and stopping.
static HRESULT CALLBACK RelayDevice(char *description, char *name, D3DDEVICEDESC7 *desc, void *context)
{
    DeviceEnumRelay *r = (DeviceEnumRelay *)context;
    return r->Callback(description, name, (D3DDeviceDescRecord *)desc, r->Context);
}

// The same relay for texture and depth formats: the platform's pixel format is read as the
// renderer's record, and the context is unwrapped to reach the caller's own.
static HRESULT CALLBACK RelayFormat(DDPIXELFORMAT *format, void *context)
{
    FormatEnumRelay *r = (FormatEnumRelay *)context;
    return r->Callback((DDPixelFormatRecord *)format, r->Context);
}

// The out pointer is cleared first, so a caller sees null both on E_POINTER for a missing
// DirectDraw object and on a failed query.
static int32_t QueryDirect3D(IDirectDraw7 *dd, IDirect3D7 **out)
{
    *out = nullptr;
    if (!dd) return E_POINTER;
    return dd->QueryInterface(IID_IDirect3D7, (void **)out);
}

// Release answers the remaining reference count, not an HRESULT, so it is unsigned and never read
// as a failure.
static uint32_t ReleaseDirect3D(IDirect3D7 *d3d) { return d3d->Release(); }

static int32_t EnumDevices(IDirect3D7 *d3d, D3DDeviceEnumCallback callback, void *context)
{
    DeviceEnumRelay r = {callback, context};
    return d3d->EnumDevices(RelayDevice, &r);
}

static int32_t EnumZBufferFormats(IDirect3D7 *d3d, const D3DGuidRecord *device, D3DFormatEnumCallback callback,
                                  void *context)
{
    FormatEnumRelay r = {callback, context};
    // The device record is read as the platform's GUID, by value.
    return d3d->EnumZBufferFormats(*(const GUID *)device, RelayFormat, &r);
}

static int32_t CreateDevice(IDirect3D7 *d3d, const D3DGuidRecord *device, IDirectDrawSurface7 *surface,
                            IDirect3DDevice7 **out)
{
    return d3d->CreateDevice(*(const GUID *)device, surface, out);
}

static uint32_t ReleaseDevice(IDirect3DDevice7 *device) { return device->Release(); }

static int32_t EnumTextureFormats(IDirect3DDevice7 *device, D3DFormatEnumCallback callback, void *context)
{
    FormatEnumRelay r = {callback, context};
    return device->EnumTextureFormats(RelayFormat, &r);
}

// Render state numbers pass straight through, so callers must use the platform's own numbering.
static int32_t SetRenderState(IDirect3DDevice7 *device, uint32_t state, uint32_t value)
{
    return device->SetRenderState((D3DRENDERSTATETYPE)state, value);
}

static int32_t SetTextureStageState(IDirect3DDevice7 *device, uint32_t stage, uint32_t type, uint32_t value)
{
    return device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)type, value);
}

static int32_t SetTexture(IDirect3DDevice7 *device, uint32_t stage, IDirectDrawSurface7 *texture)
{
    return device->SetTexture(stage, texture);
}

static int32_t SetRenderTarget(IDirect3DDevice7 *device, IDirectDrawSurface7 *surface, uint32_t flags)
{
    return device->SetRenderTarget(surface, flags);
}

static int32_t SetViewport(IDirect3DDevice7 *device, const D3DViewportRecord *viewport)
{
    return device->SetViewport((D3DVIEWPORT7 *)viewport);
}

static int32_t SetTransform(IDirect3DDevice7 *device, uint32_t state, const float *matrix)
{
    // The matrix must point to sixteen floats, read as D3DMATRIX.
    return device->SetTransform((D3DTRANSFORMSTATETYPE)state, (D3DMATRIX *)matrix);
}

static int32_t SetLight(IDirect3DDevice7 *device, uint32_t index, const void *light)
{
    return device->SetLight(index, (D3DLIGHT7 *)light);
}

static int32_t LightEnable(IDirect3DDevice7 *device, uint32_t index, int flag)
{
    return device->LightEnable(index, flag);
}

static int32_t SetMaterial(IDirect3DDevice7 *device, const void *material)
{
    return device->SetMaterial((D3DMATERIAL7 *)material);
}

static int32_t BeginScene(IDirect3DDevice7 *device) { return device->BeginScene(); }
static int32_t EndScene(IDirect3DDevice7 *device) { return device->EndScene(); }

static int32_t DrawPrimitive(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices,
                             uint32_t count, uint32_t flags)
{
    // The platform signature takes a non-const vertex pointer, so const is cast away here.
    return device->DrawPrimitive((D3DPRIMITIVETYPE)primitive, fvf, (void *)vertices, count, flags);
}

static int32_t DrawIndexedPrimitive(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices,
                                    uint32_t vertexCount, const uint16_t *indices, uint32_t indexCount,
                                    uint32_t flags)
{
    return device->DrawIndexedPrimitive((D3DPRIMITIVETYPE)primitive, fvf, (void *)vertices, vertexCount,
                                        (WORD *)indices, indexCount, flags);
}

// The destination corner and source rectangle become the POINT and RECT the platform wants;
// capture passes the piece's texture place as both, e.g. (8, 0) and (8, 0, 72, 64), so the copy
// lands where it was read.
static int32_t Load(IDirect3DDevice7 *device, IDirectDrawSurface7 *destination, int x, int y,
                    IDirectDrawSurface7 *source, int left, int top, int right, int bottom, uint32_t flags)
{
    POINT point = {x, y};
    RECT rect = {left, top, right, bottom};
    return device->Load(destination, &point, source, &rect, flags);
}

// Entries are positional: their order must follow the fields of D3DCallTable one for one,
// twenty-one of each.
static const D3DCallTable ComCalls = {
    QueryDirect3D,   ReleaseDirect3D,  EnumDevices, EnumZBufferFormats, CreateDevice,    ReleaseDevice,
    EnumTextureFormats, SetRenderState, SetTextureStageState, SetTexture, SetRenderTarget, SetViewport,
    SetTransform,    SetLight,         LightEnable, SetMaterial,        BeginScene,      EndScene,
    DrawPrimitive,   DrawIndexedPrimitive, Load,
};

// The pointer itself is not const, so another table can replace this one.
const D3DCallTable *D3DCalls = &ComCalls;
