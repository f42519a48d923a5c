#include "graphics/dd_seam.h"

HRESULT (*DDCallHook)(DDCall *call);
const DDPIXELFORMAT *ForcedScreenFormat;

// Asks the hook first. DD_OK: make the call; DDSeamHandled: report success
// without calling (*done set); anything else: that result without calling.
static HRESULT Ask(DDCallId id, const void *object, uint32_t flags, bool *done, void *out = nullptr,
                   int w = 0, int h = 0, int depth = 0, int refresh = 0, const RECT *rect = nullptr)
{
    *done = false;
    if (!DDCallHook) return DD_OK;
    DDCall call = {id, object, flags, w, h, depth, refresh, out, rect};
    HRESULT hr = DDCallHook(&call);
    if (hr == DD_OK) return DD_OK;
    *done = true;
    return hr == DDSeamHandled ? DD_OK : hr;
}

// The same with the output pointer in its place among the arguments.
static HRESULT AskOut(DDCallId id, const void *object, uint32_t flags, void *out, bool *done, int w = 0,
                      int h = 0, int depth = 0, int refresh = 0)
{
    return Ask(id, object, flags, done, out, w, h, depth, refresh);
}

HRESULT DDCreateObject(IDirectDraw7 **out)
{
    *out = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallCreateObject, nullptr, 0, out, &done);
    if (done) return hr;
    return CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, (void **)out);
}

HRESULT DDInitialize(IDirectDraw7 *dd, GUID *guid)
{
    bool done;
    HRESULT hr = AskOut(DDCallInitialize, dd, 0, nullptr, &done);
    return done ? hr : dd->Initialize(guid);
}

HRESULT DDSetCooperativeLevel(IDirectDraw7 *dd, HWND window, DWORD flags)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetCooperativeLevel, dd, flags, nullptr, &done);
    return done ? hr : dd->SetCooperativeLevel(window, flags);
}

HRESULT DDSetDisplayMode(IDirectDraw7 *dd, int width, int height, int depth, int refresh)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetDisplayMode, dd, 0, nullptr, &done, width, height, depth, refresh);
    return done ? hr : dd->SetDisplayMode(width, height, depth, refresh, 0);
}

HRESULT DDRestoreDisplayMode(IDirectDraw7 *dd)
{
    bool done;
    HRESULT hr = AskOut(DDCallRestoreDisplayMode, dd, 0, nullptr, &done);
    return done ? hr : dd->RestoreDisplayMode();
}

HRESULT DDGetDisplayMode(IDirectDraw7 *dd, DDSURFACEDESC2 *desc)
{
    // The real mode is read first, so that a hook may change what it says.
    HRESULT hr = dd->GetDisplayMode(desc);
    if (FAILED(hr)) return hr;
    if (ForcedScreenFormat) desc->ddpfPixelFormat = *ForcedScreenFormat;
    bool done;
    HRESULT asked = AskOut(DDCallGetDisplayMode, dd, 0, desc, &done);
    return done ? asked : hr;
}

HRESULT DDCreateSurface(IDirectDraw7 *dd, DDSURFACEDESC2 *desc, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallCreateSurface, dd, desc->ddsCaps.dwCaps, nullptr, &done, (int)desc->dwWidth,
                        (int)desc->dwHeight);
    return done ? hr : dd->CreateSurface(desc, out, nullptr);
}

HRESULT DDCreateClipper(IDirectDraw7 *dd, IDirectDrawClipper **out)
{
    *out = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallCreateClipper, dd, 0, nullptr, &done);
    return done ? hr : dd->CreateClipper(0, out, nullptr);
}

HRESULT DDCreatePalette(IDirectDraw7 *dd, DWORD flags, PALETTEENTRY *entries, IDirectDrawPalette **out)
{
    *out = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallCreatePalette, dd, flags, nullptr, &done);
    return done ? hr : dd->CreatePalette(flags, entries, out, nullptr);
}

HRESULT DDGetCaps(IDirectDraw *dd, DDCAPS *caps)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetCaps, dd, 0, caps, &done);
    return done ? hr : dd->GetCaps(caps, nullptr);
}

HRESULT DDGetCaps(IDirectDraw7 *dd, DDCAPS *caps)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetCaps, dd, 0, caps, &done);
    return done ? hr : dd->GetCaps(caps, nullptr);
}

HRESULT DDGetDeviceIdentifier(IDirectDraw7 *dd, DDDEVICEIDENTIFIER2 *id)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetDeviceIdentifier, dd, 0, id, &done);
    return done ? hr : dd->GetDeviceIdentifier(id, 0);
}

HRESULT DDGetAvailableVidMem(IDirectDraw7 *dd, DWORD caps, DWORD *total, DWORD *free)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetAvailableVidMem, dd, caps, nullptr, &done);
    if (done) return hr;
    DDSCAPS2 c = {};
    c.dwCaps = caps;
    return dd->GetAvailableVidMem(&c, total, free);
}

HRESULT DDFlip(IDirectDrawSurface7 *s, DWORD flags)
{
    bool done;
    HRESULT hr = AskOut(DDCallFlip, s, flags, nullptr, &done);
    return done ? hr : s->Flip(nullptr, flags);
}

HRESULT DDBlt(IDirectDrawSurface7 *dst, RECT *dstRect, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags,
              DDBLTFX *fx)
{
    bool done;
    int w = dstRect ? dstRect->right - dstRect->left : 0, h = dstRect ? dstRect->bottom - dstRect->top : 0;
    HRESULT hr = AskOut(DDCallBlt, dst, flags, nullptr, &done, w, h);
    return done ? hr : dst->Blt(dstRect, src, srcRect, flags, fx);
}

HRESULT DDBltFast(IDirectDrawSurface7 *dst, int x, int y, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags)
{
    bool done;
    HRESULT hr = AskOut(DDCallBltFast, dst, flags, nullptr, &done, x, y);
    return done ? hr : dst->BltFast(x, y, src, srcRect, flags);
}

HRESULT DDLock(IDirectDrawSurface7 *s, RECT *rect, DDSURFACEDESC2 *desc, DWORD flags)
{
    bool done;
    HRESULT hr = Ask(DDCallLock, s, flags, &done, desc, 0, 0, 0, 0, rect);
    return done ? hr : s->Lock(rect, desc, flags, nullptr);
}

HRESULT DDIsLost(IDirectDrawSurface7 *s)
{
    bool done;
    HRESULT hr = AskOut(DDCallIsLost, s, 0, nullptr, &done);
    return done ? hr : s->IsLost();
}

HRESULT DDRestore(IDirectDrawSurface7 *s)
{
    bool done;
    HRESULT hr = AskOut(DDCallRestore, s, 0, nullptr, &done);
    return done ? hr : s->Restore();
}

HRESULT DDIsLost(IDirectDrawSurface4 *s)
{
    bool done;
    HRESULT hr = AskOut(DDCallIsLost, s, 0, nullptr, &done);
    return done ? hr : s->IsLost();
}

HRESULT DDRestore(IDirectDrawSurface4 *s)
{
    bool done;
    HRESULT hr = AskOut(DDCallRestore, s, 0, nullptr, &done);
    return done ? hr : s->Restore();
}

HRESULT DDGetAttachedSurface(IDirectDrawSurface7 *s, DWORD caps, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallGetAttachedSurface, s, caps, nullptr, &done);
    if (done) return hr;
    DDSCAPS2 c = {};
    c.dwCaps = caps;
    return s->GetAttachedSurface(&c, out);
}

HRESULT DDAddAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attach)
{
    bool done;
    HRESULT hr = AskOut(DDCallAddAttachedSurface, s, 0, nullptr, &done);
    return done ? hr : s->AddAttachedSurface(attach);
}

HRESULT DDGetVerticalBlankStatus(IDirectDraw7 *dd, BOOL *inBlank)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetVerticalBlankStatus, dd, 0, inBlank, &done);
    return done ? hr : dd->GetVerticalBlankStatus(inBlank);
}

HRESULT DDGetScanLine(IDirectDraw7 *dd, DWORD *line)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetScanLine, dd, 0, line, &done);
    return done ? hr : dd->GetScanLine(line);
}

HRESULT DDWaitForVerticalBlank(IDirectDraw7 *dd, DWORD flags)
{
    bool done;
    HRESULT hr = AskOut(DDCallWaitForVerticalBlank, dd, flags, nullptr, &done);
    return done ? hr : dd->WaitForVerticalBlank(flags, nullptr);
}

HRESULT DDFlipToGDISurface(IDirectDraw7 *dd)
{
    bool done;
    HRESULT hr = AskOut(DDCallFlipToGDISurface, dd, 0, nullptr, &done);
    return done ? hr : dd->FlipToGDISurface();
}

HRESULT DDSurfaceGetDC(IDirectDrawSurface7 *s, HDC *dc)
{
    *dc = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallSurfaceGetDC, s, 0, nullptr, &done);
    return done ? hr : s->GetDC(dc);
}

HRESULT DDSetColorKey(IDirectDrawSurface7 *s, DWORD flags, DDCOLORKEY *key)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetColorKey, s, flags, key, &done, (int)key->dwColorSpaceLowValue);
    return done ? hr : s->SetColorKey(flags, key);
}

ULONG DDRelease(IUnknown *object)
{
    bool done;
    HRESULT hr = AskOut(DDCallRelease, object, 0, nullptr, &done);
    (void)hr;
    return done ? 0 : object->Release();  // answered: the count reads 0
}

HRESULT DDUnlock(IDirectDrawSurface7 *s, RECT *rect)
{
    bool done;
    HRESULT hr = Ask(DDCallUnlock, s, 0, &done, nullptr, 0, 0, 0, 0, rect);
    return done ? hr : s->Unlock(rect);
}

HRESULT DDSurfaceReleaseDC(IDirectDrawSurface7 *s, HDC dc)
{
    bool done;
    HRESULT hr = AskOut(DDCallSurfaceReleaseDC, s, 0, dc, &done);
    return done ? hr : s->ReleaseDC(dc);
}

HRESULT DDSetClipper(IDirectDrawSurface7 *s, IDirectDrawClipper *clipper)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetClipper, s, 0, clipper, &done);
    return done ? hr : s->SetClipper(clipper);
}

HRESULT DDSetClipperWindow(IDirectDrawClipper *clipper, HWND window)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetClipperWindow, clipper, 0, window, &done);
    return done ? hr : clipper->SetHWnd(0, window);
}

HRESULT DDSetPalette(IDirectDrawSurface7 *s, IDirectDrawPalette *palette)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetPalette, s, 0, palette, &done);
    return done ? hr : s->SetPalette(palette);
}

HRESULT DDSetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetPaletteEntries, palette, 0, entries, &done, count);
    return done ? hr : palette->SetEntries(0, first, count, entries);
}

HRESULT DDGetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetPaletteEntries, palette, 0, entries, &done, count);
    return done ? hr : palette->GetEntries(0, first, count, entries);
}

HRESULT DDQueryInterface(IUnknown *object, REFIID iid, void **out)
{
    *out = nullptr;
    bool done;
    HRESULT hr = AskOut(DDCallQueryInterface, object, 0, nullptr, &done);
    return done ? hr : object->QueryInterface(iid, out);
}

HRESULT DDGetSurfaceCaps(IDirectDrawSurface7 *s, DDSCAPS2 *caps)
{
    bool done;
    HRESULT hr = AskOut(DDCallGetSurfaceCaps, s, 0, caps, &done);
    return done ? hr : s->GetCaps(caps);
}

HRESULT DDDeleteAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attached)
{
    bool done;
    HRESULT hr = AskOut(DDCallDeleteAttachedSurface, s, 0, attached, &done);
    return done ? hr : s->DeleteAttachedSurface(0, attached);
}

HRESULT DDEnumAttachedSurfaces(IDirectDrawSurface7 *s, LPDDENUMSURFACESCALLBACK7 callback, void *context)
{
    bool done;
    HRESULT hr = AskOut(DDCallEnumAttachedSurfaces, s, 0, nullptr, &done);
    return done ? hr : s->EnumAttachedSurfaces(context, callback);
}

// A GDI call asked of the hook: true when the hook answered in its place,
// with *refused set for a failure answer.
static bool AskGdi(DDCallId id, const void *object, uint32_t flags, bool *refused, int w = 0, int h = 0)
{
    bool done;
    HRESULT hr = AskOut(id, object, flags, nullptr, &done, w, h);
    *refused = FAILED(hr);
    return done;
}

HDC DDGetWindowDC(HWND window)
{
    bool refused;
    if (AskGdi(DDCallGetWindowDC, window, 0, &refused)) return nullptr;
    return GetDC(window);
}

int DDReleaseWindowDC(HWND window, HDC dc)
{
    bool refused;
    if (AskGdi(DDCallReleaseWindowDC, window, 0, &refused)) return !refused;
    return ReleaseDC(window, dc);
}

int DDGetDeviceCaps(HDC dc, int index)
{
    bool refused;
    if (AskGdi(DDCallGetDeviceCaps, dc, (uint32_t)index, &refused)) return 0;
    return GetDeviceCaps(dc, index);
}

HDC DDCreateCompatibleDC(HDC dc)
{
    bool refused;
    if (AskGdi(DDCallCreateCompatibleDC, dc, 0, &refused)) return nullptr;
    return CreateCompatibleDC(dc);
}

HBITMAP DDCreateCompatibleBitmap(HDC dc, int width, int height)
{
    bool refused;
    if (AskGdi(DDCallCreateCompatibleBitmap, dc, 0, &refused, width, height)) return nullptr;
    return CreateCompatibleBitmap(dc, width, height);
}

HGDIOBJ DDSelectObject(HDC dc, HGDIOBJ object)
{
    bool refused;
    if (AskGdi(DDCallSelectObject, dc, 0, &refused)) return nullptr;
    return SelectObject(dc, object);
}

BOOL DDDeleteDC(HDC dc)
{
    bool refused;
    if (AskGdi(DDCallDeleteDC, dc, 0, &refused)) return !refused;
    return DeleteDC(dc);
}

BOOL DDDeleteObject(HGDIOBJ object)
{
    bool refused;
    if (AskGdi(DDCallDeleteObject, object, 0, &refused)) return !refused;
    return DeleteObject(object);
}

int DDGetDIBits(HDC dc, HBITMAP bitmap, int firstLine, int lines, void *bits, BITMAPINFO *info)
{
    bool refused;
    if (AskGdi(DDCallGetDIBits, dc, 0, &refused, 0, lines)) return refused ? 0 : lines;
    return GetDIBits(dc, bitmap, firstLine, lines, bits, info, DIB_RGB_COLORS);
}

BOOL DDGdiFlush()
{
    bool refused;
    if (AskGdi(DDCallGdiFlush, nullptr, 0, &refused)) return !refused;
    return GdiFlush();
}

BOOL DDBitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY)
{
    bool done;
    HRESULT hr = AskOut(DDCallBitBlt, dst, 0, nullptr, &done, width, height);
    if (done) return SUCCEEDED(hr);
    return BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

LONG DDChangeDisplaySettings(DEVMODEA *mode, DWORD flags)
{
    bool done;
    int w = mode ? (int)mode->dmPelsWidth : 0, h = mode ? (int)mode->dmPelsHeight : 0;
    int depth = mode ? (int)mode->dmBitsPerPel : 0;
    int refresh = mode && (mode->dmFields & DM_DISPLAYFREQUENCY) ? (int)mode->dmDisplayFrequency : 0;
    HRESULT hr = AskOut(DDCallChangeDisplaySettings, nullptr, flags, mode, &done, w, h, depth, refresh);
    if (done) return FAILED(hr) ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
    return ChangeDisplaySettingsA(mode, flags);
}

int DDSetDIBitsToDevice(HDC dc, int width, int height, const void *bits, const BITMAPINFO *info)
{
    bool done;
    HRESULT hr = AskOut(DDCallSetDIBitsToDevice, dc, 0, nullptr, &done, width, height);
    if (done) return FAILED(hr) ? 0 : height;
    return SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, bits, info, DIB_RGB_COLORS);
}

int DDStretchDIBits(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void *bits,
                    const BITMAPINFO *info)
{
    bool done;
    HRESULT hr = AskOut(DDCallStretchDIBits, dc, 0, nullptr, &done, dw, dh);
    if (done) return FAILED(hr) ? 0 : dh;
    return StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, bits, info, DIB_RGB_COLORS, SRCCOPY);
}
