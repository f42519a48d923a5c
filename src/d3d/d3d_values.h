// The Direct3D 7 and DirectDraw values that the renderer sends and reads, under
// Morva's own names, so that its computing part needs no Windows header; the
// target build holds each equal to the platform's (d3d_records_check.cpp).
#pragma once
#include <stdint.h>

// Render states.
enum : uint32_t {
    RsTexturePerspective = 4,
    RsZEnable = 7,
    RsShadeMode = 9,
    RsZWriteEnable = 14,
    RsAlphaTestEnable = 15,
    RsSrcBlend = 19,
    RsDestBlend = 20,
    RsCullMode = 22,
    RsZFunc = 23,
    RsAlphaRef = 24,
    RsAlphaFunc = 25,
    RsDitherEnable = 26,
    RsAlphaBlendEnable = 27,
    RsColorKeyEnable = 41,
    RsTextureFactor = 60,
    RsLighting = 137,
    RsAmbient = 139,
    RsNormalizeNormals = 143,
    RsColorKeyBlendEnable = 144,
};

// Texture-stage states.
enum : uint32_t {
    TssColorOp = 1,
    TssColorArg1 = 2,
    TssColorArg2 = 3,
    TssAlphaOp = 4,
    TssAlphaArg1 = 5,
    TssAlphaArg2 = 6,
    TssTexCoordIndex = 11,
    TssAddress = 12,
    TssMagFilter = 16,
    TssMinFilter = 17,
};

// Texture-stage operations and arguments.
enum : int16_t {
    TopDisable = 1,
    TopSelectArg1 = 2,
    TopSelectArg2 = 3,
    TopModulate = 4,
    TopModulate2x = 5,
    TopModulate4x = 6,
    TopAdd = 7,
    TopSubtract = 10,
    TopBlendDiffuseAlpha = 12,
    TopBlendCurrentAlpha = 16,
};
enum : int16_t {
    TaDiffuse = 0,
    TaCurrent = 1,
    TaTexture = 2,
    TaTFactor = 3,
    TaSpecular = 4,
    TaComplement = 0x10,
    TaAlphaReplicate = 0x20,
};

// Blend factors, compare functions, cull, shade, filter and address modes.
enum : int32_t {
    BfZero = 1,
    BfOne = 2,
    BfSrcColor = 3,
    BfSrcAlpha = 5,
    BfInvSrcAlpha = 6,
    BfInvDestColor = 10,
};
enum : uint32_t {
    CmpLessEqual = 4,
    CmpGreater = 5,
    CmpGreaterEqual = 7,
    CullNone = 1,
    CullCcw = 3,
    ShadeFlat = 1,
    ShadeGouraud = 2,
    FilterPoint = 1,   // the magnification and minification values alike
    FilterLinear = 2,
    AddressClamp = 3,
};

// Primitives, transforms and vertex formats.
enum : uint32_t {
    PrimitiveTriangleList = 4,
    PrimitiveTriangleStrip = 5,
    TransformWorld = 1,
    TransformView = 2,
    TransformProjection = 3,
    TransformWorld1 = 4,
    TransformWorld2 = 5,
    TransformWorld3 = 6,
    FvfXyzRhw = 0x004,
    FvfDiffuse = 0x040,
    FvfSpecular = 0x080,
    FvfTex1 = 0x100,
    FvfTex2 = 0x200,
};

// Device capabilities and pixel-format flags.
enum : uint32_t {
    TextureCapsPow2 = 0x2,
    TextureCapsSquareOnly = 0x20,
    RenderDepth16 = 0x400,  // DDBD_16
    RenderDepth32 = 0x100,  // DDBD_32
    PfAlphaPixels = 0x1,
    PfAlpha = 0x2,
    PfFourCC = 0x4,
    PfRgb = 0x40,
    PfZBuffer = 0x400,
    PfLuminance = 0x20000,
    PfBumpLuminance = 0x40000,
    PfBumpDuDv = 0x80000,
};

// The answers of an enumeration callback.
enum { EnumCancel = 0, EnumNext = 1 };
