/*
 * Keeps the SurfaceData records in a handle table and makes their pixels. Creation corrects the
 * requested format, enters a zeroed record, then makes a texture surface, a standard off-screen
 * surface in the screen's format, or a software MEMIMG, and sets the colour key. The pixels and Z
 * buffer can be released and made again while the record and handle stay, and ZWanted brings the Z
 * buffer back. Locks nest by count: only the first lock and the last unlock reach DirectDraw.
 */
#include "graphics/surface_data.h"
#include "core/log.h"
#include "core/memory.h"
#include "graphics/renderer.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include <string.h>

static HandleRecordHead *SurfaceDataSlots[SurfaceDataTableSize];
HandleTable SurfaceDataTable = {HandleKindSurfaceData, HandleSlotHighWaterMark, SurfaceDataTableSize,
                                SurfaceDataTableSize, SurfaceDataSlots, 0, 0, 0};

SurfaceData *GetSurfaceData(int handle)
{
    return static_cast<SurfaceData *>(LookupHandle(&SurfaceDataTable, handle));
}

// The format corrections for what the record can hold: a 2D record is always
// drawable and keys by colour key; alpha and blend graphs live in memory.
static void CorrectFormat(SurfaceData *d)
{
    GraphFormat &f = d->Format;
    // Textures never live in system memory, and drawable or alpha-channel textures drop alpha
    // testing.
    if (f.Texture == 1) {
        f.SystemMemory = 0;
        if (f.DrawValid == 1 || f.AlphaChFlag == 1) f.AlphaTestFlag = 0;
    } else {
        if (f.AlphaChFlag == 1 || f.BlendGraph == 1) f.SystemMemory = 1;
        f.AlphaTestFlag = 0;
        f.DrawValid = 1;
    }
    // The pixels are a MEMIMG for system-memory formats, or under software rendering unless the
    // screen is 8-bit, where DirectDraw surfaces are kept.
    d->MemImgFlag = f.SystemMemory == 1 || (Screen.SoftwareRendering && Screen.ColorDepth != 8);
}

int AddSurfaceData(int references, uint16_t width, uint16_t height, uint32_t transColor, const GraphFormat *format)
{
    // A full table is refused before any slot is chosen or memory taken.
    if (SurfaceDataTable.Count >= SurfaceDataTableSize)
        return WriteLogText("サーフェスのデータ数が許容量を越えました。\n");
    int slot = ChooseHandleSlot(&SurfaceDataTable);
    SurfaceData *d = (SurfaceData *)MV_ALLOC_ZEROED(sizeof(SurfaceData));
    if (!d) return WriteLogText("サーフェス用データを保存するメモリ領域の確保に失敗しました\n");
    d->Format = *format;
    d->Width = width;
    d->Height = height;
    d->References = references;
    d->TransColor = transColor;
    // The format is corrected before the record is entered, because creation branches on the
    // corrected MemImgFlag and Texture fields.
    CorrectFormat(d);
    int handle = AddHandleRecord(&SurfaceDataTable, slot, d);
    // If the pixels cannot be made, the record is deleted again, so no handle is returned for a
    // record without pixels.
    if (CreateSurfaceDataSurface(handle) == -1) {
        DeleteSurfaceData(handle);
        return -1;
    }
    // For a memory image ApplySurfaceColorKey finds no surface and does nothing.
    ApplySurfaceColorKey(handle);
    return handle;
}

static IDirectDrawSurface7 *CreatePlainSurface(DDSURFACEDESC2 *desc)
{
    IDirectDrawSurface7 *s = nullptr;
    if (FAILED(DDCalls->CreateSurface(Screen.DirectDraw, desc, &s))) return nullptr;
    return s;
}

static void DescribeSurface(DDSURFACEDESC2 *desc, const SurfaceData *d)
{
    memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc->dwWidth = d->Width;
    desc->dwHeight = d->Height;
}

static int CreateTextureSurface(SurfaceData *d)
{
    const GraphFormat &f = d->Format;
    // A negative index means the renderer has no matching texture format, which leaves pf null and
    // ends in the failure log.
    d->FormatIndex = Direct3DRenderer.ChooseTextureFormat(&f);
    const DDPixelFormatRecord *pf =
        d->FormatIndex >= 0 ? Direct3DRenderer.GetTextureDDPixelFormat(d->FormatIndex) : nullptr;
    DDSURFACEDESC2 desc;
    DescribeSurface(&desc, d);
    if (pf) {
        desc.dwFlags |= DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
        memcpy(&desc.ddpfPixelFormat, pf, sizeof desc.ddpfPixelFormat);
        // Drawable textures are made 3D-device targets; the others go to the texture manager
        // unless the format asks for them unmanaged.
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (f.DrawValid == 1 ? DDSCAPS_3DDEVICE : 0);
        if (f.DrawValid != 1 && f.Unmanaged != 1) desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        d->Surface = CreatePlainSurface(&desc);
    }
    if (!d->Surface) {
        WriteLogText("テクスチャサーフェスの作成に失敗しました\n");
        WriteLogFormat("DrawValid:%d  AlphaChFlag%d  AlphaTestFlag:%d  ColorBitDepth:%d", f.DrawValid, f.AlphaChFlag,
                       f.AlphaTestFlag, f.ColorBitDepth);
        return -1;
    }
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    // The zeroed DDBLTFX gives fill colour 0, so a new texture starts cleared rather than holding
    // whatever memory it got.
    DDCalls->Blt(d->Surface, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    return 0;
}

static int CreateMemoryImage(SurfaceData *d)
{
    const GraphFormat &f = d->Format;
    int result;
    if (f.BlendGraph == 1) {
        result = SetupMEMIMG(&d->Image, d->Width, d->Height, -1, 0, MemImgMono8, 0, 0, 0);
    } else {
        int is16 = f.ColorBitDepth == 16, alpha = f.AlphaChFlag == 1;
        // The index counts up from the memory base by the alpha flag: 16-bit with alpha gives 10 +
        // 1 = 11, SurfaceFormatMem16Alpha.
        d->FormatIndex = (is16 ? SurfaceFormatMem16 : SurfaceFormatMem32) + alpha;
        int kind = is16 ? MemImgColor16 : MemImgColor32;
        uint32_t c = Draw.NewGraph.TransColor;
        // Palette images get 0xFFFF, which the writer later replaces with a palette index; the
        // others encode the new-graph transparent colour, for example 0x00FF00FF as red 255, green
        // 0, blue 255.
        uint32_t key = f.Palette == 1 ? 0xFFFF
                                      : EncodePixel(GetStandardPixelFormat(kind, alpha, 0), c >> 16 & 0xFF,
                                                    c >> 8 & 0xFF, c & 0xFF, 255);
        result = SetupMEMIMG(&d->Image, d->Width, d->Height, -1, key, kind, f.Palette, alpha, 0);
    }
    if (result != 0) return WriteLogText("メモリイメージの作成に失敗しました\n");
    return 0;
}

static int CreateStandardSurface(SurfaceData *d)
{
    d->FormatIndex = SurfaceFormatStandard;
    int screenWidth;
    // Only the width is needed: a surface wider than the screen is kept in system memory.
    GetScreenSize(&screenWidth, nullptr);
    DDSURFACEDESC2 desc;
    DescribeSurface(&desc, d);
    // Graph surfaces are made in the screen's format, which the images are
    // converted into.
    desc.dwFlags |= DDSD_PIXELFORMAT;
    memcpy(&desc.ddpfPixelFormat, &Screen.ScreenDDFormat, sizeof desc.ddpfPixelFormat);
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    if (d->Format.SystemMemory == 1 || d->Width > screenWidth || Screen.SoftwareRendering)
        desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
    else
        desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN;
    // When video memory cannot take the surface, it is made again in system memory.
    d->Surface = CreatePlainSurface(&desc);
    if (!d->Surface) {
        desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
        d->Surface = CreatePlainSurface(&desc);
    }
    if (!d->Surface) return WriteLogText("標準サーフェスの作成に失敗しました\n");
    // The caps actually granted are read back so that SystemMemory tells where the surface ended
    // up.
    DDSCAPS2 caps = {};
    DDCalls->GetSurfaceCaps(d->Surface, &caps);
    d->Format.SystemMemory = caps.dwCaps & DDSCAPS_VIDEOMEMORY ? 0 : 1;
    d->Format.DrawValid = 1;
    return 0;
}

int CreateSurfaceDataSurface(int handle)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    if (!d->MemImgFlag && !Screen.DirectDraw) return -1;
    // Shared records are made once, whichever sharer asks first.
    if (d->Surface || d->Image.Magic == MemImgMagic) return 0;
    int result;
    if (d->Format.Texture == 1)
        result = CreateTextureSurface(d);
    else if (d->MemImgFlag)
        result = CreateMemoryImage(d);
    else
        result = CreateStandardSurface(d);
    if (result == 0) {
        // The Z buffer follows ZWanted, so a surface made again after a release gets its Z buffer
        // back.
        AttachSurfaceZBuffer(handle, d->ZWanted);
        return 0;
    }
    // On failure any part already made is freed and Image is zeroed, so its Magic no longer
    // matches and a later call tries again.
    if (d->Surface) DDCalls->Release(d->Surface);
    d->Surface = nullptr;
    if (d->MemImgFlag) FreeMEMIMG(&d->Image);
    memset(&d->Image, 0, sizeof d->Image);
    return -1;
}

static bool HasZBuffer(const SurfaceData *d)
{
    return d->MemImgFlag ? d->ZImage.Magic == MemImgMagic : d->ZSurface != nullptr;
}

static void DropZBuffer(SurfaceData *d)
{
    if (d->MemImgFlag) {
        FreeMEMIMG(&d->ZImage);
    } else if (d->ZSurface) {
        // The Z surface is detached before it is released, which needs the colour surface still
        // present.
        if (d->Surface) DDCalls->DeleteAttachedSurface(d->Surface, d->ZSurface);
        DDCalls->Release(d->ZSurface);
        d->ZSurface = nullptr;
    }
}

int AttachSurfaceZBuffer(int handle, int flag)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    if (!d->MemImgFlag && !Screen.DirectDraw) return -1;
    // Nothing is done when the wish is unchanged and met. With ZWanted 1 after
    // ReleaseSurfaceDataSurface dropped the buffer, HasZBuffer is false, so the buffer is made
    // again.
    if (flag == d->ZWanted && HasZBuffer(d) == (d->ZWanted == 1)) return 0;
    // Non-drawable surfaces refuse any change, a request to drop the buffer included.
    if (d->Format.DrawValid == 0) return -1;
    if (flag == 1) {
        if (d->MemImgFlag) {
            if (!HasZBuffer(d) && SetupDepthMEMIMG(&d->ZImage, d->Width, d->Height) != 0) return -1;
        } else if (!d->ZSurface) {
            const DDPixelFormatRecord *zf = Direct3DRenderer.GetZBufferDDPixelFormat();
            DDSURFACEDESC2 desc;
            DescribeSurface(&desc, d);
            desc.dwFlags |= DDSD_PIXELFORMAT;
            desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
            if (zf) memcpy(&desc.ddpfPixelFormat, zf, sizeof desc.ddpfPixelFormat);
            // Both a Z format from the renderer and a colour surface are needed; if either is
            // missing the call ends in the failure log.
            d->ZSurface = zf && d->Surface ? CreatePlainSurface(&desc) : nullptr;
            if (!d->ZSurface) return WriteLogText("Ｚバッファの作成に失敗しました");
            DDCalls->AddAttachedSurface(d->Surface, d->ZSurface);
        }
    } else {
        DropZBuffer(d);
    }
    // ZWanted changes only on success, so a failed request keeps the old wish.
    d->ZWanted = flag;
    return 0;
}

int ApplySurfaceColorKey(int handle)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    if (!d->Surface) return 0;
    // TransColor 0x00FF00FF splits into r 255, g 0, b 255.
    int r = d->TransColor >> 16 & 0xFF, g = d->TransColor >> 8 & 0xFF, b = d->TransColor & 0xFF;
    DDCOLORKEY key;
    const char *failure;
    if (d->Format.Texture == 1) {
        const PixelFormat *pf = Direct3DRenderer.GetTexturePixelFormat(d->FormatIndex);
        if (!pf) return -1;
        // Bits that hold no colour match whatever the texture has there.
        key.dwColorSpaceLowValue = EncodePixel(pf, r, g, b, 255) | pf->NM | pf->AM;
        failure = "テクスチャサーフェスのカラーキーの設定に失敗しました\n";
    } else {
        // DirectDraw matches the key against the colour bits only: a key with
        // the unused bits set would match no pixel.
        key.dwColorSpaceLowValue =
            d->Format.ColorBitDepth == 8 ? 0 : EncodeScreenColor(r, g, b) & ~Screen.ScreenFormat.NM;
        failure = "標準サーフェスのカラーキーの設定に失敗しました\n";
    }
    // Low and high values are equal, so exactly one value is transparent.
    key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
    if (FAILED(DDCalls->SetColorKey(d->Surface, DDCKEY_SRCBLT, &key))) return WriteLogText(failure);
    return 0;
}

int CheckSurfaceDataLost(int handle)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    // Memory images and surfaces that are not lost report 0. A lost surface gets Restore, whose
    // result is not checked, and -1 tells the caller its pixels must be written again.
    if (!d->Surface || DDCalls->IsLost(d->Surface) == DD_OK) return 0;
    DDCalls->Restore(d->Surface);
    return -1;
}

int LockSurfaceData(int handle, int *pitch, void **pointer, int writeOnly, const IntRect *rect,
                    const PixelFormat **format)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    // The format is given before the lock is tried, so it is set even when the lock then fails or
    // nests.
    if (format) {
        if (d->Format.Texture == 1)
            *format = Direct3DRenderer.GetTexturePixelFormat(d->FormatIndex);
        else
            *format = d->MemImgFlag ? d->Image.Format : &Screen.ScreenFormat;
    }
    // A nested lock ignores rect and writeOnly and hands back the first lock's pointer and pitch.
    if (d->LockCount > 0) {
        if (pitch && pointer) {
            *pitch = d->LockPitch;
            *pointer = d->LockPointer;
        }
        d->LockCount++;
        return -2;
    }
    if (d->MemImgFlag) {
        if (!HasMEMIMGPixels(&d->Image)) return -1;
        uint8_t *p = d->Image.Pixels;
        // The pointer moves to the rectangle's top-left: left 4 and top 2, with 4-byte pixels and
        // a pitch of 1024, gives 16 + 2048 = 2064 bytes in.
        if (rect) p += (intptr_t)rect->left * d->Image.Format->PixelByte + (intptr_t)rect->top * d->Image.Pitch;
        d->LockPointer = p;
        d->LockPitch = d->Image.Pitch;
    } else {
        if (!d->Surface) return -1;
        DDSURFACEDESC2 desc;
        memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        RECT r, *rp = nullptr;
        if (rect) {
            r = {rect->left, rect->top, rect->right, rect->bottom};
            rp = &r;
        }
        if (FAILED(DDCalls->Lock(d->Surface, rp, &desc, DDLOCK_WAIT | (writeOnly == 1 ? DDLOCK_WRITEONLY : 0))))
            return WriteLogText("グラフィックのロックに失敗しました");
        d->LockPointer = desc.lpSurface;
        d->LockPitch = desc.lPitch;
    }
    if (pitch && pointer) {
        *pitch = d->LockPitch;
        *pointer = d->LockPointer;
    }
    // The count is set only once a lock has succeeded, so a failed lock leaves the data unlocked.
    d->LockCount = 1;
    return 0;
}

int UnlockSurfaceData(int handle, const IntRect *rect)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d || d->LockCount == 0) return -1;
    // Only the last unlock reaches DirectDraw; memory images only count down.
    if (--d->LockCount == 0 && !d->MemImgFlag && d->Surface) {
        RECT r = {0, 0, 0, 0};
        if (rect) r = {rect->left, rect->top, rect->right, rect->bottom};
        DDCalls->Unlock(d->Surface, rect ? &r : nullptr);
    }
    return 0;
}

int FillSurfaceData(int handle, int red, int green, int blue, int alpha)
{
    if (!Screen.DirectDraw) return -1;
    SurfaceData *d = GetSurfaceData(handle);
    if (!d || !d->Surface) return -1;
    const PixelFormat *pf =
        d->Format.Texture == 1 ? Direct3DRenderer.GetTexturePixelFormat(d->FormatIndex) : &Screen.ScreenFormat;
    // The fill colour is encoded in the texture's own format or the screen's, and the Blt result
    // is not checked.
    if (!pf) return -1;
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = EncodePixel(pf, red, green, blue, alpha);
    DDCalls->Blt(d->Surface, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    return 0;
}

int ReleaseSurfaceDataSurface(int handle)
{
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    // The Z buffer goes first because detaching it needs the colour surface; ZWanted stays, so
    // CreateSurfaceDataSurface can restore it.
    DropZBuffer(d);
    if (d->MemImgFlag) {
        FreeMEMIMG(&d->Image);
    } else if (d->Surface) {
        DDCalls->Release(d->Surface);
        d->Surface = nullptr;
    }
    return 0;
}

int DeleteSurfaceData(int handle)
{
    ReleaseSurfaceDataSurface(handle);
    SurfaceData *d = GetSurfaceData(handle);
    if (!d) return -1;
    MV_FREE(RemoveHandleRecord(&SurfaceDataTable, HandleSlot(handle)));
    return 0;
}

int DeleteAllSurfaceData()
{
    // The walk stops once as many records as the table counted have been deleted, and each handle
    // is rebuilt from its slot and the record's Counter.
    int remaining = SurfaceDataTable.Count;
    for (int slot = 0; slot < SurfaceDataTableSize && remaining > 0; slot++) {
        SurfaceData *d = static_cast<SurfaceData *>(SurfaceDataSlots[slot]);
        if (!d) continue;
        DeleteSurfaceData(MakeResourceHandle(slot, d->Counter, HandleKindSurfaceData));
        remaining--;
    }
    SurfaceDataTable.Mark = 0;
    return 0;
}

int AddSurfaceDataRef(int handle)
{
    SurfaceData *d = GetSurfaceData(handle);
    // Both return the new count, or -1 for an unknown handle; neither deletes the record.
    return d ? ++d->References : -1;
}

int ReleaseSurfaceDataRef(int handle)
{
    SurfaceData *d = GetSurfaceData(handle);
    return d ? --d->References : -1;
}
