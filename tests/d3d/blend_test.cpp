// The blend compiler over the fake: the texture-stage table against a
// transcription, the blend factors per mode, the blend-graph thresholds and
// soft borders, what a draw's needs turn into, and the order of what a
// compile sends.
#include "d3d/d3d_batch.h"
#include "d3d/d3d.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_device.h"
#include "d3d_fixture.h"

using Lines = std::vector<std::string>;

namespace {
// Short names for the transcription below.
const int _ = -1, T = TaTexture, Df = TaDiffuse, Cu = TaCurrent, Tf = TaTFactor, Sp = TaSpecular,
          Tc = TaTexture | TaComplement;
const int S1 = TopSelectArg1, S2 = TopSelectArg2, Mo = TopModulate, Ad = TopAdd, Off = TopDisable,
          Bca = TopBlendCurrentAlpha;

StageOps S(int aop, int a1, int a2, int cop, int c1, int c2)
{
    return {(int16_t)a1, (int16_t)a2, (int16_t)aop, (int16_t)c1, (int16_t)c2, (int16_t)cop};
}
const StageOps D = S(Off, _, _, Off, _, _);

struct Transcribed {
    int Group, Blend, Diffuse, VertexAlpha, Kind, Count;
    StageOps Stages[4];
};

// The reachable entries, written out from the rules of the stage table.
const Transcribed Reachable[48] = {
    // group 0, no blend texture
    {0, 0, 0, 0, 0, 1, {S(S2, _, Df, S1, T, _), D, D, D}},
    {0, 0, 0, 0, 1, 1, {S(S1, T, _, S1, T, _), D, D, D}},
    {0, 0, 0, 0, 2, 1, {S(S1, T, _, S1, T, _), D, D, D}},
    {0, 0, 0, 1, 0, 1, {S(S2, _, Df, S1, T, _), D, D, D}},
    {0, 0, 0, 1, 1, 1, {S(Mo, T, Df, S1, T, _), D, D, D}},
    {0, 0, 0, 1, 2, 1, {S(Mo, T, Df, S1, T, _), D, D, D}},
    {0, 0, 1, 0, 0, 1, {S(S2, _, Df, Mo, T, Df), D, D, D}},
    {0, 0, 1, 0, 1, 1, {S(S1, T, _, Mo, T, Df), D, D, D}},
    {0, 0, 1, 0, 2, 1, {S(S1, T, _, Mo, T, Df), D, D, D}},
    {0, 0, 1, 1, 0, 1, {S(S2, _, Df, Mo, T, Df), D, D, D}},
    {0, 0, 1, 1, 1, 1, {S(Mo, T, Df, Mo, T, Df), D, D, D}},
    {0, 0, 1, 1, 2, 1, {S(Mo, T, Df, Mo, T, Df), D, D, D}},
    // group 0 with a blend texture in stage 0
    {0, 1, 0, 0, 0, 2, {S(Ad, T, Tf, S2, _, Df), S(S1, Cu, _, S1, T, _), D, D}},
    {0, 1, 0, 0, 1, 3, {S(Ad, T, Tf, S2, _, Df), S(Mo, Sp, Cu, S1, Cu, _), S(Mo, T, Cu, S1, T, _), D}},
    {0, 1, 0, 0, 2, 2, {S(Ad, T, Tf, S2, _, Df), S(Mo, T, Cu, S1, T, _), D, D}},
    {0, 1, 0, 1, 0, 2, {S(Ad, T, Tf, S2, _, Df), S(Mo, Df, Cu, S1, T, _), D, D}},
    {0, 1, 0, 1, 1, 4,
     {S(Ad, T, Tf, S2, _, Df), S(Mo, Sp, Cu, S1, Cu, _), S(Mo, T, Cu, S1, T, _), S(Mo, Df, Cu, S1, Cu, _)}},
    {0, 1, 0, 1, 2, 3, {S(Ad, T, Tf, S2, _, Df), S(Mo, T, Cu, S1, T, _), S(Mo, Df, Cu, S1, Cu, _), D}},
    {0, 1, 1, 0, 0, 2, {S(Ad, T, Tf, S2, _, Df), S(S1, Cu, _, Mo, T, Df), D, D}},
    {0, 1, 1, 0, 1, 3, {S(Ad, T, Tf, S2, _, Df), S(Mo, Sp, Cu, S1, Cu, _), S(Mo, T, Cu, Mo, T, Df), D}},
    {0, 1, 1, 0, 2, 2, {S(Ad, T, Tf, S2, _, Df), S(Mo, T, Cu, Mo, T, Df), D, D}},
    {0, 1, 1, 1, 0, 2, {S(Ad, T, Tf, S2, _, Df), S(Mo, Df, Cu, Mo, T, Df), D, D}},
    {0, 1, 1, 1, 1, 4,
     {S(Ad, T, Tf, S2, _, Df), S(Mo, Sp, Cu, S1, Cu, _), S(Mo, T, Cu, Mo, T, Df), S(Mo, Df, Cu, S1, Cu, _)}},
    {0, 1, 1, 1, 2, 3, {S(Ad, T, Tf, S2, _, Df), S(Mo, T, Cu, Mo, T, Df), S(Mo, Df, Cu, S1, Cu, _), D}},
    // group 1: towards white by the current alpha in stage 1
    {1, 0, 0, 0, 0, 2, {S(S2, _, Df, S1, T, _), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 0, 0, 1, 2, {S(S1, T, _, S1, T, _), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 0, 0, 2, 2, {S(S1, T, _, S1, T, _), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 0, 1, 0, 2, {S(S2, _, Df, S1, T, _), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 0, 1, 1, 2, {S(Mo, T, Df, S1, T, _), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 0, 1, 2, 2, {S(Mo, T, Df, S1, T, _), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 1, 0, 0, 2, {S(S2, _, Df, Mo, T, Df), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 1, 0, 1, 2, {S(S1, T, _, Mo, T, Df), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 1, 0, 2, 2, {S(S1, T, _, Mo, T, Df), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 1, 1, 0, 2, {S(S2, _, Df, Mo, T, Df), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 1, 1, 1, 2, {S(Mo, T, Df, Mo, T, Df), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    {1, 0, 1, 1, 2, 2, {S(Mo, T, Df, Mo, T, Df), S(S1, Cu, _, Bca, Cu, Tf), D, D}},
    // group 2: the texture colour inverted
    {2, 0, 0, 0, 0, 1, {S(S2, _, Df, S1, Tc, _), D, D, D}},
    {2, 0, 0, 0, 1, 1, {S(S1, T, _, S1, Tc, _), D, D, D}},
    {2, 0, 0, 0, 2, 1, {S(S1, T, _, S1, Tc, _), D, D, D}},
    {2, 0, 0, 1, 0, 1, {S(S2, _, Df, S1, Tc, _), D, D, D}},
    {2, 0, 0, 1, 1, 1, {S(Mo, T, Df, S1, Tc, _), D, D, D}},
    {2, 0, 0, 1, 2, 1, {S(Mo, T, Df, S1, Tc, _), D, D, D}},
    {2, 0, 1, 0, 0, 1, {S(S2, _, Df, Mo, Tc, Df), D, D, D}},
    {2, 0, 1, 0, 1, 1, {S(S1, T, _, Mo, Tc, Df), D, D, D}},
    {2, 0, 1, 0, 2, 1, {S(S1, T, _, Mo, Tc, Df), D, D, D}},
    {2, 0, 1, 1, 0, 1, {S(S2, _, Df, Mo, Tc, Df), D, D, D}},
    {2, 0, 1, 1, 1, 1, {S(Mo, T, Df, Mo, Tc, Df), D, D, D}},
    {2, 0, 1, 1, 2, 1, {S(Mo, T, Df, Mo, Tc, Df), D, D, D}},
};

bool SameOps(const StageOps &a, const StageOps &b)
{
    return a.AlphaArg1 == b.AlphaArg1 && a.AlphaArg2 == b.AlphaArg2 && a.AlphaOp == b.AlphaOp &&
           a.ColorArg1 == b.ColorArg1 && a.ColorArg2 == b.ColorArg2 && a.ColorOp == b.ColorOp;
}
} // namespace

TEST(TextureStageTable, ReachableEntriesMatchTheirTranscription)
{
    for (const Transcribed &t : Reachable) {
        int index = TextureStageIndex(t.Group, t.Blend, t.Diffuse, t.VertexAlpha, t.Kind);
        SCOPED_TRACE(index);
        const TextureStageEntry &e = TextureStageTable[index];
        EXPECT_EQ(t.Count, e.StageCount);
        for (int i = 0; i < 4; i++) EXPECT_TRUE(SameOps(t.Stages[i], e.Stages[i])) << "stage " << i;
    }
    // Groups 1 and 2 with a blend texture are never read: one stage, all disabled.
    for (int group = 1; group < 3; group++)
        for (int i = 0; i < 12; i++) {
            const TextureStageEntry &e = TextureStageTable[group * 24 + 12 + i];
            EXPECT_EQ(1, e.StageCount);
            for (const StageOps &s : e.Stages) EXPECT_TRUE(SameOps(D, s));
        }
}

// Compiles the blend inputs given and returns what went to the fake.
static Lines Compile(int device)
{
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_ApplyBlendState(device));
    return Fake.Calls;
}

static bool Sent(const Lines &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(D3DTest, BlendFactorsOfUntexturedDraws)
{
    struct Case {
        int Mode;
        int Src, Dest, BlendOn;
    } cases[] = {
        {1, BfSrcAlpha, BfInvSrcAlpha, 1}, {2, BfSrcAlpha, BfOne, 1},     {3, BfInvDestColor, BfZero, 1},
        {4, BfZero, BfSrcColor, 1},        {5, BfSrcAlpha, BfOne, 1},     {8, BfZero, BfOne, 1},
        {9, BfInvDestColor, BfZero, 1},    {10, BfSrcAlpha, BfInvSrcAlpha, 1}, {11, BfZero, BfSrcColor, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mode);
        StartFakeDevice();
        G_D3D_SetDeviceBlendMode(c.Mode, 0, 0, Current());
        Lines sent = Compile(Current());
        EXPECT_TRUE(Sent(sent, "RS SRCBLEND " + std::to_string(c.Src)));
        EXPECT_TRUE(Sent(sent, "RS DESTBLEND " + std::to_string(c.Dest)));
        EXPECT_TRUE(Sent(sent, "RS ALPHABLENDENABLE 1"));
        EXPECT_EQ(VertexFormatColor, Device().Batch.Format);
    }
    // Modes 6 and 7 keep the factors; 6 blends like mode 0 (nothing), 7 blends.
    for (int mode : {6, 7}) {
        StartFakeDevice();
        G_D3D_SetDeviceBlendMode(1, 0, 0, Current());
        Compile(Current());
        G_D3D_SetDeviceBlendMode(mode, 0, 0, Current());
        Lines sent = Compile(Current());
        EXPECT_EQ(0, Fake.Counts("RS SRCBLEND"));
        EXPECT_EQ(0, Fake.Counts("RS DESTBLEND"));
        EXPECT_EQ(mode == 6, Sent(sent, "RS ALPHABLENDENABLE 0"));
        EXPECT_EQ(BfSrcAlpha, Device().Cache.SrcBlend);
    }
    // Mode 3 untextured takes the diffuse colour: the inverting box.
    StartFakeDevice();
    G_D3D_SetDeviceBlendMode(3, 0, 0, Current());
    Lines sent = Compile(Current());
    EXPECT_TRUE(Sent(sent, "TSS 0 COLOROP " + std::to_string(S1)));
    EXPECT_TRUE(Sent(sent, "TSS 0 COLORARG1 " + std::to_string(Df)));
    // A mode outside the table draws nothing.
    G_D3D_SetDeviceBlendMode(40, 0, 0, Current());
    Compile(Current());
    EXPECT_EQ(1, Device().NoDraw);
}

// The soft border of a blend graph, by the rules: e from the threshold, then
// the texture factor's alpha subtracted below the halfway mark or added above.
struct SoftBorder {
    int Scale, Op, Alpha;
};
static SoftBorder ReferenceSoftBorder(int t, int range)
{
    if (range <= 64) {
        int e = 1280 - t * 1280 / 255;
        return e < 1024 ? SoftBorder{TopModulate4x, TopSubtract, 255 - e * 255 / 1024}
                        : SoftBorder{TopModulate4x, TopAdd, (64 * e - 65536) / 256};
    }
    if (range <= 128) {
        int e = 768 - t * 768 / 255;
        return e < 512 ? SoftBorder{TopModulate2x, TopSubtract, 255 - e * 255 / 512}
                       : SoftBorder{TopModulate2x, TopAdd, (128 * e - 65536) / 256};
    }
    int e = 512 - t * 512 / 255;
    return e < 256 ? SoftBorder{TopModulate, TopSubtract, 255 - e * 255 / 256}
                   : SoftBorder{TopModulate, TopAdd, (255 * e - 65280) / 256};
}

static void UseBlendGraph(D3DDeviceRecord &d, int threshold, int range)
{
    G_D3D_SetDeviceTexture(FakeSurface("graph"), D3D.CurrentDevice);
    d.BlendTexture = FakeSurface("blend");
    d.BlendThreshold = threshold;
    d.BlendBorderRange = range;
    d.BlendDirty = 1;
}

TEST_F(D3DTest, SoftBorderFactorsOverThresholdsAndRanges)
{
    // Pinned points of the three scales.
    EXPECT_EQ(64, ReferenceSoftBorder(0, 64).Alpha);
    EXPECT_EQ(97, ReferenceSoftBorder(128, 64).Alpha);
    EXPECT_EQ(255, ReferenceSoftBorder(255, 64).Alpha);
    EXPECT_EQ(128, ReferenceSoftBorder(0, 100).Alpha);
    EXPECT_EQ(255, ReferenceSoftBorder(0, 200).Alpha);
    EXPECT_EQ(145, ReferenceSoftBorder(200, 200).Alpha);
    for (int range : {2, 63, 64, 65, 128, 129, 255})
        for (int t : {0, 1, 51, 102, 127, 128, 200, 204, 254}) {
            SCOPED_TRACE(testing::Message() << "range " << range << " threshold " << t);
            UseBlendGraph(Device(), t, range);
            Compile(Current());
            SoftBorder want = ReferenceSoftBorder(t, range);
            EXPECT_EQ(((uint32_t)want.Alpha << 24 | 0xFFFFFF), Device().Cache.TextureFactor);
            EXPECT_EQ(want.Op, Device().Cache.Stages[0].Ops.AlphaOp);
            EXPECT_EQ(want.Scale, Device().Cache.Stages[1].Ops.AlphaOp);
            EXPECT_EQ(0u, Device().Cache.AlphaTestEnable);
            EXPECT_EQ(1u, Device().Cache.AlphaBlendEnable);
            EXPECT_EQ(0, Device().NoDraw);
        }
}

TEST_F(D3DTest, HardThresholdsOfABlendGraph)
{
    // A range of 1 or less tests the summed alpha against the threshold.
    UseBlendGraph(Device(), 100, 1);
    Lines sent = Compile(Current());
    EXPECT_TRUE(Sent(sent, "RS ALPHATESTENABLE 1"));
    EXPECT_TRUE(Sent(sent, "RS ALPHAREF 100"));
    EXPECT_TRUE(Sent(sent, "RS ALPHAFUNC 7"));
    EXPECT_TRUE(Sent(sent, "RS TEXTUREFACTOR 0x00FFFFFF"));
    EXPECT_EQ(0u, Device().Cache.AlphaBlendEnable);
    EXPECT_EQ(VertexFormatBlend, Device().Batch.Format);
    // Not blending itself, the draw takes the factors of mode 1.
    EXPECT_EQ(BfSrcAlpha, Device().Cache.SrcBlend);

    // Threshold 0: reference 1 when the texture's alpha counts, else 0.
    UseBlendGraph(Device(), 0, 0);
    Compile(Current());
    EXPECT_EQ(0u, Device().Cache.AlphaRef);
    G_D3D_SetDeviceBlendMode(0, 0, 1, Current());
    UseBlendGraph(Device(), 0, 0);
    Compile(Current());
    EXPECT_EQ(1u, Device().Cache.AlphaRef);
    // With the alpha channel, stage 1 has no texture and the graph goes to stage 2.
    EXPECT_EQ(nullptr, Device().Cache.Stages[1].Texture);
    EXPECT_EQ(FakeSurface("graph"), Device().Cache.Stages[2].Texture);
    EXPECT_EQ(FakeSurface("blend"), Device().Cache.Stages[0].Texture);

    // Threshold 255 draws nothing: queued vertices are discarded at the flush.
    UseBlendGraph(Device(), 255, 0);
    Compile(Current());
    EXPECT_EQ(1, Device().NoDraw);
    Device().Batch.Count = 6;
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_FlushDeviceBatch(Current()));
    EXPECT_EQ(0, Fake.Counts("DRAW"));
    EXPECT_EQ(0, Device().Batch.Count);
}

TEST_F(D3DTest, WhatADrawNeedsBecomesItsBlend)
{
    D3D.EndSceneAfterDrawFlag = 0;
    // An alpha-test texture under the bilinear filter, without whole-pixel
    // placement, is blended through its alpha channel instead.
    Draw.Filter = 1;
    SetupDrawStateFor(FakeSurface("tex"), 1, 0, DrawFlagTransparent);
    EXPECT_EQ(1, Device().AlphaChannel);
    EXPECT_EQ(0, Device().AlphaTest);
    // With whole-pixel placement it keeps its test, with reference 16.
    SetupDrawStateFor(FakeSurface("tex"), 1, 0, DrawFlagTransparent | DrawFlagWholePixels);
    EXPECT_EQ(1, Device().AlphaTest);
    EXPECT_EQ(0, Device().AlphaChannel);
    EXPECT_EQ(16u, Device().Cache.AlphaRef);
    EXPECT_EQ((uint32_t)CmpGreater, Device().Cache.AlphaFunc);
    EXPECT_EQ(1u, Device().Cache.AlphaTestEnable);
    // Blending turns a test into the alpha channel too.
    Draw.Filter = 0;
    Draw.BlendMode = BlendAdd;
    SetupDrawStateFor(FakeSurface("tex"), 1, 0, DrawFlagTransparent | DrawFlagWholePixels);
    EXPECT_EQ(1, Device().AlphaChannel);

    // A texture without alpha, drawn transparent, is colour-keyed.
    Draw.BlendMode = BlendNone;
    Fake.Clear();
    SetupDrawStateFor(FakeSurface("tex"), 0, 0, DrawFlagTransparent);
    EXPECT_EQ(1, Device().ColorKey);
    EXPECT_EQ(1, Fake.Counts("RS COLORKEYENABLE 1"));
    EXPECT_EQ(0, Device().AlphaChannel);

    // With Z on and no alpha test, texels of alpha 0 write no depth.
    Draw.ZEnable = 1;
    SetupDrawStateFor(FakeSurface("tex"), 0, 1, DrawFlagTransparent | DrawFlagZ);
    EXPECT_EQ(1, Device().ZEnable);
    G_D3D_SetDeviceBlendMode(0, 0, 1, Current());
    Device().BlendDirty = 1;
    Compile(Current());
    EXPECT_EQ(1u, Device().Cache.AlphaTestEnable);
    EXPECT_EQ(0u, Device().Cache.AlphaRef);
    EXPECT_EQ((uint32_t)CmpGreater, Device().Cache.AlphaFunc);
    // Without the Z flag, Z goes off.
    SetupDrawStateFor(FakeSurface("tex"), 0, 1, DrawFlagTransparent);
    EXPECT_EQ(0, Device().ZEnable);

    // A bright that is not white needs the diffuse colour; any blend mode
    // needs the vertex alpha.
    Draw.Bright = 0x808080;
    Draw.BlendMode = BlendAlpha;
    SetupDrawStateFor(FakeSurface("tex"), 0, 0, 0);
    EXPECT_EQ(1, Device().DiffuseUsed);
    EXPECT_EQ(1, Device().VertexAlphaUsed);
    EXPECT_EQ(VertexFormatScreen, Device().Batch.Format);
    SetupDrawStateFor(FakeSurface("tex"), 0, 0, DrawFlagGouraud | DrawFlagPerspective);
    EXPECT_EQ((int)ShadeGouraud, Device().ShadeMode);
    EXPECT_EQ(1, Device().Perspective);
}

// The cached stage holds what was sent; arguments of -1 are never sent.
static bool SentOps(const StageOps &want, const StageOps &cached)
{
    const int16_t StageOps::*fields[] = {&StageOps::AlphaOp,  &StageOps::AlphaArg1, &StageOps::AlphaArg2,
                                         &StageOps::ColorOp,  &StageOps::ColorArg1, &StageOps::ColorArg2};
    for (auto f : fields)
        if (want.*f != -1 && want.*f != cached.*f) return false;
    return true;
}

// Multiply draws the destination times the source colour, factors with no
// alpha in them. A texture whose alpha takes part (a keyed graph, its key at
// alpha 0, or an alpha graph, drawn transparent; an alpha graph drawn opaque)
// has its colour scaled by its own alpha first, toward black as in software;
// drawn transparent, texels of alpha 0 are left out by the alpha test. The
// parameter (the diffuse alpha) is no factor of a multiply, there or here.
TEST_F(D3DTest, MultiplyScalesTexelsByTheirOwnAlpha)
{
    struct Case {
        const char *Name;
        int AlphaTest, AlphaChannel, Flags;
        uint32_t Bright;
        bool Scaled, Tested;
    } cases[] = {
        {"keyed graph", 1, 0, DrawFlagTransparent, 0xFFFFFF, true, true},
        {"keyed graph on whole pixels", 1, 0, DrawFlagTransparent | DrawFlagWholePixels, 0xFFFFFF, true, true},
        {"alpha graph", 0, 1, DrawFlagTransparent, 0xFFFFFF, true, true},
        {"alpha graph under a bright", 0, 1, DrawFlagTransparent, 0x808080, true, true},
        {"alpha graph drawn opaque", 0, 1, 0, 0xFFFFFF, true, false},
        {"alpha graph drawn opaque under a bright", 0, 1, 0, 0x808080, true, false},
        {"keyed graph drawn opaque", 1, 0, 0, 0xFFFFFF, false, false},
        {"graph keyed by colour", 0, 0, DrawFlagTransparent, 0xFFFFFF, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StartFakeDevice();
        G_D3D_SetDeviceZEnable(0, Current());  // as a draw before this one leaves it
        Draw.BlendMode = BlendMultiply;
        Draw.BlendParam = 128;
        Draw.Bright = c.Bright;
        SetupDrawStateFor(FakeSurface("tex"), c.AlphaTest, c.AlphaChannel, c.Flags);
        const RenderStateCache &cache = Device().Cache;
        EXPECT_EQ(BfZero, cache.SrcBlend);
        EXPECT_EQ(BfSrcColor, cache.DestBlend);
        EXPECT_EQ(1u, cache.AlphaBlendEnable);
        EXPECT_EQ(0xFFFFFFFFu, cache.TextureFactor);
        EXPECT_EQ(c.Tested ? 1u : 0u, cache.AlphaTestEnable);
        if (c.Tested) {
            EXPECT_EQ(0u, cache.AlphaRef);
            EXPECT_EQ((uint32_t)CmpGreater, cache.AlphaFunc);
        }
        int diffuse = c.Bright != 0xFFFFFF;
        const StageOps &s0 = cache.Stages[0].Ops, &s1 = cache.Stages[1].Ops;
        EXPECT_EQ(diffuse ? Mo : S1, s0.ColorOp);
        if (c.Scaled) {
            EXPECT_EQ(2, cache.StagesInUse);
            // The texture's alpha alone, then the colour times it.
            EXPECT_TRUE(SentOps(S(S1, T, _, diffuse ? Mo : S1, T, diffuse ? Df : _), s0));
            EXPECT_TRUE(SentOps(S(S1, Cu, _, Mo, Cu, Cu | TaAlphaReplicate), s1));
        } else {
            EXPECT_EQ(1, cache.StagesInUse);
            EXPECT_EQ(Off, s1.ColorOp);
        }
    }
    // Mode 11 keeps its own stages, the parameter (diffuse alpha) among its factors.
    StartFakeDevice();
    Draw.BlendMode = 11;
    Draw.Bright = 0xFFFFFF;
    SetupDrawStateFor(FakeSurface("tex"), 0, 1, DrawFlagTransparent);
    EXPECT_TRUE(SentOps(S(Mo, T, Df, S1, T, _), Device().Cache.Stages[0].Ops));
    EXPECT_TRUE(SentOps(S(S1, Cu, _, Bca, Cu, Tf), Device().Cache.Stages[1].Ops));
}

TEST_F(D3DTest, ATextureChangeAloneSendsOneSetTexture)
{
    SetupDrawStateFor(FakeSurface("a"), 0, 0, 0);
    Fake.Clear();
    SetupDrawStateFor(FakeSurface("b"), 0, 0, 0);
    EXPECT_EQ((Lines{"TEX 0 b"}), Fake.Calls);
    // Through a blend graph the graph texture's stage is 1, or 2 with the alpha channel.
    UseBlendGraph(Device(), 10, 0);
    Compile(Current());
    G_D3D_SetDeviceTexture(FakeSurface("c"), Current());
    EXPECT_EQ((Lines{"TEX 1 c"}), Compile(Current()));
}

TEST_F(D3DTest, AChangeOfStageCountSendsTheFilterToEveryStageInUse)
{
    G_D3D_SetDeviceFilter(1, Current());
    G_D3D_SetDeviceTexture(FakeSurface("tex"), Current());
    G_D3D_SetDeviceBlendMode(11, 0, 0, Current());  // group 1: two stages
    Lines sent = Compile(Current());
    Lines filters(sent.begin(), sent.begin() + 4);
    EXPECT_EQ((Lines{"TSS 0 MAGFILTER 2", "TSS 0 MINFILTER 2", "TSS 1 MAGFILTER 2", "TSS 1 MINFILTER 2"}), filters);
    EXPECT_EQ(2, Device().Cache.StagesInUse);
}

TEST_F(D3DTest, CompileSendOrder)
{
    // A blend graph over a texture with its alpha channel and vertex alpha:
    // four stages, the render states first, then each stage's texture and
    // operations, skipping the -1 arguments.
    G_D3D_SetDeviceVertexAlphaUse(1, Current());
    G_D3D_SetDeviceBlendMode(1, 0, 1, Current());
    UseBlendGraph(Device(), 128, 255);
    Lines sent = Compile(Current());
    char factor[64];
    snprintf(factor, sizeof factor, "RS TEXTUREFACTOR 0x%08X", ReferenceSoftBorder(128, 255).Alpha << 24 | 0xFFFFFF);
    Lines expected = {
        "TSS 0 MAGFILTER 1", "TSS 0 MINFILTER 1", "TSS 1 MAGFILTER 1", "TSS 1 MINFILTER 1",
        "TSS 2 MAGFILTER 1", "TSS 2 MINFILTER 1", "TSS 3 MAGFILTER 1", "TSS 3 MINFILTER 1",
        "RS ALPHABLENDENABLE 1", factor, "RS SRCBLEND 5", "RS DESTBLEND 6",
        // what the cache holds already is not sent: stage 0's colour, the
        // texture arguments the initial stage records name, stage 1's and 3's no texture
        "TEX 0 blend", "TSS 0 ALPHAOP 10", "TSS 0 ALPHAARG2 3",
        "TSS 1 ALPHAOP 4", "TSS 1 ALPHAARG1 4", "TSS 1 ALPHAARG2 1", "TSS 1 COLOROP 2", "TSS 1 COLORARG1 1",
        "TEX 2 graph", "TSS 2 ALPHAOP 4", "TSS 2 ALPHAARG2 1", "TSS 2 COLOROP 2",
        "TSS 3 ALPHAOP 4", "TSS 3 ALPHAARG1 0", "TSS 3 ALPHAARG2 1", "TSS 3 COLOROP 2", "TSS 3 COLORARG1 1",
    };
    EXPECT_EQ(expected, sent);

    // Forced, every state goes, cached blend factors included; a walk stops
    // after the first disabled stage past stage 1.
    G_D3D_SetDeviceTexture(nullptr, Current());
    G_D3D_SetDeviceBlendMode(0, 0, 0, Current());
    Device().BlendTexture = nullptr;
    Compile(Current());
    Device().ForceResend = 1;
    sent = Compile(Current());
    Device().ForceResend = 0;
    Lines head(sent.begin(), sent.begin() + 7);
    EXPECT_EQ((Lines{"RS ALPHAFUNC 0", "RS ALPHAREF 0", "RS ALPHATESTENABLE 0", "RS ALPHABLENDENABLE 0", factor,
                     "RS SRCBLEND 5", "RS DESTBLEND 6"}),
              head)
        << "blend 0 keeps the factors cached";
    EXPECT_EQ("TSS 1 COLOROP 1", sent.back());
}

TEST_F(D3DTest, NothingToCompile)
{
    EXPECT_EQ(-1, G_D3D_ApplyBlendState(Current()));
    EXPECT_EQ(-1, G_D3D_ApplyBlendState(2));
}
