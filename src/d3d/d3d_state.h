// The Direct3D renderer's one state block: the IDirect3D7 interface, the chosen
// device, the texture formats and limits, the values the draws share, and four
// device slots, each with the states last sent to its device, the blend inputs
// that the blend compiler turns into states, its vertex batch and viewport.
#pragma once
#include "core/handle.h"
#include "d3d/d3d_records.h"
#include "d3d/d3d_vertex.h"
#include "image/pixel_format.h"
#include <stdint.h>

// The six operations of one texture stage, in send order of the table below;
// -1 leaves a state as it is.
struct StageOps {
    int16_t AlphaArg1, AlphaArg2, AlphaOp, ColorArg1, ColorArg2, ColorOp;
};

// A stage as last sent: its texture and its operations.
struct TextureStageRecord {
    IDirectDrawSurface7 *Texture;
    StageOps Ops;
};

// The states of the compiled blend, as last sent.
struct RenderStateCache {
    uint32_t AlphaTestEnable, AlphaRef, AlphaFunc, AlphaBlendEnable, TextureFactor;
    int32_t SrcBlend, DestBlend;
    int StagesInUse;
    TextureStageRecord Stages[4];
};

struct Surface3DData;

// The set-up the batch's last draw found in force: its key (a piece handle,
// or DrawRunBox for the filled box), its flags and the draw state's settings
// generation the set-up read them under (d3d_run.h).
struct DrawRun {
    int Key;
    int Flags;                   // D3DDrawFlags with DrawRunLive; 0 while there is no run
    uint32_t SettingsGeneration;
    const Surface3DData *Piece;  // the key's piece, looked up as the run began
    int TextureWidth, TextureHeight;  // its texture's size (the device's texture is the piece's)
};

// Vertices queued for one DrawPrimitive: the next free vertex of the current
// format's buffer, the count, the format and the primitive.
struct VertexBatch {
    uint8_t *WritePointer;
    int Count;
    int Format;      // VertexFormatIndex
    int Primitive;   // PrimitiveTriangleList, 0 on a new device
};

struct D3DDeviceRecord {
    int InUse;
    IDirect3DDevice7 *Device;            // null while released for a lost device
    IDirectDrawSurface7 *CreationSurface;
    IDirectDrawSurface7 *RenderTarget;   // null until one is set
    IDirectDrawSurface7 *Texture;        // the graph texture of the current draw
    IDirectDrawSurface7 *BlendTexture;

    // Blend inputs, compiled by G_D3D_ApplyBlendState while a dirty flag is set.
    int DiffuseUsed;
    int VertexAlphaUsed;
    int BlendMode;         // a BlendModeTable row, 0 to 11
    int BlendThreshold;    // 0 to 255, -1 after creation
    int BlendBorderRange;  // 0 to 255
    int AlphaChannel;      // the texture's alpha is blended
    int AlphaTest;         // the texture's alpha is tested
    int BlendDirty, TextureDirty;
    int NoDraw;            // a blend threshold of 255: flushes discard the batch
    int ForceResend;       // every setter sends, even a cached value

    RenderStateCache Cache;
    int InScene;
    int Filter;            // 0 point, 1 linear
    int ZEnable, ZWrite, ZFunc;
    int ShadeMode;
    int CullFlag;
    int TextureAddress;
    int Perspective, Lighting, ColorKey;

    VertexBatch Batch;
    DrawRun Run;
    D3DViewportRecord Viewport;
    void *Buffers[3];      // per vertex format, the start of its buffer
    ColorVertex ColorVertices[ColorVertexCapacity];
    ScreenVertex ScreenVertices[ScreenVertexCapacity];
    BlendVertex BlendVertices[BlendVertexCapacity];
};

// One texture format: as the device enumerated it, and as Morva reads pixels.
// Empty while Format.ColorBitDepth is 0.
struct TextureFormatEntry {
    DDPixelFormatRecord DDFormat;
    PixelFormat Format;
};

const int D3DDeviceSlots = 4;
const int TextureFormatCount = 9;
const int Surface3DDataTableSize = 65536;

struct D3DSystemState {
    IDirect3D7 *Direct3D;           // null while not started or released for a lost device
    int CurrentDevice;
    D3DDeviceDescRecord ChosenDevice;

    int MinTextureSize, MaxTextureSize;
    int PieceSizeOverride;          // 0: none; nothing in the library sets it
    HandleTable Pieces;             // the Surface3DData table
    HandleRecordHead *PieceRecords[Surface3DDataTableSize];

    float BlendTextureWidth, BlendTextureHeight;
    float BlendTextureInvWidth, BlendTextureInvHeight;
    float BlendTextureOffsetX, BlendTextureOffsetY;  // nothing writes them

    uint32_t DiffuseColor;          // 0xAARRGGBB of every draw's vertices
    // The last box's colour and diffuse colour, and the vertex colour made of
    // them: a run of boxes decodes its colour once.
    int BoxColourKnown;
    uint32_t BoxColour, BoxDiffuse, BoxVertexColour;

    TextureFormatEntry TextureFormats[TextureFormatCount];
    DDPixelFormatRecord ZBufferFormat;

    int EndSceneAfterDrawFlag;      // the front screen is the draw screen
    int NotRenderable;              // the draw screen cannot be a render target
    int CaptureMethod[2];
    int SinglePieceSetting;         // nothing sets it
    int QuadFlag;                   // nothing sets it
    int Started;

    // Last: start clears everything above.
    D3DDeviceRecord Devices[D3DDeviceSlots];
};

extern D3DSystemState D3D;

// The slot a device index names (its low 16 bits), when Direct3D is started,
// the slot is in use and its device exists; else null. (A slot whose device
// could not be made again after a loss has no interface to call: it answers
// as a free slot.)
inline D3DDeviceRecord *UsableDevice(int device)
{
    if (!D3D.Direct3D) return nullptr;
    int slot = device & 0xFFFF;
    if (slot >= D3DDeviceSlots) return nullptr;
    D3DDeviceRecord *d = &D3D.Devices[slot];
    return d->InUse && d->Device ? d : nullptr;
}
// The same, with or without its device: for what makes, releases and deletes it.
inline D3DDeviceRecord *SlotInUse(int device)
{
    int slot = device & 0xFFFF;
    if (!D3D.Direct3D || slot >= D3DDeviceSlots || !D3D.Devices[slot].InUse) return nullptr;
    return &D3D.Devices[slot];
}
inline D3DDeviceRecord *CurrentDeviceRecord() { return UsableDevice(D3D.CurrentDevice); }
// Clears everything but the device slots; the piece table starts empty.
void ClearD3DSystemState();
