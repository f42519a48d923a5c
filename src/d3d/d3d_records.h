// The Direct3D 7 records that the renderer's computing part reads and writes,
// declared here with the platform's layout (checked in the target build by
// d3d_records_check.cpp), and the interfaces it only passes on by pointer.
#pragma once
#include <stdint.h>

struct IDirectDraw7;
struct IDirectDrawSurface7;
struct IDirect3D7;
struct IDirect3DDevice7;

// GUID.
struct D3DGuidRecord {
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t Data4[8];
};

// D3DPRIMCAPS.
struct D3DPrimCapsRecord {
    uint32_t Size, MiscCaps, RasterCaps, ZCmpCaps, SrcBlendCaps, DestBlendCaps, AlphaCmpCaps, ShadeCaps;
    uint32_t TextureCaps, TextureFilterCaps, TextureBlendCaps, TextureAddressCaps, StippleWidth, StippleHeight;
};

// D3DDEVICEDESC7: what a device can do, as its enumeration describes it.
struct D3DDeviceDescRecord {
    uint32_t DevCaps;
    D3DPrimCapsRecord LineCaps, TriCaps;
    uint32_t RenderBitDepth, ZBufferBitDepth;
    uint32_t MinTextureWidth, MinTextureHeight, MaxTextureWidth, MaxTextureHeight;
    uint32_t MaxTextureRepeat, MaxTextureAspectRatio, MaxAnisotropy;
    float GuardBandLeft, GuardBandTop, GuardBandRight, GuardBandBottom, ExtentsAdjust;
    uint32_t StencilCaps, FvfCaps, TextureOpCaps;
    uint16_t MaxTextureBlendStages, MaxSimultaneousTextures;
    uint32_t MaxActiveLights;
    float MaxVertexW;
    D3DGuidRecord DeviceGuid;
    uint16_t MaxUserClipPlanes, MaxVertexBlendMatrices;
    uint32_t VertexProcessingCaps;
    uint32_t Reserved[4];
};

// D3DVIEWPORT7.
struct D3DViewportRecord {
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};
