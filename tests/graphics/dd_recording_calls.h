// The display's DirectDraw and GDI table for tests: each call is first put to
// a hook as a record (which call, on which object, with which flags and
// sizes); the hook lets it through to the table that was in place, answers it
// itself, or fails it.
#pragma once
#include "graphics/dd_calls.h"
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
// the recording table reports success without calling. Any other answer but
// DD_OK is returned in place of the call's own (a GDI call answers with its
// own failure value).
const HRESULT DDSeamHandled = 0x00000D0D;
extern HRESULT (*DDCallHook)(DDCall *call);

// When set, the display mode read reports this pixel format in place of the
// desktop's, so that 16-bit and 8-bit screens can be tested on a 32-bit
// desktop (graph surfaces are made in the screen's format).
extern const DDPIXELFORMAT *ForcedScreenFormat;

// Puts the recording table in place over the installed one (once) with the
// hook given; StopRecordingDDCalls puts the table before it back.
void RecordDDCalls(HRESULT (*hook)(DDCall *call));
void StopRecordingDDCalls();
