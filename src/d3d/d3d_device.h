// The device layer: slots of IDirect3DDevice7 with a cache of every state sent.
// Every operation takes the device index last and answers -1 while Direct3D is
// not started or the slot is free. A cached setter sends nothing when the value
// is already in force (unless the slot's force re-send flag is on); a change
// that affects how queued vertices look sends the batch first.
#pragma once
#include "d3d/d3d_state.h"

int G_D3D_SetDeviceFilter(int filter, int device);
int G_D3D_SetDeviceBlendMode(int blendMode, int alphaTest, int alphaChannel, int device);
int G_D3D_SetDeviceDiffuseUse(int flag, int device);
int G_D3D_SetDeviceVertexAlphaUse(int flag, int device);
int G_D3D_SetDeviceRenderTarget(IDirectDrawSurface7 *surface, int device);
int G_D3D_SetDeviceZEnable(int value, int device);
int G_D3D_SetDeviceZWrite(int value, int device);
int G_D3D_SetDeviceZFunc(int function, int device);
int G_D3D_SetDeviceCullMode(int flag, int device);
int G_D3D_SetDeviceShadeMode(int mode, int device);
int G_D3D_SetDeviceTextureAddress(int mode, int device);
int G_D3D_SetDevicePerspective(int flag, int device);
int G_D3D_SetDeviceLighting(int flag, int device);
int G_D3D_SetDeviceViewport(const D3DViewportRecord *viewport, int device);

// Sent at once, uncached; queued vertices are transformed already.
int G_D3D_SetDeviceWorldTransform(const float *matrix, int device, int index);
int G_D3D_SetDeviceViewTransform(const float *matrix, int device);
int G_D3D_SetDeviceProjectionTransform(const float *matrix, int device);
int G_D3D_SetDeviceLight(int index, const void *light, int device);
int G_D3D_EnableDeviceLight(int index, int flag, int device);
int G_D3D_SetDeviceMaterial(const void *material, int device);
int G_D3D_SetDeviceAmbient(uint32_t colour, int device);
int G_D3D_SetDeviceNormalizeNormals(int flag, int device);

int G_D3D_BeginDeviceScene(int device);
int G_D3D_EndDeviceScene(int device);
int G_D3D_EmptyDeviceSetter(int value, int device);

// The new slot's index, or -1.
int G_D3D_CreateDevice(IDirectDrawSurface7 *surface);
// The slot's device interface made on the surface with the chosen device's
// GUID, logged. 0, or -1 when Direct3D refuses it.
int CreateDeviceInterface(D3DDeviceRecord *d, IDirectDrawSurface7 *surface);
int G_D3D_ApplyDeviceDefaults(int device);
int G_D3D_ReapplyDeviceState(int device);
int G_D3D_CopyDeviceState(int device, int source);
int G_D3D_DeleteDevice(int device);
int G_D3D_DeleteAllDevices();

// The slot's values when a device is made or made again: the three vertex
// buffers preset (z 0, rhw 1, BlendVertex specular white).
void PrepareVertexBuffers(D3DDeviceRecord *d);
