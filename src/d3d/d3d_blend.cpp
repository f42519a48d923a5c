/*
 * Turns what a draw needs into device state. SetupDrawStateFor works out the needs, and when any
 * of them is not in force it records them through the cached setters, which set BlendDirty or
 * TextureDirty. G_D3D_ApplyBlendState then compiles the recorded inputs into a CompiledBlend along
 * one of three paths: untextured, with a blend texture, or textured. It sets the batch's vertex
 * format and sends each render and stage state only when it differs from the device's cache, or
 * when ForceResend is set. Compilation must come before vertices are queued, because it resets the
 * batch to the new format's buffer.
 */
#include "d3d/d3d_blend.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_tiles.h"
#include "graphics/draw_state.h"
#include <assert.h>

void SetupDrawStateFor(IDirectDrawSurface7 *texture, int formatAlphaTest, int formatAlphaChannel, int flags)
{
    int device = D3D.CurrentDevice;
    D3DDeviceRecord *d = UsableDevice(device);
    DrawNeeds n = WorkOutNeeds(texture, formatAlphaTest, formatAlphaChannel, flags);
    // The needs are worked out before the slot is checked; a free slot or a state fully in force
    // returns here.
    if (!d || NeedsInForce(d, n)) return;

    G_D3D_SetDevicePerspective(n.Perspective, device);
    G_D3D_SetDeviceDiffuseUse(n.Diffuse, device);
    G_D3D_SetDeviceVertexAlphaUse(n.VertexAlpha, device);
    G_D3D_SetDeviceTexture(texture, device);
    G_D3D_SetDeviceShadeMode(n.ShadeMode, device);
    G_D3D_SetDeviceCullMode(Draw.CullMode, device);
    G_D3D_SetDeviceBlendMode(Draw.BlendMode, n.AlphaTest, n.AlphaChannel, device);
    // Compiled once, after every blend input has been recorded.
    if (d->BlendDirty || d->TextureDirty) G_D3D_ApplyBlendState(device);
    G_D3D_SetDeviceColorKey(n.ColorKey, device);
    if (n.Z) {
        G_D3D_SetDeviceZEnable(Draw.ZEnable, device);
        G_D3D_SetDeviceZWrite(Draw.ZWrite, device);
        G_D3D_SetDeviceZFunc(Draw.ZCompare, device);
    } else if (d->ZEnable != 0) {
        G_D3D_SetDeviceZEnable(0, device);
    }
}

void G_D3D_SetupDrawState(const Surface3DData *piece, int flags)
{
    PieceTexture t = {};
    // A piece whose texture lookup fails is set up as an untextured draw, like a null piece.
    if (piece && GetPieceTexture(piece, &t) != 0) t = {};
    SetupDrawStateFor(t.Surface, t.AlphaTest, t.AlphaChannel, flags);
}

// The states one compile asks for; -1 keeps a blend factor as it is.
struct CompiledBlend {
    uint32_t AlphaTestEnable, AlphaRef, AlphaFunc, AlphaBlendEnable, TextureFactor;
    int32_t SrcBlend, DestBlend;
    TextureStageEntry Entry;
    IDirectDrawSurface7 *Textures[4];
    int Format;
};

// 1 when there is an alpha channel (it wins over a test), 2 for an alpha test alone, 0 for
// neither. This is the alpha kind of TextureStageIndex.
static int AlphaKindOf(const D3DDeviceRecord *d)
{
    if (!d->AlphaChannel && !d->AlphaTest) return 0;
    return d->AlphaChannel ? 1 : 2;
}

// The soft border of a blend graph: the texture factor's alpha, added to or
// subtracted from the blend texture's, and how strongly stage 1 scales it.
static void CompileSoftBorder(CompiledBlend *c, int threshold, int range)
{
    // A wider range uses a weaker stage-1 scale. For range 200: threshold 0 gives e = 512 and adds
    // alpha 255, while threshold 128 gives e = 512 − 257 = 255 and subtracts alpha 255 − 254 = 1.
    int16_t scale;
    int steps, halfway, alpha;
    if (range <= 64) {
        scale = TopModulate4x, steps = 1280, halfway = 1024;
    } else if (range <= 128) {
        scale = TopModulate2x, steps = 768, halfway = 512;
    } else {
        scale = TopModulate, steps = 512, halfway = 256;
    }
    int e = steps - threshold * steps / 255;
    int16_t op;
    if (e < halfway) {
        alpha = 255 - e * 255 / halfway;
        op = TopSubtract;
    } else {
        alpha = range <= 64 ? (64 * e - 65536) / 256 : range <= 128 ? (128 * e - 65536) / 256 : (255 * e - 65280) / 256;
        op = TopAdd;
    }
    c->Entry.Stages[1].AlphaOp = scale;
    c->Entry.Stages[0].AlphaOp = op;
    // The alpha goes in the top byte and the colour stays white.
    c->TextureFactor = (uint32_t)alpha << 24 | 0xFFFFFF;
}

static void CompileUntextured(const D3DDeviceRecord *d, const BlendModeRow &row, bool blendOn, CompiledBlend *c)
{
    c->Format = VertexFormatColor;
    c->Entry = d->BlendMode == BlendSubtract ? UntexturedSubtractStages : UntexturedStages[row.StageGroup];
    c->AlphaTestEnable = 0;
    // The cached factor is reused, so SendCached sends nothing for it.
    c->TextureFactor = d->Cache.TextureFactor;
    c->AlphaBlendEnable = blendOn;
}

static void CompileWithBlendTexture(D3DDeviceRecord *d, bool blendOn, CompiledBlend *c)
{
    int kind = AlphaKindOf(d);
    c->Format = VertexFormatBlend;
    c->Entry = TextureStageTable[TextureStageIndex(0, 1, d->DiffuseUsed, d->VertexAlphaUsed, kind)];
    if (!blendOn) {
        // Without a blend mode the alpha factors are still used, since the soft border blends.
        c->DestBlend = BlendModeTable[BlendAlpha].DestBlend;
        c->SrcBlend = BlendModeTable[BlendAlpha].SrcBlend;
    }
    // A threshold of 255 lets nothing through, so the batch is discarded.
    d->NoDraw = d->BlendThreshold == 255;
    c->Textures[0] = d->BlendTexture;
    // With an alpha channel, stage 1 modulates by the specular alpha, so the draw texture moves to
    // stage 2.
    c->Textures[kind == 1 ? 2 : 1] = d->Texture;
    if (d->BlendBorderRange <= 1) {
        // A hard threshold: the sum of the two alphas is tested.
        c->AlphaTestEnable = 1;
        // A zero threshold becomes 1 when the texture has alpha, so texels of alpha 0 still fail.
        c->AlphaRef = d->BlendThreshold == 0 && kind != 0 ? 1 : (uint32_t)d->BlendThreshold;
        c->AlphaFunc = CmpGreaterEqual;
        c->AlphaBlendEnable = 0;
        // With a factor alpha of 0, only the blend texture's alpha meets the reference.
        c->TextureFactor = 0x00FFFFFF;
    } else {
        c->AlphaTestEnable = 0;
        c->AlphaBlendEnable = 1;
        CompileSoftBorder(c, d->BlendThreshold, d->BlendBorderRange);
    }
}

static void CompileTextured(D3DDeviceRecord *d, const BlendModeRow &row, bool blendOn, CompiledBlend *c)
{
    c->Format = VertexFormatScreen;
    int kind = AlphaKindOf(d);
    if (kind == 1 && d->BlendMode == BlendMultiply)
        c->Entry = MultiplyAlphaStages[d->DiffuseUsed];
    else
        c->Entry = TextureStageTable[TextureStageIndex(row.StageGroup, 0, d->DiffuseUsed, d->VertexAlphaUsed, kind)];
    c->Textures[0] = d->Texture;
    if (d->AlphaTest == 1) {
        // An alpha that is blended as well is tested only for 0.
        c->AlphaTestEnable = 1;
        // A plain alpha test uses reference 16 and rejects faint texels.
        c->AlphaRef = d->AlphaChannel == 1 ? 0 : 16;
        c->AlphaFunc = CmpGreater;
    } else {
        if (d->ZEnable != 0) {
            // Texels of alpha 0 write no depth.
            c->AlphaTestEnable = 1;
            c->AlphaRef = 0;
            c->AlphaFunc = CmpGreater;
        } else {
            c->AlphaTestEnable = 0;
        }
        // An alpha channel with no blend mode still blends with the alpha factors.
        if (d->AlphaChannel == 1 && !blendOn) {
            c->DestBlend = BlendModeTable[BlendAlpha].DestBlend;
            c->SrcBlend = BlendModeTable[BlendAlpha].SrcBlend;
        }
    }
    c->AlphaBlendEnable = d->AlphaChannel == 1 || blendOn;
}

// Sends one render state when forced or changed, and caches it.
static void SendCached(D3DDeviceRecord *d, uint32_t state, uint32_t value, uint32_t *cached)
{
    // The cache changes only when a value is sent.
    if (!d->ForceResend && value == *cached) return;
    D3DCalls->SetRenderState(d->Device, state, value);
    *cached = value;
}

static void SendBlendFactor(D3DDeviceRecord *d, uint32_t state, int32_t value, int32_t *cached)
{
    // −1 keeps the factor; a forced resend sends the cached value again, so it is restored.
    if (value == -1) {
        if (d->ForceResend) D3DCalls->SetRenderState(d->Device, state, (uint32_t)*cached);
        return;
    }
    if (!d->ForceResend && value == *cached) return;
    D3DCalls->SetRenderState(d->Device, state, (uint32_t)value);
    *cached = value;
}

static void SendStageOp(D3DDeviceRecord *d, int stage, uint32_t type, int16_t value, int16_t *cached)
{
    // −1 arguments are never sent, even when forced.
    if (value == -1 || (!d->ForceResend && value == *cached)) return;
    D3DCalls->SetTextureStageState(d->Device, stage, type, (uint32_t)(int32_t)value);
    *cached = value;
}

static void SendCompiled(D3DDeviceRecord *d, const CompiledBlend &c)
{
    RenderStateCache &cache = d->Cache;
    SendCached(d, RsAlphaFunc, c.AlphaFunc, &cache.AlphaFunc);
    SendCached(d, RsAlphaRef, c.AlphaRef, &cache.AlphaRef);
    SendCached(d, RsAlphaTestEnable, c.AlphaTestEnable, &cache.AlphaTestEnable);
    SendCached(d, RsAlphaBlendEnable, c.AlphaBlendEnable, &cache.AlphaBlendEnable);
    SendCached(d, RsTextureFactor, c.TextureFactor, &cache.TextureFactor);
    SendBlendFactor(d, RsSrcBlend, c.SrcBlend, &cache.SrcBlend);
    SendBlendFactor(d, RsDestBlend, c.DestBlend, &cache.DestBlend);

    // The stage after the last one used receives its disable; a walk stops
    // after the first disabled stage past stage 1.
    int visit = c.Entry.StageCount + 1 < 4 ? c.Entry.StageCount + 1 : 4;
    for (int i = 0; i < visit; i++) {
        if (i >= 2 && c.Entry.Stages[i - 1].AlphaOp == TopDisable) break;
        TextureStageRecord &cached = cache.Stages[i];
        // Textures are compared by pointer; a visited unused stage gets null.
        if (d->ForceResend || c.Textures[i] != cached.Texture) {
            D3DCalls->SetTexture(d->Device, i, c.Textures[i]);
            cached.Texture = c.Textures[i];
        }
        const StageOps &s = c.Entry.Stages[i];
        SendStageOp(d, i, TssAlphaOp, s.AlphaOp, &cached.Ops.AlphaOp);
        SendStageOp(d, i, TssAlphaArg1, s.AlphaArg1, &cached.Ops.AlphaArg1);
        SendStageOp(d, i, TssAlphaArg2, s.AlphaArg2, &cached.Ops.AlphaArg2);
        SendStageOp(d, i, TssColorOp, s.ColorOp, &cached.Ops.ColorOp);
        SendStageOp(d, i, TssColorArg1, s.ColorArg1, &cached.Ops.ColorArg1);
        SendStageOp(d, i, TssColorArg2, s.ColorArg2, &cached.Ops.ColorArg2);
    }
}

int G_D3D_ApplyBlendState(int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // −1 here means there was nothing to do, not a failure.
    if (!d->ForceResend && !d->BlendDirty && !d->TextureDirty) return -1;

    if (!d->ForceResend && !d->BlendDirty) {
        // Only the graph texture changed: it goes to its stage alone.
        int stage = !d->BlendTexture ? 0 : d->AlphaChannel == 1 ? 2 : 1;
        D3DCalls->SetTexture(d->Device, stage, d->Texture);
        d->Cache.Stages[stage].Texture = d->Texture;
        d->TextureDirty = 0;
        return 0;
    }

    // Cleared before compiling; CompileWithBlendTexture may still set NoDraw.
    d->BlendDirty = d->TextureDirty = 0;
    // A mode outside the table draws nothing rather than read past it.
    bool known = d->BlendMode >= 0 && d->BlendMode < BlendModeRows;
    const BlendModeRow &row = BlendModeTable[known ? d->BlendMode : 0];
    // Modes 0 and 6 have no blend factors of their own.
    bool blendOn = d->BlendMode != BlendNone && d->BlendMode != 6;
    CompiledBlend c = {};
    // Seeding from the cache means a path that leaves the alpha test alone sends nothing.
    c.AlphaTestEnable = d->Cache.AlphaTestEnable;
    c.AlphaRef = d->Cache.AlphaRef;
    c.AlphaFunc = d->Cache.AlphaFunc;
    c.TextureFactor = 0xFFFFFFFF;
    c.DestBlend = row.DestBlend;
    c.SrcBlend = row.SrcBlend;

    d->NoDraw = 0;
    if (!d->Texture)
        CompileUntextured(d, row, blendOn, &c);
    else if (d->BlendTexture)
        CompileWithBlendTexture(d, blendOn, &c);
    else
        CompileTextured(d, row, blendOn, &c);
    if (!known) d->NoDraw = 1;

    // Every change that dirties the blend sends the batch, so it is empty here.
    if (d->Batch.Count > 0) FlushDevice(d);
    // The format is set first, so ResetBatch points the write pointer into that format's buffer.
    d->Batch.Format = c.Format;
    ResetBatch(d);

    if (c.Entry.StageCount != d->Cache.StagesInUse) {
        // The filter reaches every stage now in use.
        d->Cache.StagesInUse = c.Entry.StageCount;
        int kept = d->ForceResend;
        d->ForceResend = 1;
        G_D3D_SetDeviceFilter(d->Filter, device);
        // ForceResend is restored so that only the filter was forced.
        d->ForceResend = kept;
    }
    SendCompiled(d, c);
    return 0;
}
