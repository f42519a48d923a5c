/*
 * Wraps each DirectDraw and GDI call of the display so that an optional global hook, DDCallHook,
 * sees the call's id, object, flags and numbers before it runs, and can let it through, answer it,
 * or fail it. Ask builds the DDCall and turns the hook's result into a done flag and an HRESULT.
 * AskOut and AskOutThen only reorder that, with the real call held in a lambda that runs when done
 * stays false. AskGdi maps the answer onto each GDI call's own return values. DDGetDisplayMode
 * also applies ForcedScreenFormat after the real read.
 */
#include "graphics/dd_seam.h"

// Null unless set, so until a test sets it every wrapper makes the plain call.
HRESULT (*DDCallHook)(DDCall *call);
// Replaces only the pixel format in what DDGetDisplayMode reads; width, height and the other
// fields still come from the device.
const DDPIXELFORMAT *ForcedScreenFormat;

// Asks the hook first. DD_OK: make the call; DDSeamHandled: report success
// without calling (*done set); anything else: that result without calling.
static HRESULT Ask(DDCallId id, const void *object, uint32_t flags, bool *done, void *out = nullptr,
                   int w = 0, int h = 0, int depth = 0, int refresh = 0, const RECT *rect = nullptr)
{
    *done = false;
    // With no hook, done stays false and the caller makes the real call.
    if (!DDCallHook) return DD_OK;
    // The w, h, depth and refresh slots hold whatever numbers each wrapper passes, and not always
    // a size: BltFast puts its x and y there, SetColorKey the key's low value, and the palette
    // calls the count.
    DDCall call = {id, object, flags, w, h, depth, refresh, out, rect};
    HRESULT hr = DDCallHook(&call);
    if (hr == DD_OK) return DD_OK;
    *done = true;
    // Example: a hook returning DDERR_SURFACELOST sets done and that error reaches the caller. A
    // hook returning DDSeamHandled also sets done, but the caller sees DD_OK.
    return hr == DDSeamHandled ? DD_OK : hr;
}

// The same with the output pointer in its place among the arguments.
static HRESULT AskOut(DDCallId id, const void *object, uint32_t flags, void *out, bool *done, int w = 0,
                      int h = 0, int depth = 0, int refresh = 0)
{
    return Ask(id, object, flags, done, out, w, h, depth, refresh);
}

// Asks the hook, and makes the call unless the hook answered.
template <class Call>
static HRESULT AskOutThen(Call call, DDCallId id, const void *object, uint32_t flags, void *out, int w = 0,
                          int h = 0, int depth = 0, int refresh = 0)
{
    bool done;
    HRESULT hr = AskOut(id, object, flags, out, &done, w, h, depth, refresh);
    // The lambda captures the wrapper's arguments by reference and runs only when the hook let the
    // call through, so the real call gets the same pointers the hook was shown.
    return done ? hr : call();
}

HRESULT DDCreateObject(IDirectDraw7 **out)
{
    *out = nullptr;
    bool done;
    // *out was cleared before the hook is asked, so a hook that answers without filling it leaves
    // the caller a null pointer rather than an old value. The other creating wrappers do the same.
    HRESULT hr = AskOut(DDCallCreateObject, nullptr, 0, out, &done);
    if (done) return hr;
    // Because the object comes from CoCreateInstance, COM must be initialised on this thread, and
    // the object must still go through DDInitialize before use.
    return CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, (void **)out);
}

HRESULT DDInitialize(IDirectDraw7 *dd, GUID *guid)
{
    return AskOutThen([&] { return dd->Initialize(guid); }, DDCallInitialize, dd, 0, nullptr);
}

HRESULT DDSetCooperativeLevel(IDirectDraw7 *dd, HWND window, DWORD flags)
{
    return AskOutThen([&] { return dd->SetCooperativeLevel(window, flags); },
                      DDCallSetCooperativeLevel, dd, flags, nullptr);
}

HRESULT DDSetDisplayMode(IDirectDraw7 *dd, int width, int height, int depth, int refresh)
{
    return AskOutThen([&] { return dd->SetDisplayMode(width, height, depth, refresh, 0); },
                      DDCallSetDisplayMode, dd, 0, nullptr, width, height, depth, refresh);
}

HRESULT DDRestoreDisplayMode(IDirectDraw7 *dd)
{
    return AskOutThen([&] { return dd->RestoreDisplayMode(); }, DDCallRestoreDisplayMode, dd, 0, nullptr);
}

HRESULT DDGetDisplayMode(IDirectDraw7 *dd, DDSURFACEDESC2 *desc)
{
    // The real mode is read first, so that a hook may change what it says.
    HRESULT hr = dd->GetDisplayMode(desc);
    // If the real read fails, neither the forced format nor the hook is applied.
    if (FAILED(hr)) return hr;
    if (ForcedScreenFormat) desc->ddpfPixelFormat = *ForcedScreenFormat;
    bool done;
    // The hook sees desc already holding the real mode and any forced format, and may edit it. Its
    // result replaces hr only when it answered.
    HRESULT asked = AskOut(DDCallGetDisplayMode, dd, 0, desc, &done);
    return done ? asked : hr;
}

HRESULT DDCreateSurface(IDirectDraw7 *dd, DDSURFACEDESC2 *desc, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    bool done;
    // Only the caps word, width and height reach the hook. Out is null here, so a handled answer
    // returns DD_OK with *out still null.
    HRESULT hr = AskOut(DDCallCreateSurface, dd, desc->ddsCaps.dwCaps, nullptr, &done, (int)desc->dwWidth,
                        (int)desc->dwHeight);
    return done ? hr : dd->CreateSurface(desc, out, nullptr);
}

HRESULT DDCreateClipper(IDirectDraw7 *dd, IDirectDrawClipper **out)
{
    *out = nullptr;
    return AskOutThen([&] { return dd->CreateClipper(0, out, nullptr); }, DDCallCreateClipper, dd, 0, nullptr);
}

HRESULT DDCreatePalette(IDirectDraw7 *dd, DWORD flags, PALETTEENTRY *entries, IDirectDrawPalette **out)
{
    *out = nullptr;
    return AskOutThen([&] { return dd->CreatePalette(flags, entries, out, nullptr); },
                      DDCallCreatePalette, dd, flags, nullptr);
}

HRESULT DDGetCaps(IDirectDraw *dd, DDCAPS *caps)
{
    // Both overloads pass caps as Out, so a hook answering for either interface can fill it.
    return AskOutThen([&] { return dd->GetCaps(caps, nullptr); }, DDCallGetCaps, dd, 0, caps);
}

HRESULT DDGetCaps(IDirectDraw7 *dd, DDCAPS *caps)
{
    return AskOutThen([&] { return dd->GetCaps(caps, nullptr); }, DDCallGetCaps, dd, 0, caps);
}

HRESULT DDGetDeviceIdentifier(IDirectDraw7 *dd, DDDEVICEIDENTIFIER2 *id)
{
    return AskOutThen([&] { return dd->GetDeviceIdentifier(id, 0); }, DDCallGetDeviceIdentifier, dd, 0, id);
}

HRESULT DDGetAvailableVidMem(IDirectDraw7 *dd, DWORD caps, DWORD *total, DWORD *free)
{
    bool done;
    // The hook is shown only the caps word. total and free are not given to it, so an answer
    // leaves them as the caller set them.
    HRESULT hr = AskOut(DDCallGetAvailableVidMem, dd, caps, nullptr, &done);
    if (done) return hr;
    // Zeroed so that dwCaps is the only part of the request.
    DDSCAPS2 c = {};
    c.dwCaps = caps;
    return dd->GetAvailableVidMem(&c, total, free);
}

HRESULT DDFlip(IDirectDrawSurface7 *s, DWORD flags)
{
    return AskOutThen([&] { return s->Flip(nullptr, flags); }, DDCallFlip, s, flags, nullptr);
}

HRESULT DDBlt(IDirectDrawSurface7 *dst, RECT *dstRect, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags,
              DDBLTFX *fx)
{
    bool done;
    // A null dstRect means the whole surface and is shown as 0 by 0. Otherwise, for example,
    // {10,20,110,70} gives w 100 and h 50.
    int w = dstRect ? dstRect->right - dstRect->left : 0, h = dstRect ? dstRect->bottom - dstRect->top : 0;
    HRESULT hr = AskOut(DDCallBlt, dst, flags, nullptr, &done, w, h);
    return done ? hr : dst->Blt(dstRect, src, srcRect, flags, fx);
}

HRESULT DDBltFast(IDirectDrawSurface7 *dst, int x, int y, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags)
{
    return AskOutThen([&] { return dst->BltFast(x, y, src, srcRect, flags); },
                      DDCallBltFast, dst, flags, nullptr, x, y);
}

HRESULT DDLock(IDirectDrawSurface7 *s, RECT *rect, DDSURFACEDESC2 *desc, DWORD flags)
{
    bool done;
    // Lock and Unlock call Ask directly because only they carry a rectangle. desc is the Out, so a
    // hook that handles the lock must supply the description, lpSurface included.
    HRESULT hr = Ask(DDCallLock, s, flags, &done, desc, 0, 0, 0, 0, rect);
    return done ? hr : s->Lock(rect, desc, flags, nullptr);
}

HRESULT DDIsLost(IDirectDrawSurface7 *s)
{
    return AskOutThen([&] { return s->IsLost(); }, DDCallIsLost, s, 0, nullptr);
}

HRESULT DDRestore(IDirectDrawSurface7 *s)
{
    return AskOutThen([&] { return s->Restore(); }, DDCallRestore, s, 0, nullptr);
}

HRESULT DDIsLost(IDirectDrawSurface4 *s)
{
    return AskOutThen([&] { return s->IsLost(); }, DDCallIsLost, s, 0, nullptr);
}

HRESULT DDRestore(IDirectDrawSurface4 *s)
{
    return AskOutThen([&] { return s->Restore(); }, DDCallRestore, s, 0, nullptr);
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
    return AskOutThen([&] { return s->AddAttachedSurface(attach); }, DDCallAddAttachedSurface, s, 0, nullptr);
}

HRESULT DDGetVerticalBlankStatus(IDirectDraw7 *dd, BOOL *inBlank)
{
    return AskOutThen([&] { return dd->GetVerticalBlankStatus(inBlank); },
                      DDCallGetVerticalBlankStatus, dd, 0, inBlank);
}

HRESULT DDGetScanLine(IDirectDraw7 *dd, DWORD *line)
{
    return AskOutThen([&] { return dd->GetScanLine(line); }, DDCallGetScanLine, dd, 0, line);
}

HRESULT DDWaitForVerticalBlank(IDirectDraw7 *dd, DWORD flags)
{
    return AskOutThen([&] { return dd->WaitForVerticalBlank(flags, nullptr); },
                      DDCallWaitForVerticalBlank, dd, flags, nullptr);
}

HRESULT DDFlipToGDISurface(IDirectDraw7 *dd)
{
    return AskOutThen([&] { return dd->FlipToGDISurface(); }, DDCallFlipToGDISurface, dd, 0, nullptr);
}

HRESULT DDSurfaceGetDC(IDirectDrawSurface7 *s, HDC *dc)
{
    *dc = nullptr;
    return AskOutThen([&] { return s->GetDC(dc); }, DDCallSurfaceGetDC, s, 0, nullptr);
}

HRESULT DDSetColorKey(IDirectDrawSurface7 *s, DWORD flags, DDCOLORKEY *key)
{
    // key must not be null: its low value is read for the width slot before the hook is asked.
    return AskOutThen([&] { return s->SetColorKey(flags, key); },
                      DDCallSetColorKey, s, flags, key, (int)key->dwColorSpaceLowValue);
}

ULONG DDRelease(IUnknown *object)
{
    bool done;
    // The result is dropped: any answer, failure or DDSeamHandled alike, skips the real Release.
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
    return AskOutThen([&] { return s->ReleaseDC(dc); }, DDCallSurfaceReleaseDC, s, 0, dc);
}

HRESULT DDSetClipper(IDirectDrawSurface7 *s, IDirectDrawClipper *clipper)
{
    return AskOutThen([&] { return s->SetClipper(clipper); }, DDCallSetClipper, s, 0, clipper);
}

HRESULT DDSetClipperWindow(IDirectDrawClipper *clipper, HWND window)
{
    return AskOutThen([&] { return clipper->SetHWnd(0, window); }, DDCallSetClipperWindow, clipper, 0, window);
}

HRESULT DDSetPalette(IDirectDrawSurface7 *s, IDirectDrawPalette *palette)
{
    return AskOutThen([&] { return s->SetPalette(palette); }, DDCallSetPalette, s, 0, palette);
}

HRESULT DDSetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    // count goes in the width slot. first is not shown to the hook.
    return AskOutThen([&] { return palette->SetEntries(0, first, count, entries); },
                      DDCallSetPaletteEntries, palette, 0, entries, count);
}

HRESULT DDGetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    return AskOutThen([&] { return palette->GetEntries(0, first, count, entries); },
                      DDCallGetPaletteEntries, palette, 0, entries, count);
}

HRESULT DDQueryInterface(IUnknown *object, REFIID iid, void **out)
{
    *out = nullptr;
    return AskOutThen([&] { return object->QueryInterface(iid, out); }, DDCallQueryInterface, object, 0, nullptr);
}

HRESULT DDGetSurfaceCaps(IDirectDrawSurface7 *s, DDSCAPS2 *caps)
{
    return AskOutThen([&] { return s->GetCaps(caps); }, DDCallGetSurfaceCaps, s, 0, caps);
}

HRESULT DDDeleteAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attached)
{
    return AskOutThen([&] { return s->DeleteAttachedSurface(0, attached); },
                      DDCallDeleteAttachedSurface, s, 0, attached);
}

HRESULT DDEnumAttachedSurfaces(IDirectDrawSurface7 *s, LPDDENUMSURFACESCALLBACK7 callback, void *context)
{
    // EnumAttachedSurfaces takes the context before the callback, the reverse of this wrapper's
    // parameter order.
    return AskOutThen([&] { return s->EnumAttachedSurfaces(context, callback); },
                      DDCallEnumAttachedSurfaces, s, 0, nullptr);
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
    // An answered call yields null even for DDSeamHandled, since there is no handle to give back.
    // CreateCompatibleDC, CreateCompatibleBitmap and SelectObject do the same, and GetDeviceCaps
    // answers 0.
    if (AskGdi(DDCallGetWindowDC, window, 0, &refused)) return nullptr;
    return GetDC(window);
}

int DDReleaseWindowDC(HWND window, HDC dc)
{
    bool refused;
    // For a call whose result is a success flag, an answer gives 1 when the hook did not fail it
    // and 0 when it did.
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
    // An answer that is not a failure reports every requested line as copied, though the wrapper
    // writes nothing into bits.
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
    // Uses AskOut rather than AskGdi so that the hook's HRESULT maps straight to the BOOL.
    HRESULT hr = AskOut(DDCallBitBlt, dst, 0, nullptr, &done, width, height);
    if (done) return SUCCEEDED(hr);
    return BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

LONG DDChangeDisplaySettings(DEVMODEA *mode, DWORD flags)
{
    bool done;
    // A null mode (return to the registry mode) shows the hook zeros. Refresh is reported only
    // when DM_DISPLAYFREQUENCY is set, so a mode holding 60 without that flag shows refresh 0.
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
    // Always draws the whole image at the DC's top-left, starting at source 0,0 and covering
    // height scan lines. A handled answer likewise reports height lines.
    return SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, bits, info, DIB_RGB_COLORS);
}

int DDStretchDIBits(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void *bits,
                    const BITMAPINFO *info)
{
    bool done;
    HRESULT hr = AskOut(DDCallStretchDIBits, dc, 0, nullptr, &done, dw, dh);
    // A handled answer reports dh as the lines copied, in the form of StretchDIBits' own success
    // result.
    if (done) return FAILED(hr) ? 0 : dh;
    return StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, bits, info, DIB_RGB_COLORS, SRCCOPY);
}
