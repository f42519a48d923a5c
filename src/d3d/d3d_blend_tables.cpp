// The constant tables of the blend compiler: blend factors per blend mode, and
// the texture stages of every combination of stage group, blend texture,
// diffuse use, vertex-alpha use and alpha kind, built at compile time from the
// rules below.
#include "d3d/d3d_blend.h"

const BlendModeRow BlendModeTable[BlendModeRows] = {
    {-1, -1, 0},                       // 0 none
    {BfInvSrcAlpha, BfSrcAlpha, 0},    // 1 alpha
    {BfOne, BfSrcAlpha, 0},            // 2 add
    {BfZero, BfInvDestColor, 0},       // 3 subtract: the pass that inverts the destination
    {BfSrcColor, BfZero, 0},           // 4 multiply
    {BfOne, BfSrcAlpha, 0},            // 5 the additive pass of subtract
    {-1, -1, 0},                       // 6
    {-1, -1, 0},                       // 7
    {BfOne, BfZero, 0},                // 8 keep the destination (depth only)
    {BfZero, BfInvDestColor, 0},       // 9
    {BfInvSrcAlpha, BfSrcAlpha, 2},    // 10 inverted texture colour
    {BfSrcColor, BfZero, 1},           // 11 towards white by the diffuse alpha
};

static constexpr StageOps Ops(int aop, int a1, int a2, int cop, int c1, int c2)
{
    return {(int16_t)a1, (int16_t)a2, (int16_t)aop, (int16_t)c1, (int16_t)c2, (int16_t)cop};
}

static constexpr StageOps Disabled = Ops(TopDisable, -1, -1, TopDisable, -1, -1);

// An entry using `count` stages; the stages not given stay disabled.
static constexpr TextureStageEntry Entry(int count, StageOps s0, StageOps s1 = Disabled, StageOps s2 = Disabled,
                                         StageOps s3 = Disabled)
{
    return {count, {s0, s1, s2, s3}};
}

// The alpha and colour halves of a stage, put together.
struct AlphaHalf {
    int Op, Arg1, Arg2;
};
struct ColorHalf {
    int Op, Arg1, Arg2;
};
static constexpr StageOps Stage(AlphaHalf a, ColorHalf c) { return Ops(a.Op, a.Arg1, a.Arg2, c.Op, c.Arg1, c.Arg2); }

// The texture's colour, modulated by the diffuse colour when it is used.
static constexpr ColorHalf TextureColor(int diffuse, int texture = TaTexture)
{
    return diffuse ? ColorHalf{TopModulate, texture, TaDiffuse} : ColorHalf{TopSelectArg1, texture, -1};
}
static constexpr ColorHalf PassColor = {TopSelectArg1, TaCurrent, -1};
static constexpr AlphaHalf ModulateAlpha(int arg) { return {TopModulate, arg, TaCurrent}; }

static constexpr TextureStageEntry WithoutBlendTexture(int group, int diffuse, int vertexAlpha, int alphaKind)
{
    AlphaHalf alpha = alphaKind == 0 ? AlphaHalf{TopSelectArg2, -1, TaDiffuse}
                      : vertexAlpha  ? AlphaHalf{TopModulate, TaTexture, TaDiffuse}
                                     : AlphaHalf{TopSelectArg1, TaTexture, -1};
    StageOps s0 = Stage(alpha, TextureColor(diffuse, group == 2 ? TaTexture | TaComplement : TaTexture));
    if (group == 1)
        return Entry(2, s0, Stage({TopSelectArg1, TaCurrent, -1}, {TopBlendCurrentAlpha, TaCurrent, TaTFactor}));
    return Entry(1, s0);
}

// Stage 0 holds the blend texture, whose alpha plus the texture factor's
// becomes the current alpha.
static constexpr TextureStageEntry WithBlendTexture(int diffuse, int vertexAlpha, int alphaKind)
{
    StageOps s0 = Stage({TopAdd, TaTexture, TaTFactor}, {TopSelectArg2, -1, TaDiffuse});
    StageOps texture = Stage(ModulateAlpha(TaTexture), TextureColor(diffuse));
    StageOps diffuseAlpha = Stage(ModulateAlpha(TaDiffuse), PassColor);
    switch (alphaKind) {
    case 0:
        return vertexAlpha ? Entry(2, s0, Stage(ModulateAlpha(TaDiffuse), TextureColor(diffuse)))
                           : Entry(2, s0, Stage({TopSelectArg1, TaCurrent, -1}, TextureColor(diffuse)));
    case 1: {
        StageOps specular = Stage(ModulateAlpha(TaSpecular), PassColor);
        return vertexAlpha ? Entry(4, s0, specular, texture, diffuseAlpha) : Entry(3, s0, specular, texture);
    }
    default:
        return vertexAlpha ? Entry(3, s0, texture, diffuseAlpha) : Entry(2, s0, texture);
    }
}

struct StageTableBuilder {
    TextureStageEntry Entries[TextureStageEntries];
    constexpr StageTableBuilder() : Entries()
    {
        for (int group = 0; group < 3; group++)
            for (int blend = 0; blend < 2; blend++)
                for (int diffuse = 0; diffuse < 2; diffuse++)
                    for (int vertexAlpha = 0; vertexAlpha < 2; vertexAlpha++)
                        for (int kind = 0; kind < 3; kind++) {
                            TextureStageEntry e = !blend     ? WithoutBlendTexture(group, diffuse, vertexAlpha, kind)
                                                  : group == 0 ? WithBlendTexture(diffuse, vertexAlpha, kind)
                                                               : Entry(1, Disabled);  // never read
                            Entries[TextureStageIndex(group, blend, diffuse, vertexAlpha, kind)] = e;
                        }
    }
};

static constexpr StageTableBuilder Built;
const TextureStageEntry (&TextureStageTable)[TextureStageEntries] = Built.Entries;

// Untextured draws: the diffuse colour as it is, towards white, or inverted;
// blend mode 3 takes the diffuse colour as its source factor's colour.
static constexpr AlphaHalf DiffuseAlpha = {TopSelectArg2, -1, TaDiffuse};
const TextureStageEntry UntexturedStages[3] = {
    Entry(1, Stage(DiffuseAlpha, {TopSelectArg2, -1, TaDiffuse})),
    Entry(1, Stage(DiffuseAlpha, {TopBlendDiffuseAlpha, TaDiffuse, TaTFactor})),
    Entry(1, Stage(DiffuseAlpha, {TopSelectArg1, TaDiffuse | TaComplement, -1})),
};
const TextureStageEntry UntexturedSubtractStages = Entry(1, Stage(DiffuseAlpha, {TopSelectArg1, TaDiffuse, -1}));

// Multiply's factors (the destination times the source colour) read no alpha:
// the texel's colour (with the bright) is scaled by its own alpha first, so
// that partial alpha darkens toward black. The diffuse alpha, the blend
// parameter, is left out: it is no factor of a multiply.
static constexpr StageOps ScaledByCurrentAlpha = Stage({TopSelectArg1, TaCurrent, -1},
                                                       {TopModulate, TaCurrent, TaCurrent | TaAlphaReplicate});
const TextureStageEntry MultiplyAlphaStages[2] = {
    Entry(2, Stage({TopSelectArg1, TaTexture, -1}, TextureColor(0)), ScaledByCurrentAlpha),
    Entry(2, Stage({TopSelectArg1, TaTexture, -1}, TextureColor(1)), ScaledByCurrentAlpha),
};
