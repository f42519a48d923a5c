// The target build checks that the renderer's own records and values are the
// platform's.
#include "d3d/d3d_records.h"
#include "d3d/d3d_values.h"
#include "d3d/d3d_vertex.h"
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
#include <stddef.h>

#define SAME_FIELD(ours, theirs, a, b) static_assert(offsetof(ours, a) == offsetof(theirs, b), #b)

static_assert(sizeof(D3DGuidRecord) == sizeof(GUID), "GUID");
static_assert(sizeof(D3DPrimCapsRecord) == sizeof(D3DPRIMCAPS), "D3DPRIMCAPS");
SAME_FIELD(D3DPrimCapsRecord, D3DPRIMCAPS, TextureCaps, dwTextureCaps);
static_assert(sizeof(D3DDeviceDescRecord) == sizeof(D3DDEVICEDESC7), "D3DDEVICEDESC7");
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, TriCaps, dpcTriCaps);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, RenderBitDepth, dwDeviceRenderBitDepth);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MinTextureWidth, dwMinTextureWidth);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MaxTextureHeight, dwMaxTextureHeight);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MaxTextureBlendStages, wMaxTextureBlendStages);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MaxSimultaneousTextures, wMaxSimultaneousTextures);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, DeviceGuid, deviceGUID);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, VertexProcessingCaps, dwVertexProcessingCaps);
static_assert(sizeof(D3DViewportRecord) == sizeof(D3DVIEWPORT7), "D3DVIEWPORT7");
SAME_FIELD(D3DViewportRecord, D3DVIEWPORT7, MinZ, dvMinZ);

static_assert(RsTexturePerspective == D3DRENDERSTATE_TEXTUREPERSPECTIVE && RsZEnable == D3DRENDERSTATE_ZENABLE &&
                  RsShadeMode == D3DRENDERSTATE_SHADEMODE && RsZWriteEnable == D3DRENDERSTATE_ZWRITEENABLE &&
                  RsAlphaTestEnable == D3DRENDERSTATE_ALPHATESTENABLE && RsSrcBlend == D3DRENDERSTATE_SRCBLEND &&
                  RsDestBlend == D3DRENDERSTATE_DESTBLEND && RsCullMode == D3DRENDERSTATE_CULLMODE &&
                  RsZFunc == D3DRENDERSTATE_ZFUNC && RsAlphaRef == D3DRENDERSTATE_ALPHAREF &&
                  RsAlphaFunc == D3DRENDERSTATE_ALPHAFUNC && RsDitherEnable == D3DRENDERSTATE_DITHERENABLE &&
                  RsAlphaBlendEnable == D3DRENDERSTATE_ALPHABLENDENABLE &&
                  RsColorKeyEnable == D3DRENDERSTATE_COLORKEYENABLE &&
                  RsTextureFactor == D3DRENDERSTATE_TEXTUREFACTOR && RsLighting == D3DRENDERSTATE_LIGHTING &&
                  RsAmbient == D3DRENDERSTATE_AMBIENT && RsNormalizeNormals == D3DRENDERSTATE_NORMALIZENORMALS &&
                  RsColorKeyBlendEnable == D3DRENDERSTATE_COLORKEYBLENDENABLE,
              "render states");
static_assert(TssColorOp == D3DTSS_COLOROP && TssColorArg1 == D3DTSS_COLORARG1 && TssColorArg2 == D3DTSS_COLORARG2 &&
                  TssAlphaOp == D3DTSS_ALPHAOP && TssAlphaArg1 == D3DTSS_ALPHAARG1 &&
                  TssAlphaArg2 == D3DTSS_ALPHAARG2 && TssTexCoordIndex == D3DTSS_TEXCOORDINDEX &&
                  TssAddress == D3DTSS_ADDRESS && TssMagFilter == D3DTSS_MAGFILTER &&
                  TssMinFilter == D3DTSS_MINFILTER,
              "texture-stage states");
static_assert(TopDisable == D3DTOP_DISABLE && TopSelectArg1 == D3DTOP_SELECTARG1 &&
                  TopSelectArg2 == D3DTOP_SELECTARG2 && TopModulate == D3DTOP_MODULATE &&
                  TopModulate2x == D3DTOP_MODULATE2X && TopModulate4x == D3DTOP_MODULATE4X && TopAdd == D3DTOP_ADD &&
                  TopSubtract == D3DTOP_SUBTRACT && TopBlendDiffuseAlpha == D3DTOP_BLENDDIFFUSEALPHA &&
                  TopBlendCurrentAlpha == D3DTOP_BLENDCURRENTALPHA,
              "stage operations");
static_assert(TaDiffuse == D3DTA_DIFFUSE && TaCurrent == D3DTA_CURRENT && TaTexture == D3DTA_TEXTURE &&
                  TaTFactor == D3DTA_TFACTOR && TaSpecular == D3DTA_SPECULAR && TaComplement == D3DTA_COMPLEMENT,
              "stage arguments");
static_assert(BfZero == D3DBLEND_ZERO && BfOne == D3DBLEND_ONE && BfSrcColor == D3DBLEND_SRCCOLOR &&
                  BfSrcAlpha == D3DBLEND_SRCALPHA && BfInvSrcAlpha == D3DBLEND_INVSRCALPHA &&
                  BfInvDestColor == D3DBLEND_INVDESTCOLOR,
              "blend factors");
static_assert(CmpLessEqual == D3DCMP_LESSEQUAL && CmpGreater == D3DCMP_GREATER &&
                  CmpGreaterEqual == D3DCMP_GREATEREQUAL && CullNone == D3DCULL_NONE && CullCcw == D3DCULL_CCW &&
                  ShadeFlat == D3DSHADE_FLAT && ShadeGouraud == D3DSHADE_GOURAUD && FilterPoint == D3DTFG_POINT &&
                  FilterLinear == D3DTFG_LINEAR && FilterPoint == D3DTFN_POINT && FilterLinear == D3DTFN_LINEAR &&
                  AddressClamp == D3DTADDRESS_CLAMP,
              "compare, cull, shade, filter and address values");
static_assert(PrimitiveTriangleList == D3DPT_TRIANGLELIST && PrimitiveTriangleStrip == D3DPT_TRIANGLESTRIP &&
                  TransformWorld == D3DTRANSFORMSTATE_WORLD && TransformView == D3DTRANSFORMSTATE_VIEW &&
                  TransformProjection == D3DTRANSFORMSTATE_PROJECTION && TransformWorld1 == D3DTRANSFORMSTATE_WORLD1 &&
                  TransformWorld2 == D3DTRANSFORMSTATE_WORLD2 && TransformWorld3 == D3DTRANSFORMSTATE_WORLD3,
              "primitives and transforms");
static_assert(ColorVertexFvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE) &&
                  ScreenVertexFvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) &&
                  BlendVertexFvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2),
              "vertex formats");
static_assert(TextureCapsPow2 == D3DPTEXTURECAPS_POW2 && TextureCapsSquareOnly == D3DPTEXTURECAPS_SQUAREONLY &&
                  RenderDepth16 == DDBD_16 && RenderDepth32 == DDBD_32 && PfAlphaPixels == DDPF_ALPHAPIXELS &&
                  PfAlpha == DDPF_ALPHA && PfFourCC == DDPF_FOURCC && PfRgb == DDPF_RGB && PfZBuffer == DDPF_ZBUFFER &&
                  PfLuminance == DDPF_LUMINANCE && PfBumpLuminance == DDPF_BUMPLUMINANCE &&
                  PfBumpDuDv == DDPF_BUMPDUDV && EnumCancel == D3DENUMRET_CANCEL && EnumNext == D3DENUMRET_OK,
              "capabilities and pixel-format flags");
