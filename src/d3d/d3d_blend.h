// Blend-state compilation: what a draw needs, recorded through the cached
// setters (G_D3D_SetupDrawState), and the recorded blend inputs of a device
// compiled into alpha-test and alpha-blend states, the texture factor, up to
// four texture stages and the batch's vertex format (G_D3D_ApplyBlendState).
#pragma once
#include "d3d/d3d_state.h"
#include "graphics/draw_state.h"

struct Surface3DData;

// The flags of one draw.
enum D3DDrawFlags {
    DrawFlagTransparent = 0x01,  // use the texture's alpha channel, alpha test or colour key
    DrawFlagWholePixels = 0x02,  // an alpha-test texture keeps its test under the bilinear filter
    DrawFlagZ = 0x04,            // apply the draw state's Z settings; else Z is off
    DrawFlagGouraud = 0x08,
    DrawFlagPerspective = 0x10,
    DrawFlagDiffuse = 0x20,
    DrawFlagVertexAlpha = 0x40,
};

// One row per blend mode 0 to 11.
struct BlendModeRow {
    int32_t DestBlend, SrcBlend;  // -1: left as it is
    int StageGroup;               // 0 plain, 1 towards white by the diffuse alpha, 2 inverted texture
};
const int BlendModeRows = 12;
extern const BlendModeRow BlendModeTable[BlendModeRows];

// Texture stages of one combination: how many it uses and all four stages.
struct TextureStageEntry {
    int StageCount;
    StageOps Stages[4];
};

// Indexed group·24 + blend texture·12 + diffuse·6 + vertex alpha·3 + alpha kind.
const int TextureStageEntries = 72;
extern const TextureStageEntry (&TextureStageTable)[TextureStageEntries];
// Untextured draws: one entry per stage group, and the one of blend mode 3.
extern const TextureStageEntry UntexturedStages[3];
extern const TextureStageEntry UntexturedSubtractStages;
// Multiply of a texture whose alpha takes part, by diffuse use: the texel's
// colour times its own alpha.
extern const TextureStageEntry MultiplyAlphaStages[2];
constexpr int TextureStageIndex(int group, int blendTexture, int diffuse, int vertexAlpha, int alphaKind)
{
    return group * 24 + blendTexture * 12 + diffuse * 6 + vertexAlpha * 3 + alphaKind;
}

// What one draw needs of the device.
struct DrawNeeds {
    IDirectDrawSurface7 *Texture;
    int AlphaChannel, AlphaTest, ColorKey;
    int Diffuse, VertexAlpha, ShadeMode, Perspective, Z;
};

inline DrawNeeds WorkOutNeeds(IDirectDrawSurface7 *texture, int formatAlphaTest, int formatAlphaChannel, int flags)
{
    DrawNeeds n = {texture, 0, 0, 0, 0, 0, ShadeFlat, 0, flags & DrawFlagZ};
    if (texture && (flags & DrawFlagTransparent)) {
        if (formatAlphaTest || formatAlphaChannel) {
            // Blending, or a test that the bilinear filter would blur, goes
            // through the alpha channel.
            if ((Draw.BlendMode != BlendNone && Draw.BlendMode != BlendKeepColor) ||
                (!(flags & DrawFlagWholePixels) && Draw.Filter == 1)) {
                n.AlphaChannel = 1;
                // Scaled by an alpha of 0, a multiplying texel would turn the
                // destination black: those texels are left out.
                n.AlphaTest = Draw.BlendMode == BlendMultiply;
            } else {
                n.AlphaTest = formatAlphaTest;
                n.AlphaChannel = formatAlphaChannel;
            }
        } else {
            n.ColorKey = 1;
        }
    } else if (texture && formatAlphaChannel && Draw.BlendMode == BlendMultiply) {
        // Drawn opaque, an alpha graph's alpha still scales the multiply.
        n.AlphaChannel = 1;
    }
    n.Diffuse = (flags & DrawFlagDiffuse) || (Draw.Bright & 0xFFFFFF) != 0xFFFFFF;
    n.VertexAlpha = (flags & DrawFlagVertexAlpha) || Draw.BlendMode != BlendNone || Draw.VertexAlpha;
    if (flags & DrawFlagGouraud) n.ShadeMode = ShadeGouraud;
    if (flags & DrawFlagPerspective) n.Perspective = 1;
    return n;
}

// Every setter of the set-up would find its value in force: a run of draws
// of one state costs these compares only.
inline bool NeedsInForce(const D3DDeviceRecord *d, const DrawNeeds &n)
{
    return !d->ForceResend && !d->BlendDirty && !d->TextureDirty && d->Perspective == n.Perspective &&
           d->DiffuseUsed == n.Diffuse && d->VertexAlphaUsed == n.VertexAlpha && d->Texture == n.Texture &&
           d->ShadeMode == n.ShadeMode && d->CullFlag == Draw.CullMode && d->BlendMode == Draw.BlendMode &&
           d->AlphaTest == n.AlphaTest && d->AlphaChannel == n.AlphaChannel && d->ColorKey == n.ColorKey &&
           (n.Z ? d->ZEnable == Draw.ZEnable && d->ZWrite == Draw.ZWrite && d->ZFunc == Draw.ZCompare
                : d->ZEnable == 0);
}

// piece: the texture piece about to be drawn, or null for an untextured draw.
void G_D3D_SetupDrawState(const Surface3DData *piece, int flags);
// The same with the piece's texture and its format's alpha-test and alpha
// channel flags already looked up.
void SetupDrawStateFor(IDirectDrawSurface7 *texture, int formatAlphaTest, int formatAlphaChannel, int flags);
// 0 when it compiled or set something; -1 when Direct3D is not started, the
// slot is free, or nothing was dirty (and nothing forced).
int G_D3D_ApplyBlendState(int device);
