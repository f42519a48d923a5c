// Every DirectDraw and GDI call of the display goes through one table of
// functions. The real table (dd_calls_win.cpp) makes the plain calls; tests
// install a recording table over it that sees the flags passed and can make
// any call fail.
#pragma once
#include <windows.h>
#include <ddraw.h>

struct DDCallTable {
    // The DirectDraw object: CoCreateInstance, then IDirectDraw7.
    HRESULT (*CreateObject)(IDirectDraw7 **out);
    HRESULT (*Initialize)(IDirectDraw7 *dd, GUID *guid);
    HRESULT (*SetCooperativeLevel)(IDirectDraw7 *dd, HWND window, DWORD flags);
    HRESULT (*SetDisplayMode)(IDirectDraw7 *dd, int width, int height, int depth, int refresh);
    HRESULT (*RestoreDisplayMode)(IDirectDraw7 *dd);
    HRESULT (*GetDisplayMode)(IDirectDraw7 *dd, DDSURFACEDESC2 *desc);
    HRESULT (*CreateSurface)(IDirectDraw7 *dd, DDSURFACEDESC2 *desc, IDirectDrawSurface7 **out);
    HRESULT (*CreateClipper)(IDirectDraw7 *dd, IDirectDrawClipper **out);
    HRESULT (*CreatePalette)(IDirectDraw7 *dd, DWORD flags, PALETTEENTRY *entries, IDirectDrawPalette **out);
    HRESULT (*GetCaps)(IDirectDraw7 *dd, DDCAPS *caps);
    // The overlay probe asks the first interface for its caps.
    HRESULT (*GetFirstInterfaceCaps)(IDirectDraw *dd, DDCAPS *caps);
    HRESULT (*GetDeviceIdentifier)(IDirectDraw7 *dd, DDDEVICEIDENTIFIER2 *id);
    HRESULT (*GetAvailableVidMem)(IDirectDraw7 *dd, DWORD caps, DWORD *total, DWORD *free);
    HRESULT (*GetVerticalBlankStatus)(IDirectDraw7 *dd, BOOL *inBlank);
    HRESULT (*GetScanLine)(IDirectDraw7 *dd, DWORD *line);
    HRESULT (*WaitForVerticalBlank)(IDirectDraw7 *dd, DWORD flags);
    HRESULT (*FlipToGDISurface)(IDirectDraw7 *dd);

    // IDirectDrawSurface7.
    HRESULT (*Flip)(IDirectDrawSurface7 *s, DWORD flags);
    HRESULT (*Blt)(IDirectDrawSurface7 *dst, RECT *dstRect, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags,
                   DDBLTFX *fx);
    HRESULT (*BltFast)(IDirectDrawSurface7 *dst, int x, int y, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags);
    HRESULT (*Lock)(IDirectDrawSurface7 *s, RECT *rect, DDSURFACEDESC2 *desc, DWORD flags);
    HRESULT (*Unlock)(IDirectDrawSurface7 *s, RECT *rect);
    HRESULT (*IsLost)(IDirectDrawSurface7 *s);
    HRESULT (*Restore)(IDirectDrawSurface7 *s);
    HRESULT (*GetAttachedSurface)(IDirectDrawSurface7 *s, DWORD caps, IDirectDrawSurface7 **out);
    HRESULT (*AddAttachedSurface)(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attach);
    HRESULT (*DeleteAttachedSurface)(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attached);
    HRESULT (*EnumAttachedSurfaces)(IDirectDrawSurface7 *s, LPDDENUMSURFACESCALLBACK7 callback, void *context);
    HRESULT (*GetSurfaceCaps)(IDirectDrawSurface7 *s, DDSCAPS2 *caps);
    HRESULT (*SurfaceGetDC)(IDirectDrawSurface7 *s, HDC *dc);
    HRESULT (*SurfaceReleaseDC)(IDirectDrawSurface7 *s, HDC dc);
    HRESULT (*SetColorKey)(IDirectDrawSurface7 *s, DWORD flags, DDCOLORKEY *key);
    HRESULT (*SetClipper)(IDirectDrawSurface7 *s, IDirectDrawClipper *clipper);
    HRESULT (*SetPalette)(IDirectDrawSurface7 *s, IDirectDrawPalette *palette);
    // A movie's surface of the older interface: the same two calls.
    HRESULT (*IsLostSurface4)(IDirectDrawSurface4 *s);
    HRESULT (*RestoreSurface4)(IDirectDrawSurface4 *s);

    // Clippers, palettes and any interface.
    HRESULT (*SetClipperWindow)(IDirectDrawClipper *clipper, HWND window);
    HRESULT (*SetPaletteEntries)(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries);
    HRESULT (*GetPaletteEntries)(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries);
    HRESULT (*QueryInterface)(IUnknown *object, REFIID iid, void **out);
    ULONG (*Release)(IUnknown *object);

    // GDI, with the GDI calls' own failures (null, 0, FALSE).
    HDC (*GetWindowDC)(HWND window);
    int (*ReleaseWindowDC)(HWND window, HDC dc);
    int (*GetDeviceCaps)(HDC dc, int index);
    HDC (*CreateCompatibleDC)(HDC dc);
    HBITMAP (*CreateCompatibleBitmap)(HDC dc, int width, int height);
    HGDIOBJ (*SelectObject)(HDC dc, HGDIOBJ object);
    BOOL (*DeleteDC)(HDC dc);
    BOOL (*DeleteObject)(HGDIOBJ object);
    int (*GetDIBits)(HDC dc, HBITMAP bitmap, int firstLine, int lines, void *bits, BITMAPINFO *info);
    BOOL (*GdiFlush)();
    BOOL (*BitBlt)(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY);
    LONG (*ChangeDisplaySettingsA)(DEVMODEA *mode, DWORD flags);
    int (*SetDIBitsToDevice)(HDC dc, int width, int height, const void *bits, const BITMAPINFO *info);
    int (*StretchDIBits)(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void *bits,
                         const BITMAPINFO *info);
};

extern const DDCallTable *DDCalls;

// The slots in the record's order, one list from which the real table and the
// tests' recording table are both initialised, each from the functions of its
// own that bear the slots' names (the order is checked where the real table is
// made).
#define MORVA_DD_CALL_SLOTS(X) \
    X(CreateObject) X(Initialize) X(SetCooperativeLevel) X(SetDisplayMode) X(RestoreDisplayMode) X(GetDisplayMode) \
    X(CreateSurface) X(CreateClipper) X(CreatePalette) X(GetCaps) X(GetFirstInterfaceCaps) X(GetDeviceIdentifier) \
    X(GetAvailableVidMem) X(GetVerticalBlankStatus) X(GetScanLine) X(WaitForVerticalBlank) X(FlipToGDISurface) \
    X(Flip) X(Blt) X(BltFast) X(Lock) X(Unlock) X(IsLost) X(Restore) X(GetAttachedSurface) X(AddAttachedSurface) \
    X(DeleteAttachedSurface) X(EnumAttachedSurfaces) X(GetSurfaceCaps) X(SurfaceGetDC) X(SurfaceReleaseDC) \
    X(SetColorKey) X(SetClipper) X(SetPalette) X(IsLostSurface4) X(RestoreSurface4) X(SetClipperWindow) \
    X(SetPaletteEntries) X(GetPaletteEntries) X(QueryInterface) X(Release) X(GetWindowDC) X(ReleaseWindowDC) \
    X(GetDeviceCaps) X(CreateCompatibleDC) X(CreateCompatibleBitmap) X(SelectObject) X(DeleteDC) X(DeleteObject) \
    X(GetDIBits) X(GdiFlush) X(BitBlt) X(ChangeDisplaySettingsA) X(SetDIBitsToDevice) X(StretchDIBits)
#define MORVA_DD_CALL_NAME(slot) slot,
