// Every DirectDraw and GDI call of the display goes through these wrappers, so
// that tests can see the flags passed and make any call fail. Without a hook
// each wrapper is the plain call.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <stdint.h>

enum DDCallId {
    DDCallCreateObject,       // CoCreateInstance of the DirectDraw object
    DDCallInitialize,
    DDCallSetCooperativeLevel,
    DDCallSetDisplayMode,
    DDCallRestoreDisplayMode,
    DDCallGetDisplayMode,     // Out: the DDSURFACEDESC2 read
    DDCallCreateSurface,      // Flags: the DDSCAPS caps asked for
    DDCallCreateClipper,
    DDCallCreatePalette,
    DDCallGetCaps,
    DDCallGetDeviceIdentifier,
    DDCallGetAvailableVidMem,
    DDCallFlip,
    DDCallBlt,
    DDCallBltFast,
    DDCallLock,
    DDCallIsLost,
    DDCallRestore,
    DDCallGetAttachedSurface,
    DDCallAddAttachedSurface,
    DDCallGetVerticalBlankStatus,  // Out: the BOOL read
    DDCallGetScanLine,             // Out: the DWORD read
    DDCallWaitForVerticalBlank,
    DDCallFlipToGDISurface,
    DDCallSurfaceGetDC,
    DDCallChangeDisplaySettings,
    DDCallSetDIBitsToDevice,
    DDCallStretchDIBits,
    DDCallSetColorKey,             // Flags: DDCKEY flags; Width: the key's low value
    DDCallBitBlt,                  // Object: the destination DC
    DDCallRelease,                 // any DirectDraw interface
    DDCallUnlock,                  // Rect: the rectangle given back (null: the whole surface)
    DDCallSurfaceReleaseDC,        // Out: the DC given back
    DDCallGetWindowDC,             // Object: the window
    DDCallReleaseWindowDC,         // Object: the window
    DDCallGetDeviceCaps,           // Object: the DC; Flags: the index asked
    DDCallCreateCompatibleDC,      // Object: the DC it matches (null: the screen)
    DDCallCreateCompatibleBitmap,  // Object: the DC it matches
    DDCallSelectObject,            // Object: the DC
    DDCallDeleteDC,
    DDCallDeleteObject,
    DDCallGetDIBits,               // Object: the DC
    DDCallGdiFlush,
    DDCallSetClipper,              // Out: the clipper set (null: none)
    DDCallSetClipperWindow,        // Object: the clipper
    DDCallSetPalette,              // Out: the palette set
    DDCallSetPaletteEntries,       // Object: the palette; Width: the count
    DDCallGetPaletteEntries,       // Object: the palette; Width: the count
    DDCallQueryInterface,
    DDCallGetSurfaceCaps,          // Out: the DDSCAPS2 read
    DDCallDeleteAttachedSurface,
    DDCallEnumAttachedSurfaces,
    DDCallIdCount
};

struct DDCall {
    DDCallId Id;
    const void *Object;      // the interface called, or the window's DC
    uint32_t Flags;
    int Width, Height, Depth, Refresh;
    void *Out;               // the call's output, for a hook that answers itself
    const RECT *Rect;        // Lock: the rectangle asked for (null: the whole surface); Out the description
};

// A hook's answer DDSeamHandled means: the hook did the call (and filled Out);
// the wrapper returns success without calling. Any other answer but DD_OK is
// returned in place of the call's own.
const HRESULT DDSeamHandled = 0x00000D0D;
extern HRESULT (*DDCallHook)(DDCall *call);

// When set, the display mode read reports this pixel format in place of the
// desktop's, so that 16-bit and 8-bit screens can be tested on a 32-bit
// desktop (graph surfaces are made in the screen's format).
extern const DDPIXELFORMAT *ForcedScreenFormat;

HRESULT DDCreateObject(IDirectDraw7 **out);
HRESULT DDInitialize(IDirectDraw7 *dd, GUID *guid);
HRESULT DDSetCooperativeLevel(IDirectDraw7 *dd, HWND window, DWORD flags);
HRESULT DDSetDisplayMode(IDirectDraw7 *dd, int width, int height, int depth, int refresh);
HRESULT DDRestoreDisplayMode(IDirectDraw7 *dd);
HRESULT DDGetDisplayMode(IDirectDraw7 *dd, DDSURFACEDESC2 *desc);
HRESULT DDCreateSurface(IDirectDraw7 *dd, DDSURFACEDESC2 *desc, IDirectDrawSurface7 **out);
HRESULT DDCreateClipper(IDirectDraw7 *dd, IDirectDrawClipper **out);
HRESULT DDCreatePalette(IDirectDraw7 *dd, DWORD flags, PALETTEENTRY *entries, IDirectDrawPalette **out);
HRESULT DDGetCaps(IDirectDraw *dd, DDCAPS *caps);
HRESULT DDGetCaps(IDirectDraw7 *dd, DDCAPS *caps);
HRESULT DDGetDeviceIdentifier(IDirectDraw7 *dd, DDDEVICEIDENTIFIER2 *id);
HRESULT DDGetAvailableVidMem(IDirectDraw7 *dd, DWORD caps, DWORD *total, DWORD *free);
HRESULT DDFlip(IDirectDrawSurface7 *s, DWORD flags);
HRESULT DDBlt(IDirectDrawSurface7 *dst, RECT *dstRect, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags,
              DDBLTFX *fx);
HRESULT DDBltFast(IDirectDrawSurface7 *dst, int x, int y, IDirectDrawSurface7 *src, RECT *srcRect, DWORD flags);
HRESULT DDLock(IDirectDrawSurface7 *s, RECT *rect, DDSURFACEDESC2 *desc, DWORD flags);
HRESULT DDIsLost(IDirectDrawSurface7 *s);
HRESULT DDRestore(IDirectDrawSurface7 *s);
// A movie's surface of the older interface: the same two calls.
HRESULT DDIsLost(IDirectDrawSurface4 *s);
HRESULT DDRestore(IDirectDrawSurface4 *s);
HRESULT DDGetAttachedSurface(IDirectDrawSurface7 *s, DWORD caps, IDirectDrawSurface7 **out);
HRESULT DDAddAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attach);
HRESULT DDGetVerticalBlankStatus(IDirectDraw7 *dd, BOOL *inBlank);
HRESULT DDGetScanLine(IDirectDraw7 *dd, DWORD *line);
HRESULT DDWaitForVerticalBlank(IDirectDraw7 *dd, DWORD flags);
HRESULT DDFlipToGDISurface(IDirectDraw7 *dd);
HRESULT DDSurfaceGetDC(IDirectDrawSurface7 *s, HDC *dc);
HRESULT DDSetColorKey(IDirectDrawSurface7 *s, DWORD flags, DDCOLORKEY *key);
BOOL DDBitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY);
ULONG DDRelease(IUnknown *object);
HRESULT DDUnlock(IDirectDrawSurface7 *s, RECT *rect);
HRESULT DDSurfaceReleaseDC(IDirectDrawSurface7 *s, HDC dc);
HRESULT DDSetClipper(IDirectDrawSurface7 *s, IDirectDrawClipper *clipper);
HRESULT DDSetClipperWindow(IDirectDrawClipper *clipper, HWND window);
HRESULT DDSetPalette(IDirectDrawSurface7 *s, IDirectDrawPalette *palette);
HRESULT DDSetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries);
HRESULT DDGetPaletteEntries(IDirectDrawPalette *palette, int first, int count, PALETTEENTRY *entries);
HRESULT DDQueryInterface(IUnknown *object, REFIID iid, void **out);
HRESULT DDGetSurfaceCaps(IDirectDrawSurface7 *s, DDSCAPS2 *caps);
HRESULT DDDeleteAttachedSurface(IDirectDrawSurface7 *s, IDirectDrawSurface7 *attached);
HRESULT DDEnumAttachedSurfaces(IDirectDrawSurface7 *s, LPDDENUMSURFACESCALLBACK7 callback, void *context);
// GDI. A refused call answers as the call's own failure (null, 0, FALSE).
HDC DDGetWindowDC(HWND window);
int DDReleaseWindowDC(HWND window, HDC dc);
int DDGetDeviceCaps(HDC dc, int index);
HDC DDCreateCompatibleDC(HDC dc);
HBITMAP DDCreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ DDSelectObject(HDC dc, HGDIOBJ object);
BOOL DDDeleteDC(HDC dc);
BOOL DDDeleteObject(HGDIOBJ object);
int DDGetDIBits(HDC dc, HBITMAP bitmap, int firstLine, int lines, void *bits, BITMAPINFO *info);
BOOL DDGdiFlush();
LONG DDChangeDisplaySettings(DEVMODEA *mode, DWORD flags);
int DDSetDIBitsToDevice(HDC dc, int width, int height, const void *bits, const BITMAPINFO *info);
int DDStretchDIBits(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void *bits,
                    const BITMAPINFO *info);
