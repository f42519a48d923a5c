// Direct3D start, end and restore, on the DirectDraw objects of the display.
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_tiles.h"
#include "d3d/d3d_start.h"
#include "d3d/d3d_texture_format.h"
#include "core/log.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
#include <string.h>

// Compares the record's first sizeof(GUID) bytes with the GUID byte for byte, so the record must
// lay its GUID out as GUID does.
static bool SameGuid(const D3DGuidRecord &a, const GUID &b) { return memcmp(&a, &b, sizeof b) == 0; }

// Accepts only the HAL or transform-and-lighting device whose render depths include the display's
// colour depth; any other device continues the enumeration.
int G_D3D_EnumDeviceCallback(char *, char *, D3DDeviceDescRecord *desc, void *found)
{
    bool tnl = SameGuid(desc->DeviceGuid, IID_IDirect3DTnLHalDevice);
    if (!tnl && !SameGuid(desc->DeviceGuid, IID_IDirect3DHALDevice)) return EnumNext;
    int depth = QueryGraphColorDepth();
    // Only 16 and 32 map to a depth bit; any other depth, say 24, gives a mask of 0, so every
    // device is skipped and the start fails with no device found.
    uint32_t needed = depth == 16 ? (uint32_t)RenderDepth16 : depth == 32 ? (uint32_t)RenderDepth32 : 0u;
    if (!(desc->RenderBitDepth & needed)) return EnumNext;
    *(int *)found = 1;
    // Each accepted device overwrites the chosen one, so a later HAL device also replaces an
    // earlier HAL device.
    D3D.ChosenDevice = *desc;
    // The transform-and-lighting device ends the search; one found later
    // replaces the HAL device.
    if (tnl) {
        WriteLogText("ハードウエアＴ＆Ｌデバイスを発見しました\n");
        return EnumCancel;
    }
    WriteLogText("ＨＡＬデバイスを発見しました\n");
    return EnumNext;
}

static void ReleaseDirect3D()
{
    D3DCalls->ReleaseDirect3D(D3D.Direct3D);
    // Nulling the pointer makes every `!D3D.Direct3D` check in the renderer read as not started,
    // and a later start may begin again.
    D3D.Direct3D = nullptr;
}

// A failed start keeps nothing, so that a later start can try again.
static int FailStart(const char *message, bool deleteDevices)
{
    if (message) WriteLogText(message);
    if (deleteDevices) G_D3D_DeleteAllDevices();
    ReleaseDirect3D();
    return -1;
}

// Reads the limits and the format table, so it must run after FillTextureFormatTable and the size
// limits are set. Entries 0 and 1 are the plain formats and 2 and 3 the alpha ones.
static void LogTextureLimits()
{
    const D3DDeviceDescRecord &desc = D3D.ChosenDevice;
    uint32_t caps = desc.TriCaps.TextureCaps;
    WriteLogFormat("テクスチャ最大幅:%u 最小幅:%u ", D3D.MaxTextureSize, D3D.MinTextureSize);
    WriteLogFormat("描画制限: D3DPTEXTURECAPS_POW2 = %d  D3DPTEXTURECAPS_SQUAREONLY = %d ",
                   caps & TextureCapsPow2 ? 1 : 0, caps & TextureCapsSquareOnly ? 1 : 0);
    WriteLogFormat("最大テクスチャステージ数 = %d   最大テクスチャブレンド数 = %d ", desc.MaxTextureBlendStages,
                   desc.MaxSimultaneousTextures);
    if (desc.MaxTextureBlendStages < 4)
        WriteLogText("使用可能テクスチャステージが 4 以下なので DrawBlendGraph は正常に機能しない可能性があります\n");
    WriteLogText("テクスチャピクセルフォーマット\n");
    WriteLogText("\t通常グラフィック用\n");
    for (int i = 0; i < 2; i++) {
        const PixelFormat &f = D3D.TextureFormats[i].Format;
        WriteLogFormat("\t\t BIT:%u  RED:%u  GREEN:%u  BLUE:%u ", f.ColorBitDepth, f.RW, f.GW, f.BW);
        WriteLogFormat("\t\t RED:%06x GREEN:%06x BLUE:%06x ", f.RM, f.GM, f.BM);
    }
    WriteLogText("\tアルファチャンネル付きグラフィック用\n");
    for (int i = 2; i < 4; i++) {
        const PixelFormat &f = D3D.TextureFormats[i].Format;
        WriteLogFormat("\t\t BIT:%u  ALPHA:%u  RED:%u  GREEN:%u  BLUE:%u ", f.ColorBitDepth, f.AW, f.RW, f.GW, f.BW);
        WriteLogFormat("\t\t ALPHA:%08x RED:%08x GREEN:%08x BLUE:%08x ", f.AM, f.RM, f.GM, f.BM);
    }
}

// Order matters: the interface, then the device search, the Z-buffer format, the device on the
// front surface, its address modes, and only then the texture formats, which are enumerated from
// that device. Returns -1 when already started or on any failure.
int G_D3D_InitSystem()
{
    if (D3D.Direct3D) return -1;
    WriteLogText("Direct3D 関連の初期化を行います\n");
    // Clears everything but the device slots and empties the piece table, so nothing from an
    // earlier failed start survives.
    ClearD3DSystemState();

    WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
    if (D3DCalls->QueryDirect3D(GetDirectDrawObject(), &D3D.Direct3D) < 0 || !D3D.Direct3D) {
        // Nulled on failure so that an out parameter written despite the error never reads as a
        // started interface.
        D3D.Direct3D = nullptr;
        return WriteLogText("Direct3Dオブジェクトの作成に失敗しました\n");
    }
    WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n");

    int found = 0;
    if (D3DCalls->EnumDevices(D3D.Direct3D, G_D3D_EnumDeviceCallback, &found) < 0 || !found)
        return FailStart("現在の画面モードで使用できる描画デバイスが見つかりませんでした\n", false);

    // Asked of the HAL device also when the transform-and-lighting one was chosen.
    found = 0;
    if (D3DCalls->EnumZBufferFormats(D3D.Direct3D, (const D3DGuidRecord *)&IID_IDirect3DHALDevice,
                                     G_D3D_EnumZBufferFormatCallback, &found) < 0 ||
        !found)
        return FailStart("使用可能なＺバッファが見つかりませんでした\n", true);

    D3D.CurrentDevice = G_D3D_CreateDevice(GetFrontSurface());
    if (D3D.CurrentDevice == -1) {
        // A failed create returns -1. CurrentDevice goes back to 0 so code that indexes Devices
        // with it directly, as G_D3D_ReacquireObject does, stays inside the array.
        D3D.CurrentDevice = 0;
        return FailStart(nullptr, false);
    }
    D3DDeviceRecord *d = &D3D.Devices[D3D.CurrentDevice];
    G_D3D_SetDeviceRenderTarget(GetFrontSurface(), D3D.CurrentDevice);
    G_D3D_EmptyDeviceSetter(1, D3D.CurrentDevice);

    // A mode of 0 counts as unset and becomes clamp. Stages 3 to 1 are set without checking; only
    // stage 0's result can fail the start.
    if (Draw.TextureAddressMode == 0) Draw.TextureAddressMode = AddressClamp;
    for (int stage = 3; stage > 0; stage--)
        D3DCalls->SetTextureStageState(d->Device, stage, TssAddress, Draw.TextureAddressMode);
    if (D3DCalls->SetTextureStageState(d->Device, 0, TssAddress, Draw.TextureAddressMode) < 0)
        return FailStart(nullptr, true);

    if (FillTextureFormatTable(d->Device, GetScreenPixelFormat()) != 0)
        return FailStart("使用可能なテクスチャフォーマットが見つかりませんでした\n", true);
    // The front surface is the render target, so scenes end after each draw, as
    // G_D3D_SelectDrawScreen sets for the front screen.
    D3D.EndSceneAfterDrawFlag = 1;

    const D3DDeviceDescRecord &desc = D3D.ChosenDevice;
    // Each limit takes the smaller of width and height so that a square texture of that size
    // always fits; for example a maximum of 2048 by 1024 gives 1024. A device reporting 0 falls
    // back to 256 and 32.
    uint32_t smallest = desc.MinTextureWidth < desc.MinTextureHeight ? desc.MinTextureWidth : desc.MinTextureHeight;
    uint32_t largest = desc.MaxTextureWidth < desc.MaxTextureHeight ? desc.MaxTextureWidth : desc.MaxTextureHeight;
    D3D.MaxTextureSize = largest ? (int)largest : 256;
    D3D.MinTextureSize = smallest ? (int)smallest : 32;

    D3D.CaptureMethod[0] = D3D.CaptureMethod[1] = -1;
    D3D.NotRenderable = 0;
    D3D.QuadFlag = 0;

    IncreaseLogIndent();
    LogTextureLimits();
    DecreaseLogIndent();
    WriteLogText("Direct3D 関連の初期化は正常に終了しました\n");
    // Set last, and left set while the interface is released for a lost device: the release and
    // reacquire entries test this flag, not the pointer.
    D3D.Started = 1;
    return 0;
}

int G_D3D_EndSystem()
{
    if (!D3D.Direct3D) return -1;
    WriteLogText("Direct3D 関連の終了処理を行います\n");
    // The scene ends while EndSceneAfterDrawFlag is still set, so G_D3D_EndScene still shows the
    // front surface. The texture is unbound before the pieces are deleted, and the pieces are
    // deleted before the devices and the interface.
    G_D3D_EndScene();
    D3D.EndSceneAfterDrawFlag = 0;
    G_D3D_SetDeviceTexture(nullptr, D3D.CurrentDevice);
    DeleteAllSurface3DData();
    G_D3D_DeleteAllDevices();
    ReleaseDirect3D();
    WriteLogText("Direct3D 関連の終了処理は正常に終了しました\n");
    D3D.Started = 0;
    return 0;
}

// Releases only the interface; the slot stays in use, so UsableDevice treats it as free while
// SlotInUse still finds it. The piece textures go first. A second call finds no device and returns
// 0.
int G_D3D_ReleaseDevice(int device)
{
    D3DDeviceRecord *d = SlotInUse(device);
    if (!d) return -1;
    if (!d->Device) return 0;
    ReleaseAllPieceTextures();
    D3DCalls->ReleaseDevice(d->Device);
    d->Device = nullptr;
    WriteLogText("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n");
    return 0;
}

// Returns 0 at once when the device exists. Otherwise it makes the interface on the creation
// surface and sends again every state the slot recorded, then remakes the piece textures.
int G_D3D_RecreateDevice(int device)
{
    D3DDeviceRecord *d = SlotInUse(device);
    if (!d) return -1;
    if (d->Device) return 0;
    if (CreateDeviceInterface(d, d->CreationSurface) != 0) return -1;
    D3DCalls->SetRenderState(d->Device, RsDitherEnable, 0);
    WriteLogText("３Ｄデバイスの作成に成功しました\n");
    // The new device starts with its own default states, so every setter must send even values the
    // cache already holds; this is cleared once all are sent.
    d->ForceResend = 1;
    // The new device is in no scene, and what was queued for the old one is
    // dropped before the render target's setter would send it.
    d->InScene = 0;
    ResetBatch(d);
    // The device was made on CreationSurface, so the target is set only when it differs.
    if (d->RenderTarget != d->CreationSurface) G_D3D_SetDeviceRenderTarget(d->RenderTarget, device);
    // With no texture cached, the next draw's set-up sends its texture instead of finding it
    // already in force.
    d->Texture = nullptr;

    G_D3D_SetDeviceBlendMode(d->BlendMode, d->AlphaTest, d->AlphaChannel, device);
    G_D3D_SetDeviceCullMode(d->CullFlag, device);
    G_D3D_SetDeviceFilter(d->Filter, device);
    G_D3D_SetDeviceColorKey(d->ColorKey, device);
    // Sets the viewport on D3D.CurrentDevice, not on `device`.
    G_D3D_SetViewportFromRect(&Draw.DrawClipRect);
    G_D3D_ReapplyDeviceState(device);
    G_D3D_ApplyBlendState(device);
    RecreateAllPieceTextures();
    d->ForceResend = 0;
    return 0;
}

// Returns -1 when never started. A second call finds the interface already released and only logs.
int G_D3D_ReleaseObject()
{
    if (!D3D.Started) return -1;
    G_D3D_ReleaseDevice(D3D.CurrentDevice);
    WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n");
    if (D3D.Direct3D) {
        ReleaseDirect3D();
        WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n");
    } else {
        WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n");
    }
    return 0;
}

int G_D3D_ReacquireObject()
{
    // Returns 0 when never started, and also when the interface is already held.
    if (!D3D.Started) return 0;
    WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
    if (D3D.Direct3D) return WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されていますn"), 0;
    if (D3DCalls->QueryDirect3D(GetDirectDrawObject(), &D3D.Direct3D) < 0 || !D3D.Direct3D) {
        D3D.Direct3D = nullptr;
        return WriteLogText("Direct3Dオブジェクトの作成に失敗しました\n");
    }
    WriteLogText("Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n");
    D3DDeviceRecord *d = &D3D.Devices[D3D.CurrentDevice];
    // The slot's surfaces are read again from the display's current front and draw-target surfaces
    // before the device is made again on them.
    d->CreationSurface = GetFrontSurface();
    d->RenderTarget = GetDrawTargetSurface();
    G_D3D_RecreateDevice(D3D.CurrentDevice);
    return 0;
}
