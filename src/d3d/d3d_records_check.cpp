// The target build checks that the renderer's own records and values are the
// platform's.
#include "d3d/d3d_records.h"
#include "d3d/d3d_values.h"
#include "d3d/d3d_vertex.h"
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
#include <stddef.h>

// Values of two enumerations compared as the numbers they are.
constexpr bool Same(uint32_t a, uint32_t b) { return a == b; }

// Fails the build, naming the platform's field, when a field of ours lies at another offset than
// the platform's; a size check alone would pass two records whose fields are merely reordered.
#define SAME_FIELD(ours, theirs, a, b) static_assert(offsetof(ours, a) == offsetof(theirs, b), #b)

// Equal sizes let a record be passed by pointer wherever the platform's structure is expected,
// with neither side reaching past the other's end.
static_assert(sizeof(D3DGuidRecord) == sizeof(GUID), "GUID");
static_assert(sizeof(D3DPrimCapsRecord) == sizeof(D3DPRIMCAPS), "D3DPRIMCAPS");
// TextureCaps follows eight 32-bit fields, so both offsets must be 32; a field added or dropped
// ahead of it moves ours.
SAME_FIELD(D3DPrimCapsRecord, D3DPRIMCAPS, TextureCaps, dwTextureCaps);
static_assert(sizeof(D3DDeviceDescRecord) == sizeof(D3DDEVICEDESC7), "D3DDEVICEDESC7");
// TriCaps follows DevCaps and the fourteen 32-bit fields of LineCaps, so it lies 4 + 56 = 60 bytes
// in.
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, TriCaps, dpcTriCaps);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, RenderBitDepth, dwDeviceRenderBitDepth);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MinTextureWidth, dwMinTextureWidth);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MaxTextureHeight, dwMaxTextureHeight);
// Checked where the 32-bit fields give way to 16-bit ones, since a wrong width there would move
// every later offset.
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MaxTextureBlendStages, wMaxTextureBlendStages);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, MaxSimultaneousTextures, wMaxSimultaneousTextures);
// DeviceGuid follows the float MaxVertexW; its offset catches any field ahead of it added, dropped
// or resized since the blend-stage checks.
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, DeviceGuid, deviceGUID);
SAME_FIELD(D3DDeviceDescRecord, D3DDEVICEDESC7, VertexProcessingCaps, dwVertexProcessingCaps);
static_assert(sizeof(D3DViewportRecord) == sizeof(D3DVIEWPORT7), "D3DVIEWPORT7");
// MinZ follows four 32-bit fields, at offset 16, with MaxZ right after it.
SAME_FIELD(D3DViewportRecord, D3DVIEWPORT7, MinZ, dvMinZ);

// The renderer's render-state names are handed to the device as the state to set, so each must
// carry the platform's number; a mismatch would change another state.
static_assert(Same(RsTexturePerspective, D3DRENDERSTATE_TEXTUREPERSPECTIVE) && Same(RsZEnable, D3DRENDERSTATE_ZENABLE) &&
                  Same(RsShadeMode, D3DRENDERSTATE_SHADEMODE) && Same(RsZWriteEnable, D3DRENDERSTATE_ZWRITEENABLE) &&
                  Same(RsAlphaTestEnable, D3DRENDERSTATE_ALPHATESTENABLE) && Same(RsSrcBlend, D3DRENDERSTATE_SRCBLEND) &&
                  Same(RsDestBlend, D3DRENDERSTATE_DESTBLEND) && Same(RsCullMode, D3DRENDERSTATE_CULLMODE) &&
                  Same(RsZFunc, D3DRENDERSTATE_ZFUNC) && Same(RsAlphaRef, D3DRENDERSTATE_ALPHAREF) &&
                  Same(RsAlphaFunc, D3DRENDERSTATE_ALPHAFUNC) && Same(RsDitherEnable, D3DRENDERSTATE_DITHERENABLE) &&
                  Same(RsAlphaBlendEnable, D3DRENDERSTATE_ALPHABLENDENABLE) &&
                  Same(RsColorKeyEnable, D3DRENDERSTATE_COLORKEYENABLE) &&
                  Same(RsTextureFactor, D3DRENDERSTATE_TEXTUREFACTOR) && Same(RsLighting, D3DRENDERSTATE_LIGHTING) &&
                  Same(RsAmbient, D3DRENDERSTATE_AMBIENT) && Same(RsNormalizeNormals, D3DRENDERSTATE_NORMALIZENORMALS) &&
                  Same(RsColorKeyBlendEnable, D3DRENDERSTATE_COLORKEYBLENDENABLE),
              "render states");
// Texture-stage states, checked like the render states, for every stage setting the renderer
// names.
static_assert(Same(TssColorOp, D3DTSS_COLOROP) && Same(TssColorArg1, D3DTSS_COLORARG1) && Same(TssColorArg2, D3DTSS_COLORARG2) &&
                  Same(TssAlphaOp, D3DTSS_ALPHAOP) && Same(TssAlphaArg1, D3DTSS_ALPHAARG1) &&
                  Same(TssAlphaArg2, D3DTSS_ALPHAARG2) && Same(TssTexCoordIndex, D3DTSS_TEXCOORDINDEX) &&
                  Same(TssAddress, D3DTSS_ADDRESS) && Same(TssMagFilter, D3DTSS_MAGFILTER) &&
                  Same(TssMinFilter, D3DTSS_MINFILTER),
              "texture-stage states");
static_assert(Same(TopDisable, D3DTOP_DISABLE) && Same(TopSelectArg1, D3DTOP_SELECTARG1) &&
                  Same(TopSelectArg2, D3DTOP_SELECTARG2) && Same(TopModulate, D3DTOP_MODULATE) &&
                  Same(TopModulate2x, D3DTOP_MODULATE2X) && Same(TopModulate4x, D3DTOP_MODULATE4X) && Same(TopAdd, D3DTOP_ADD) &&
                  Same(TopSubtract, D3DTOP_SUBTRACT) && Same(TopBlendDiffuseAlpha, D3DTOP_BLENDDIFFUSEALPHA) &&
                  Same(TopBlendCurrentAlpha, D3DTOP_BLENDCURRENTALPHA),
              "stage operations");
// Complement and AlphaReplicate are modifier bits in Direct3D rather than arguments of their own,
// and are checked like the rest.
static_assert(Same(TaDiffuse, D3DTA_DIFFUSE) && Same(TaCurrent, D3DTA_CURRENT) && Same(TaTexture, D3DTA_TEXTURE) &&
                  Same(TaTFactor, D3DTA_TFACTOR) && Same(TaSpecular, D3DTA_SPECULAR) && Same(TaComplement, D3DTA_COMPLEMENT) &&
                  Same(TaAlphaReplicate, D3DTA_ALPHAREPLICATE),
              "stage arguments");
static_assert(Same(BfZero, D3DBLEND_ZERO) && Same(BfOne, D3DBLEND_ONE) && Same(BfSrcColor, D3DBLEND_SRCCOLOR) &&
                  Same(BfSrcAlpha, D3DBLEND_SRCALPHA) && Same(BfInvSrcAlpha, D3DBLEND_INVSRCALPHA) &&
                  Same(BfInvDestColor, D3DBLEND_INVDESTCOLOR),
              "blend factors");
// FilterPoint and FilterLinear are each checked against both the magnification and the
// minification constants, so one value serves both filter states.
static_assert(Same(CmpLessEqual, D3DCMP_LESSEQUAL) && Same(CmpGreater, D3DCMP_GREATER) &&
                  Same(CmpGreaterEqual, D3DCMP_GREATEREQUAL) && Same(CullNone, D3DCULL_NONE) && Same(CullCcw, D3DCULL_CCW) &&
                  Same(ShadeFlat, D3DSHADE_FLAT) && Same(ShadeGouraud, D3DSHADE_GOURAUD) && Same(FilterPoint, D3DTFG_POINT) &&
                  Same(FilterLinear, D3DTFG_LINEAR) && Same(FilterPoint, D3DTFN_POINT) && Same(FilterLinear, D3DTFN_LINEAR) &&
                  Same(AddressClamp, D3DTADDRESS_CLAMP),
              "compare, cull, shade, filter and address values");
// World1 to World3 are checked one by one rather than taken to follow World in order.
static_assert(Same(PrimitiveTriangleList, D3DPT_TRIANGLELIST) && Same(PrimitiveTriangleStrip, D3DPT_TRIANGLESTRIP) &&
                  Same(TransformWorld, D3DTRANSFORMSTATE_WORLD) && Same(TransformView, D3DTRANSFORMSTATE_VIEW) &&
                  Same(TransformProjection, D3DTRANSFORMSTATE_PROJECTION) && Same(TransformWorld1, D3DTRANSFORMSTATE_WORLD1) &&
                  Same(TransformWorld2, D3DTRANSFORMSTATE_WORLD2) && Same(TransformWorld3, D3DTRANSFORMSTATE_WORLD3),
              "primitives and transforms");
// Each vertex format must name exactly the platform's flags: position with reciprocal w and a
// diffuse colour, then one texture set for screen vertices, or a specular colour and two texture
// sets for blend vertices.
static_assert(Same(ColorVertexFvf, (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)) &&
                  Same(ScreenVertexFvf, (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)) &&
                  Same(BlendVertexFvf, (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2)),
              "vertex formats");
// Capability bits, pixel-format flags and the enumeration callback's returns; EnumNext is the
// platform's D3DENUMRET_OK, which keeps an enumeration going.
static_assert(Same(TextureCapsPow2, D3DPTEXTURECAPS_POW2) && Same(TextureCapsSquareOnly, D3DPTEXTURECAPS_SQUAREONLY) &&
                  Same(RenderDepth16, DDBD_16) && Same(RenderDepth32, DDBD_32) && Same(PfAlphaPixels, DDPF_ALPHAPIXELS) &&
                  Same(PfAlpha, DDPF_ALPHA) && Same(PfFourCC, DDPF_FOURCC) && Same(PfRgb, DDPF_RGB) && Same(PfZBuffer, DDPF_ZBUFFER) &&
                  Same(PfLuminance, DDPF_LUMINANCE) && Same(PfBumpLuminance, DDPF_BUMPLUMINANCE) &&
                  Same(PfBumpDuDv, DDPF_BUMPDUDV) && Same(EnumCancel, D3DENUMRET_CANCEL) && Same(EnumNext, D3DENUMRET_OK),
              "capabilities and pixel-format flags");
