// The real calls of the display's DirectDraw and GDI table. The platform's
// functions are called by their global names (::), as some share a slot's name.
#include "graphics/dd_calls.h"
#include <stddef.h>

// The list of slots in the record's order, every slot once.
#define MORVA_DD_CALL_INDEX(slot) DDSlot##slot,
// Each slot gets its index in the list, and DDSlotCount becomes the number of listed slots, so the
// checks below can compare the list with the record's layout.
enum { MORVA_DD_CALL_SLOTS(MORVA_DD_CALL_INDEX) DDSlotCount };
#undef MORVA_DD_CALL_INDEX
// For each slot, its offset in DDCallTable must equal its list index times a pointer's size. This
// holds only while the list names the fields in the record's order, and the positional initialiser
// of PlatformCalls depends on that order. The check also assumes every function pointer has the
// size of void *.
#define MORVA_DD_CALL_PLACE(slot) \
    static_assert(offsetof(DDCallTable, slot) == DDSlot##slot * sizeof(void *), #slot " out of place in the list");
MORVA_DD_CALL_SLOTS(MORVA_DD_CALL_PLACE)
#undef MORVA_DD_CALL_PLACE
static_assert(sizeof(DDCallTable) == DDSlotCount * sizeof(void *), "a slot missing from the list");

namespace {

// The out pointer is cleared first, so a failed creation leaves null rather than a stale value.
// CoCreateInstance needs COM initialised on the calling thread. An object made this way still goes
// through the Initialize slot before use.
HRESULT CreateObject(IDirectDraw7 **out)
{
    *out = nullptr;
    return ::CoCreateInstance(CLSID_DirectDraw7, nullptr, CLSCTX_ALL, IID_IDirectDraw7, (void **)out);
}

HRESULT Initialize(IDirectDraw7 *dd, GUID *guid) { return dd->Initialize(guid); }
HRESULT SetCooperativeLevel(IDirectDraw7 *dd, HWND window, DWORD flags)
{
    return dd->SetCooperativeLevel(window, flags);
}
HRESULT SetDisplayMode(IDirectDraw7 *dd, int width, int height, int depth, int refresh)
{
    // The mode change is always requested with no flags.
    return dd->SetDisplayMode(width, height, depth, refresh, 0);
}
HRESULT RestoreDisplayMode(IDirectDraw7 *dd) { return dd->RestoreDisplayMode(); }
HRESULT GetDisplayMode(IDirectDraw7 *dd, DDSURFACEDESC2 *desc) { return dd->GetDisplayMode(desc); }

HRESULT CreateSurface(IDirectDraw7 *dd, DDSURFACEDESC2 *desc, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    // The trailing null is the COM outer unknown, which DirectDraw requires to be null. The
    // clipper and palette creations below pass null the same way.
    return dd->CreateSurface(desc, out, nullptr);
}

HRESULT CreateClipper(IDirectDraw7 *dd, IDirectDrawClipper **out)
{
    *out = nullptr;
    return dd->CreateClipper(0, out, nullptr);
}

HRESULT CreatePalette(IDirectDraw7 *dd, DWORD flags, PALETTEENTRY *entries, IDirectDrawPalette **out)
{
    *out = nullptr;
    return dd->CreatePalette(flags, entries, out, nullptr);
}

// Only the driver's caps are asked for; the second, emulation caps argument is null. The
// first-interface version below does the same.
HRESULT GetCaps(IDirectDraw7 *dd, DDCAPS *caps) { return dd->GetCaps(caps, nullptr); }
HRESULT GetFirstInterfaceCaps(IDirectDraw *dd, DDCAPS *caps) { return dd->GetCaps(caps, nullptr); }
HRESULT GetDeviceIdentifier(IDirectDraw7 *dd, DDDEVICEIDENTIFIER2 *id) { return dd->GetDeviceIdentifier(id, 0); }

// The caps bits are wrapped in a zeroed DDSCAPS2, so dwCaps is the only member that can be set
// when asking for video memory.
HRESULT GetAvailableVidMem(IDirectDraw7 *dd, DWORD caps, DWORD *total, DWORD *free)
{
    DDSCAPS2 c = {};
    c.dwCaps = caps;
    return dd->GetAvailableVidMem(&c, total, free);
}

HRESULT GetVerticalBlankStatus(IDirectDraw7 *dd, BOOL *inBlank) { return dd->GetVerticalBlankStatus(inBlank); }
HRESULT GetScanLine(IDirectDraw7 *dd, DWORD *line) { return dd->GetScanLine(line); }
HRESULT WaitForVerticalBlank(IDirectDraw7 *dd, DWORD flags) { return dd->WaitForVerticalBlank(flags, nullptr); }
HRESULT FlipToGDISurface(IDirectDraw7 *dd) { return dd->FlipToGDISurface(); }

// A null target flips to the next surface in the surface's flip chain.
HRESULT Flip(IDirectDrawSurface7 *s, DWORD flags) { return s->Flip(nullptr, flags); }

HRESULT Blt(IDirectDrawSurface7 *dst, RECT *dstRect, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags,
            DDBLTFX *fx)
{
    return dst->Blt(dstRect, src, srcRect, flags, fx);
}

HRESULT BltFast(IDirectDrawSurface7 *dst, int x, int y, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags)
{
    return dst->BltFast(x, y, src, srcRect, flags);
}

HRESULT Lock(IDirectDrawSurface7 *s, RECT *rect, DDSURFACEDESC2 *desc, DWORD flags)
{
    return s->Lock(rect, desc, flags, nullptr);
}

HRESULT Unlock(IDirectDrawSurface7 *s, RECT *rect) { return s->Unlock(rect); }
HRESULT IsLost(IDirectDrawSurface7 *s) { return s->IsLost(); }
HRESULT Restore(IDirectDrawSurface7 *s) { return s->Restore(); }

// The out pointer is cleared first, and the caps bits are wrapped in a zeroed DDSCAPS2 as in
// GetAvailableVidMem.
HRESULT GetAttachedSurface(IDirectDrawSurface7 *s, DWORD caps, IDirectDrawSurface7 **out)
{
    *out = nullptr;
    DDSCAPS2 c = {};
    c.dwCaps = caps;
    return s->GetAttachedSurface(&c, out);
}

HRESULT AddAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attach)
{
    return s->AddAttachedSurface(attach);
}

HRESULT DeleteAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attached)
{
    return s->DeleteAttachedSurface(0, attached);
}

// The platform method takes the context before the callback, the reverse of the slot's order.
HRESULT EnumAttachedSurfaces(IDirectDrawSurface7 *s, LPDDENUMSURFACESCALLBACK7 callback, void *context)
{
    return s->EnumAttachedSurfaces(context, callback);
}

HRESULT GetSurfaceCaps(IDirectDrawSurface7 *s, DDSCAPS2 *caps) { return s->GetCaps(caps); }

HRESULT SurfaceGetDC(IDirectDrawSurface7 *s, HDC *dc)
{
    *dc = nullptr;
    return s->GetDC(dc);
}

HRESULT SurfaceReleaseDC(IDirectDrawSurface7 *s, HDC dc) { return s->ReleaseDC(dc); }
HRESULT SetColorKey(IDirectDrawSurface7 *s, DWORD flags, DDCOLORKEY *key) { return s->SetColorKey(flags, key); }
HRESULT SetClipper(IDirectDrawSurface7 *s, IDirectDrawClipper *clipper) { return s->SetClipper(clipper); }
HRESULT SetPalette(IDirectDrawSurface7 *s, IDirectDrawPalette *palette) { return s->SetPalette(palette); }
HRESULT IsLostSurface4(IDirectDrawSurface4 *s) { return s->IsLost(); }
HRESULT RestoreSurface4(IDirectDrawSurface4 *s) { return s->Restore(); }

HRESULT SetClipperWindow(IDirectDrawClipper *clipper, HWND window) { return clipper->SetHWnd(0, window); }

HRESULT SetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    return palette->SetEntries(0, first, count, entries);
}

HRESULT GetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries)
{
    return palette->GetEntries(0, first, count, entries);
}

// The out pointer is cleared first, so a failed query leaves null.
HRESULT QueryInterface(IUnknown *object, REFIID iid, void **out)
{
    *out = nullptr;
    return object->QueryInterface(iid, out);
}

ULONG Release(IUnknown *object) { return object->Release(); }

// The slot's name differs from the call: ::GetDC returns the DC of the window's client area.
// ReleaseWindowDC must release it on the same window.
HDC GetWindowDC(HWND window) { return ::GetDC(window); }
int ReleaseWindowDC(HWND window, HDC dc) { return ::ReleaseDC(window, dc); }
// The :: is needed on these calls. An unqualified name would find this namespace's function with
// the same name and signature, which would then call itself without end.
int GetDeviceCaps(HDC dc, int index) { return ::GetDeviceCaps(dc, index); }
HDC CreateCompatibleDC(HDC dc) { return ::CreateCompatibleDC(dc); }
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) { return ::CreateCompatibleBitmap(dc, width, height); }
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return ::SelectObject(dc, object); }
BOOL DeleteDC(HDC dc) { return ::DeleteDC(dc); }
BOOL DeleteObject(HGDIOBJ object) { return ::DeleteObject(object); }

int GetDIBits(HDC dc, HBITMAP bitmap, int firstLine, int lines, void *bits, BITMAPINFO *info)
{
    // Colours in the bitmap info are always taken as RGB values, not palette indices.
    return ::GetDIBits(dc, bitmap, firstLine, lines, bits, info, DIB_RGB_COLORS);
}

BOOL GdiFlush() { return ::GdiFlush(); }

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY)
{
    // The raster operation is fixed to a plain copy.
    return ::BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags) { return ::ChangeDisplaySettingsA(mode, flags); }

int SetDIBitsToDevice(HDC dc, int width, int height, const void *bits, const BITMAPINFO *info)
{
    return ::SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, bits, info, DIB_RGB_COLORS);
}

int StretchDIBits(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void *bits,
                  const BITMAPINFO *info)
{
    // This is a plain copy with RGB colours, as in GetDIBits.
    return ::StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, bits, info, DIB_RGB_COLORS, SRCCOPY);
}

// Each slot expands to the function above with the same name, in list order; the static_asserts
// guarantee that order matches the fields.
const DDCallTable PlatformCalls = {MORVA_DD_CALL_SLOTS(MORVA_DD_CALL_NAME)};

}  // namespace

// The pointer refers to the real calls until something assigns another table.
const DDCallTable *DDCalls = &PlatformCalls;
