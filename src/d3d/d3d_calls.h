// Every Direct3D call of the renderer goes through one table of functions. The
// target build installs the table over the real interfaces (d3d_calls_com.cpp);
// tests install a recording fake with its own devices, formats and failures.
// Results are HRESULTs: negative on failure.
#pragma once
#include "d3d/d3d_records.h"
#include "image/pixel_format.h"

// An enumeration callback answers EnumNext to go on or EnumCancel to stop.
typedef int (*D3DDeviceEnumCallback)(char *description, char *name, D3DDeviceDescRecord *desc, void *context);
typedef int (*D3DFormatEnumCallback)(DDPixelFormatRecord *format, void *context);

struct D3DCallTable {
    // IDirect3D7, obtained from the DirectDraw object.
    int32_t (*QueryDirect3D)(IDirectDraw7 *directDraw, IDirect3D7 **out);
    uint32_t (*ReleaseDirect3D)(IDirect3D7 *d3d);
    int32_t (*EnumDevices)(IDirect3D7 *d3d, D3DDeviceEnumCallback callback, void *context);
    int32_t (*EnumZBufferFormats)(IDirect3D7 *d3d, const D3DGuidRecord *device, D3DFormatEnumCallback callback,
                                  void *context);
    int32_t (*CreateDevice)(IDirect3D7 *d3d, const D3DGuidRecord *device, IDirectDrawSurface7 *surface,
                            IDirect3DDevice7 **out);

    // IDirect3DDevice7.
    uint32_t (*ReleaseDevice)(IDirect3DDevice7 *device);
    int32_t (*EnumTextureFormats)(IDirect3DDevice7 *device, D3DFormatEnumCallback callback, void *context);
    int32_t (*SetRenderState)(IDirect3DDevice7 *device, uint32_t state, uint32_t value);
    int32_t (*SetTextureStageState)(IDirect3DDevice7 *device, uint32_t stage, uint32_t type, uint32_t value);
    int32_t (*SetTexture)(IDirect3DDevice7 *device, uint32_t stage, IDirectDrawSurface7 *texture);
    int32_t (*SetRenderTarget)(IDirect3DDevice7 *device, IDirectDrawSurface7 *surface, uint32_t flags);
    int32_t (*SetViewport)(IDirect3DDevice7 *device, const D3DViewportRecord *viewport);
    int32_t (*SetTransform)(IDirect3DDevice7 *device, uint32_t state, const float *matrix);
    int32_t (*SetLight)(IDirect3DDevice7 *device, uint32_t index, const void *light);
    int32_t (*LightEnable)(IDirect3DDevice7 *device, uint32_t index, int flag);
    int32_t (*SetMaterial)(IDirect3DDevice7 *device, const void *material);
    int32_t (*BeginScene)(IDirect3DDevice7 *device);
    int32_t (*EndScene)(IDirect3DDevice7 *device);
    int32_t (*DrawPrimitive)(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices,
                             uint32_t count, uint32_t flags);
    int32_t (*DrawIndexedPrimitive)(IDirect3DDevice7 *device, uint32_t primitive, uint32_t fvf, const void *vertices,
                                    uint32_t vertexCount, const uint16_t *indices, uint32_t indexCount,
                                    uint32_t flags);
    // Copies the source's rectangle (left, top, right, bottom) to (x, y) of the
    // destination texture.
    int32_t (*Load)(IDirect3DDevice7 *device, IDirectDrawSurface7 *destination, int x, int y,
                    IDirectDrawSurface7 *source, int left, int top, int right, int bottom, uint32_t flags);
};

extern const D3DCallTable *D3DCalls;
