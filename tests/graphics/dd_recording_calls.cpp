/*
 * Stands between the display code and its DirectDraw and GDI table. Once RecordDDCalls swaps
 * DDCalls for RecordingCalls, each entry builds a DDCall record and hands it to DDCallHook through
 * Ask, and only then decides whether to reach the table saved in Forward. AskThen covers the
 * common shape, where the call runs only when the hook says DD_OK. GetDisplayMode, Release,
 * ChangeDisplaySettingsA and the GDI entries use Ask or AskGdi directly, because their answers map
 * onto other return types. The hook and Forward are shared globals, so RecordDDCalls must come
 * before any hooked call, and StopRecordingDDCalls puts the saved table back.
 */
#include "dd_recording_calls.h"

// Null means no hook: Ask then reports DD_OK and every call goes straight to Forward.
HRESULT (*DDCallHook)(DDCall *call);
// Read only by GetDisplayMode; null leaves the pixel format as the real read gave it.
const DDPIXELFORMAT *ForcedScreenFormat;

namespace {

const DDCallTable *Forward;  // the table in place before the recording one

// Asks the hook first. DD_OK: make the call; DDSeamHandled: report success
// without calling (*done set); anything else: that result without calling.
HRESULT Ask(DDCallId id, const void *object, uint32_t flags, bool *done, void *out = nullptr, int w = 0,
            int h = 0, int depth = 0, int refresh = 0, const RECT *rect = nullptr)
{
    *done = false;
    if (!DDCallHook) return DD_OK;
    // Fields follow DDCall's order (Id, Object, Flags, Width, Height, Depth, Refresh, Out, Rect).
    // The record lives on this stack frame, so a hook that keeps it must copy it, as
    // RecordSeamCall does.
    DDCall call = {id, object, flags, w, h, depth, refresh, out, rect};
    HRESULT hr = DDCallHook(&call);
    if (hr == DD_OK) return DD_OK;
    *done = true;
    // Any answer other than DD_OK sets done, including success codes other than DDSeamHandled,
    // which are returned as they are.
    return hr == DDSeamHandled ? DD_OK : hr;
}

// Asks the hook, and makes the call unless the hook answered.
template <class Call>
HRESULT AskThen(Call call, DDCallId id, const void *object, uint32_t flags, void *out = nullptr, int w = 0,
                int h = 0, int depth = 0, int refresh = 0, const RECT *rect = nullptr)
{
    bool done;
    HRESULT hr = Ask(id, object, flags, &done, out, w, h, depth, refresh, rect);
    // The forwarding lambda runs only here, after the hook let the call through; its by-reference
    // captures hold because it runs before the entry returns.
    return done ? hr : call();
}

HRESULT CreateObject(IDirectDraw7 **out)
{
    *out = nullptr;
    return AskThen([&] { return Forward->CreateObject(out); }, DDCallCreateObject, nullptr, 0, out);
}

HRESULT Initialize(IDirectDraw7 *dd, GUID *guid)
{
    return AskThen([&] { return Forward->Initialize(dd, guid); }, DDCallInitialize, dd, 0);
}

HRESULT SetCooperativeLevel(IDirectDraw7 *dd, HWND window, DWORD flags)
{
    return AskThen([&] { return Forward->SetCooperativeLevel(dd, window, flags); }, DDCallSetCooperativeLevel,
                   dd, flags);
}

HRESULT SetDisplayMode(IDirectDraw7 *dd, int width, int height, int depth, int refresh)
{
    return AskThen([&] { return Forward->SetDisplayMode(dd, width, height, depth, refresh); },
                   DDCallSetDisplayMode, dd, 0, nullptr, width, height, depth, refresh);
}

HRESULT RestoreDisplayMode(IDirectDraw7 *dd)
{
    return AskThen([&] { return Forward->RestoreDisplayMode(dd); }, DDCallRestoreDisplayMode, dd, 0);
}

HRESULT GetDisplayMode(IDirectDraw7 *dd, DDSURFACEDESC2 *desc)
{
    // The real mode is read first, so that a hook may change what it says.
    HRESULT hr = Forward->GetDisplayMode(dd, desc);
    // A failed real read returns before the hook is asked, so the hook never sees that call.
    if (FAILED(hr)) return hr;
    // Only ddpfPixelFormat is replaced; width, height and refresh stay as read, and the hook sees
    // the already forced description through Out.
    if (ForcedScreenFormat) desc->ddpfPixelFormat = *ForcedScreenFormat;
    bool done;
    HRESULT asked = Ask(DDCallGetDisplayMode, dd, 0, &done, desc);
    // A handled answer gives DD_OK and a failure answer replaces the real result, but desc keeps
    // what was read and forced either way.
    return done ? asked : hr;
}

HRESULT CreateSurface(IDirectDraw7 *dd, DDSURFACEDESC2 *desc, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    // Flags carry ddsCaps.dwCaps so a hook can pick out, say, a Z-buffer request; the out pointer
    // is not given to the hook, so an answered creation returns with *out still null.
    return AskThen([&] { return Forward->CreateSurface(dd, desc, out); }, DDCallCreateSurface, dd,
                   desc->ddsCaps.dwCaps, nullptr, (int)desc->dwWidth, (int)desc->dwHeight);
}

HRESULT CreateClipper(IDirectDraw7 *dd, IDirectDrawClipper **out)
{
    *out = nullptr;
    return AskThen([&] { return Forward->CreateClipper(dd, out); }, DDCallCreateClipper, dd, 0);
}

HRESULT CreatePalette(IDirectDraw7 *dd, DWORD flags, PALETTEENTRY *entries, IDirectDrawPalette **out)
{
    *out = nullptr;
    return AskThen([&] { return Forward->CreatePalette(dd, flags, entries, out); }, DDCallCreatePalette, dd,
                   flags);
}

HRESULT GetCaps(IDirectDraw7 *dd, DDCAPS *caps)
{
    return AskThen([&] { return Forward->GetCaps(dd, caps); }, DDCallGetCaps, dd, 0, caps);
}

HRESULT GetFirstInterfaceCaps(IDirectDraw *dd, DDCAPS *caps)
{
    // Recorded under DDCallGetCaps like GetCaps, so a count or answer for that id covers both
    // interfaces.
    return AskThen([&] { return Forward->GetFirstInterfaceCaps(dd, caps); }, DDCallGetCaps, dd, 0, caps);
}

HRESULT GetDeviceIdentifier(IDirectDraw7 *dd, DDDEVICEIDENTIFIER2 *id)
{
    return AskThen([&] { return Forward->GetDeviceIdentifier(dd, id); }, DDCallGetDeviceIdentifier, dd, 0, id);
}

HRESULT GetAvailableVidMem(IDirectDraw7 *dd, DWORD caps, DWORD *total, DWORD *free)
{
    return AskThen([&] { return Forward->GetAvailableVidMem(dd, caps, total, free); }, DDCallGetAvailableVidMem,
                   dd, caps);
}

HRESULT GetVerticalBlankStatus(IDirectDraw7 *dd, BOOL *inBlank)
{
    return AskThen([&] { return Forward->GetVerticalBlankStatus(dd, inBlank); }, DDCallGetVerticalBlankStatus,
                   dd, 0, inBlank);
}

HRESULT GetScanLine(IDirectDraw7 *dd, DWORD *line)
{
    return AskThen([&] { return Forward->GetScanLine(dd, line); }, DDCallGetScanLine, dd, 0, line);
}

HRESULT WaitForVerticalBlank(IDirectDraw7 *dd, DWORD flags)
{
    return AskThen([&] { return Forward->WaitForVerticalBlank(dd, flags); }, DDCallWaitForVerticalBlank, dd,
                   flags);
}

HRESULT FlipToGDISurface(IDirectDraw7 *dd)
{
    return AskThen([&] { return Forward->FlipToGDISurface(dd); }, DDCallFlipToGDISurface, dd, 0);
}

HRESULT Flip(IDirectDrawSurface7 *s, DWORD flags)
{
    return AskThen([&] { return Forward->Flip(s, flags); }, DDCallFlip, s, flags);
}

HRESULT Blt(IDirectDrawSurface7 *dst, RECT *dstRect, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags,
            DDBLTFX *fx)
{
    // Width and height of the destination rectangle, or 0 and 0 for a null (whole-surface) one:
    // {10, 20, 110, 70} records 100 by 50.
    int w = dstRect ? dstRect->right - dstRect->left : 0, h = dstRect ? dstRect->bottom - dstRect->top : 0;
    return AskThen([&] { return Forward->Blt(dst, dstRect, src, srcRect, flags, fx); }, DDCallBlt, dst, flags,
                   nullptr, w, h);
}

HRESULT BltFast(IDirectDrawSurface7 *dst, int x, int y, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags)
{
    // BltFast has no size of its own, so the Width and Height fields carry the destination x and
    // y.
    return AskThen([&] { return Forward->BltFast(dst, x, y, src, srcRect, flags); }, DDCallBltFast, dst, flags,
                   nullptr, x, y);
}

HRESULT Lock(IDirectDrawSurface7 *s, RECT *rect, DDSURFACEDESC2 *desc, DWORD flags)
{
    // The description goes as Out and the requested rectangle as Rect, so an answering hook can
    // fill the lock's results itself.
    return AskThen([&] { return Forward->Lock(s, rect, desc, flags); }, DDCallLock, s, flags, desc, 0, 0, 0, 0,
                   rect);
}

HRESULT Unlock(IDirectDrawSurface7 *s, RECT *rect)
{
    return AskThen([&] { return Forward->Unlock(s, rect); }, DDCallUnlock, s, 0, nullptr, 0, 0, 0, 0, rect);
}

HRESULT IsLost(IDirectDrawSurface7 *s)
{
    return AskThen([&] { return Forward->IsLost(s); }, DDCallIsLost, s, 0);
}

HRESULT Restore(IDirectDrawSurface7 *s)
{
    return AskThen([&] { return Forward->Restore(s); }, DDCallRestore, s, 0);
}

HRESULT GetAttachedSurface(IDirectDrawSurface7 *s, DWORD caps, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    return AskThen([&] { return Forward->GetAttachedSurface(s, caps, out); }, DDCallGetAttachedSurface, s, caps);
}

HRESULT AddAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attach)
{
    return AskThen([&] { return Forward->AddAttachedSurface(s, attach); }, DDCallAddAttachedSurface, s, 0);
}

HRESULT DeleteAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attached)
{
    // The surface being detached travels in Out, not Object.
    return AskThen([&] { return Forward->DeleteAttachedSurface(s, attached); }, DDCallDeleteAttachedSurface, s, 0,
                   attached);
}

HRESULT EnumAttachedSurfaces(IDirectDrawSurface7 *s, LPDDENUMSURFACESCALLBACK7 callback, void *context)
{
    return AskThen([&] { return Forward->EnumAttachedSurfaces(s, callback, context); },
                   DDCallEnumAttachedSurfaces, s, 0);
}

HRESULT GetSurfaceCaps(IDirectDrawSurface7 *s, DDSCAPS2 *caps)
{
    return AskThen([&] { return Forward->GetSurfaceCaps(s, caps); }, DDCallGetSurfaceCaps, s, 0, caps);
}

HRESULT SurfaceGetDC(IDirectDrawSurface7 *s, HDC *dc)
{
    *dc = nullptr;
    return AskThen([&] { return Forward->SurfaceGetDC(s, dc); }, DDCallSurfaceGetDC, s, 0);
}

HRESULT SurfaceReleaseDC(IDirectDrawSurface7 *s, HDC dc)
{
    return AskThen([&] { return Forward->SurfaceReleaseDC(s, dc); }, DDCallSurfaceReleaseDC, s, 0, dc);
}

HRESULT SetColorKey(IDirectDrawSurface7 *s, DWORD flags, DDCOLORKEY *key)
{
    // The key's low value goes into Width as an int: a 16-bit key of 0xF81F records 63519.
    return AskThen([&] { return Forward->SetColorKey(s, flags, key); }, DDCallSetColorKey, s, flags, key,
                   (int)key->dwColorSpaceLowValue);
}

HRESULT SetClipper(IDirectDrawSurface7 *s, IDirectDrawClipper *clipper)
{
    return AskThen([&] { return Forward->SetClipper(s, clipper); }, DDCallSetClipper, s, 0, clipper);
}

HRESULT SetPalette(IDirectDrawSurface7 *s, IDirectDrawPalette *palette)
{
    return AskThen([&] { return Forward->SetPalette(s, palette); }, DDCallSetPalette, s, 0, palette);
}

HRESULT IsLostSurface4(IDirectDrawSurface4 *s)
{
    // The version 4 surface entries share the version 7 ids, so a hook answering DDCallIsLost or
    // DDCallRestore affects both.
    return AskThen([&] { return Forward->IsLostSurface4(s); }, DDCallIsLost, s, 0);
}

HRESULT RestoreSurface4(IDirectDrawSurface4 *s)
{
    return AskThen([&] { return Forward->RestoreSurface4(s); }, DDCallRestore, s, 0);
}

HRESULT SetClipperWindow(IDirectDrawClipper *clipper, HWND window)
{
    return AskThen([&] { return Forward->SetClipperWindow(clipper, window); }, DDCallSetClipperWindow, clipper, 0,
                   window);
}

HRESULT SetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    // Width carries the entry count and Out the entries; the first index is not recorded.
    return AskThen([&] { return Forward->SetPaletteEntries(palette, first, count, entries); },
                   DDCallSetPaletteEntries, palette, 0, entries, count);
}

HRESULT GetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    return AskThen([&] { return Forward->GetPaletteEntries(palette, first, count, entries); },
                   DDCallGetPaletteEntries, palette, 0, entries, count);
}

HRESULT QueryInterface(IUnknown *object, REFIID iid, void **out)
{
    *out = nullptr;
    return AskThen([&] { return Forward->QueryInterface(object, iid, out); }, DDCallQueryInterface, object, 0);
}

ULONG Release(IUnknown *object)
{
    bool done;
    Ask(DDCallRelease, object, 0, &done);
    // The hook's result is ignored: any answer, failure included, skips the real Release and
    // reports a count of 0, leaving the object's references untouched.
    return done ? 0 : Forward->Release(object);  // answered: the count reads 0
}

// A GDI call asked of the hook: true when the hook answered in its place,
// with *refused set for a failure answer.
bool AskGdi(DDCallId id, const void *object, uint32_t flags, bool *refused, int w = 0, int h = 0)
{
    bool done;
    HRESULT hr = Ask(id, object, flags, &done, nullptr, w, h);
    *refused = FAILED(hr);
    return done;
}

HDC GetWindowDC(HWND window)
{
    bool refused;
    // An answered GetWindowDC gives null whether the hook succeeded or refused, as there is no DC
    // to hand back.
    return AskGdi(DDCallGetWindowDC, window, 0, &refused) ? nullptr : Forward->GetWindowDC(window);
}

int ReleaseWindowDC(HWND window, HDC dc)
{
    bool refused;
    // An answered release maps to 1 on success and 0 on refusal.
    if (AskGdi(DDCallReleaseWindowDC, window, 0, &refused)) return !refused;
    return Forward->ReleaseWindowDC(window, dc);
}

int GetDeviceCaps(HDC dc, int index)
{
    bool refused;
    // The index is recorded in Flags; an answered query reads 0 whatever the hook said.
    return AskGdi(DDCallGetDeviceCaps, dc, (uint32_t)index, &refused) ? 0 : Forward->GetDeviceCaps(dc, index);
}

HDC CreateCompatibleDC(HDC dc)
{
    bool refused;
    return AskGdi(DDCallCreateCompatibleDC, dc, 0, &refused) ? nullptr : Forward->CreateCompatibleDC(dc);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    bool refused;
    // Width and height go into the record; an answered request yields no bitmap.
    if (AskGdi(DDCallCreateCompatibleBitmap, dc, 0, &refused, width, height)) return nullptr;
    return Forward->CreateCompatibleBitmap(dc, width, height);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    bool refused;
    return AskGdi(DDCallSelectObject, dc, 0, &refused) ? nullptr : Forward->SelectObject(dc, object);
}

BOOL DeleteDC(HDC dc)
{
    bool refused;
    if (AskGdi(DDCallDeleteDC, dc, 0, &refused)) return !refused;
    return Forward->DeleteDC(dc);
}

BOOL DeleteObject(HGDIOBJ object)
{
    bool refused;
    if (AskGdi(DDCallDeleteObject, object, 0, &refused)) return !refused;
    return Forward->DeleteObject(object);
}

int GetDIBits(HDC dc, HBITMAP bitmap, int firstLine, int lines, void *bits, BITMAPINFO *info)
{
    bool refused;
    // Height carries the requested line count; a successful answer reports every line copied and a
    // refused one 0, without touching bits or info.
    if (AskGdi(DDCallGetDIBits, dc, 0, &refused, 0, lines)) return refused ? 0 : lines;
    return Forward->GetDIBits(dc, bitmap, firstLine, lines, bits, info);
}

BOOL GdiFlush()
{
    bool refused;
    if (AskGdi(DDCallGdiFlush, nullptr, 0, &refused)) return !refused;
    return Forward->GdiFlush();
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY)
{
    bool refused;
    if (AskGdi(DDCallBitBlt, dst, 0, &refused, width, height)) return !refused;
    return Forward->BitBlt(dst, x, y, width, height, src, srcX, srcY);
}

LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags)
{
    bool done;
    // A null mode records zero sizes.
    int w = mode ? (int)mode->dmPelsWidth : 0, h = mode ? (int)mode->dmPelsHeight : 0;
    int depth = mode ? (int)mode->dmBitsPerPel : 0;
    // Refresh is recorded only when dmFields marks the frequency as set; otherwise it is 0.
    int refresh = mode && (mode->dmFields & DM_DISPLAYFREQUENCY) ? (int)mode->dmDisplayFrequency : 0;
    HRESULT hr = Ask(DDCallChangeDisplaySettings, nullptr, flags, &done, mode, w, h, depth, refresh);
    // An answered change returns a DISP_CHANGE code rather than an HRESULT, with any failure
    // answer becoming DISP_CHANGE_FAILED.
    if (done) return FAILED(hr) ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
    return Forward->ChangeDisplaySettingsA(mode, flags);
}

int SetDIBitsToDevice(HDC dc, int width, int height, const void *bits, const BITMAPINFO *info)
{
    bool refused;
    // A successful answer reports all height scan lines as drawn.
    if (AskGdi(DDCallSetDIBitsToDevice, dc, 0, &refused, width, height)) return refused ? 0 : height;
    return Forward->SetDIBitsToDevice(dc, width, height, bits, info);
}

int StretchDIBits(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void *bits,
                  const BITMAPINFO *info)
{
    bool refused;
    if (AskGdi(DDCallStretchDIBits, dc, 0, &refused, dw, dh)) return refused ? 0 : dh;
    return Forward->StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, bits, info);
}

// The table that RecordDDCalls puts in DDCalls, so display code calling through DDCalls reaches
// the functions above.
const DDCallTable RecordingCalls = {MORVA_DD_CALL_SLOTS(MORVA_DD_CALL_NAME)};

}  // namespace

void RecordDDCalls(HRESULT (*hook)(DDCall *call))
{
    // Saving Forward only when the recording table is not yet in place keeps a second call from
    // saving the recording table itself as Forward, which would make every forwarded call loop
    // back here.
    if (DDCalls != &RecordingCalls) {
        Forward = DDCalls;
        DDCalls = &RecordingCalls;
    }
    // The hook is replaced on every call, so calling again while recording only swaps the hook.
    DDCallHook = hook;
}

void StopRecordingDDCalls()
{
    DDCallHook = nullptr;
    // The hook is cleared unconditionally, but DDCalls is put back only if it still points at the
    // recording table.
    if (DDCalls == &RecordingCalls) DDCalls = Forward;
}
