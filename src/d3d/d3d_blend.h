// Blend-state compilation: what a draw needs, recorded through the cached
// setters (G_D3D_SetupDrawState), and the recorded blend inputs of a device
// compiled into alpha-test and alpha-blend states, the texture factor, up to
// four texture stages and the batch's vertex format (G_D3D_ApplyBlendState).
#pragma once
#include "d3d/d3d_state.h"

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
constexpr int TextureStageIndex(int group, int blendTexture, int diffuse, int vertexAlpha, int alphaKind)
{
    return group * 24 + blendTexture * 12 + diffuse * 6 + vertexAlpha * 3 + alphaKind;
}

// piece: the texture piece about to be drawn, or null for an untextured draw.
void G_D3D_SetupDrawState(const Surface3DData *piece, int flags);
// The same with the piece's texture and its format's alpha-test and alpha
// channel flags already looked up.
void SetupDrawStateFor(IDirectDrawSurface7 *texture, int formatAlphaTest, int formatAlphaChannel, int flags);
// 0 when it compiled or set something; -1 when Direct3D is not started, the
// slot is free, or nothing was dirty (and nothing forced).
int G_D3D_ApplyBlendState(int device);
