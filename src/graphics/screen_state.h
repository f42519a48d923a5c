// ScreenState: the display's one state block: the DirectDraw object and what is
// bound to it, the screen surfaces or software screens, the display mode and its
// settings, the present's counters and the measured frame timing.
#pragma once
#include "graphics/soft_bridge.h"
#include "image/pixel_format.h"
#include "memimg/memimg.h"
#include <windows.h>
#include <ddraw.h>
#include <stdint.h>

struct DisplayDeviceRecord {
    GUID Guid;                 // all zero for the primary display driver
    char DriverName[512];
    char Description[512];
    uint32_t TotalVideoMemory;
    int32_t Has3D;
    int32_t Valid;
};

struct ScreenState {
    DisplayDeviceRecord ChosenDevice;   // nothing fills it
    IDirectDraw7 *DirectDraw;
    IDirectDrawClipper *Clipper;
    IDirectDrawPalette *Palette;
    uint8_t DriverCaps[380];            // DDCAPS as read at start
    DisplayDeviceRecord DeviceTable[10];
    int32_t DeviceCount;
    GUID *DeviceGuid;                   // nothing sets it
    PixelFormat ScreenFormat;
    DDPixelFormatRecord ScreenDDFormat;
    int32_t ScreenFormatClass;          // 0 RGB565, 1 RGB555, 2 XRGB8888, 3 other
    int32_t Width, Height;              // 0: unset, read as 640 by 480
    int32_t ColorDepth;                 // 0: unset, 16 at start
    int32_t RefreshRate;                // 0: the driver's choice
    int32_t GraphColorDepth;            // 0: unset, read as 16
    uint32_t CooperativeLevel;
    int32_t OverlayFormatIndex;         // -1: no overlay
    SoftDrawLock SoftDraw;
    int32_t MemImgScreens;
    int32_t UseTemporaryPrimary;
    IDirectDrawSurface7 *SmallPrimarySurface;
    IDirectDrawSurface7 *TemporaryPrimary;
    IDirectDrawSurface7 *PrimarySurface;
    MEMIMG FrontImage;
    int32_t FrontImageStale;
    IDirectDrawSurface7 *BackSurface;
    MEMIMG BackImage;
    IDirectDrawSurface7 *ZSurface;
    MEMIMG ZImage;
    IDirectDrawSurface7 *WorkSurface1, *WorkSurface2;
    IDirectDrawSurface7 *TargetSurface;
    int32_t TargetOffsetX, TargetOffsetY;
    MEMIMG *TargetImage;
    MEMIMG *TargetZImage;
    PALETTEENTRY PaletteEntries[256];
    int32_t DisplayModeChanged;
    int32_t Mode320x240;                // nothing sets it
    int32_t VSyncWait;
    int32_t SoftwareForced;
    int32_t Direct3DActive;
    int32_t MmxUsed;
    int32_t SoftwareRendering;
    int32_t GdiOutput;
    int32_t ScreenMenuShown;
    int32_t MenuShownState;
    int32_t DrawingRefused;             // 1 refuses G_DD_ draws; nothing in the library sets it to 1
    int32_t PreferBitBlt;
    int32_t MultithreadedLevel;         // nothing sets it
    int32_t DirectDrawStarted;
    uint64_t FlipCount;
    int32_t LastVBlankWait;
    int32_t FrameTime;                  // ms per display frame, -1 unknown
    int32_t RefreshHz;                  // -1 unknown
    int32_t ScanLines;
    int32_t VSyncThreshold;             // ms, -1 unknown
    int32_t LastModeChange;             // ms, 0 before the first change
    // The mode the program asked for (ApplyScreenMode's explicit values; 0
    // unset). A start in a window stores the desktop's depth in ColorDepth and
    // a fallback its own mode; the end puts the asked mode back, so that a
    // start after an end with the same settings gives the same screens.
    int32_t AskedWidth, AskedHeight, AskedDepth, AskedRefresh;
};

extern ScreenState Screen;

static_assert(sizeof(DisplayDeviceRecord) == 1052, "DisplayDeviceRecord is 1052 bytes");

// The overlay formats probed at start, in order, with their log names.
struct OverlayFormatEntry {
    DDPIXELFORMAT Format;
    const char *Name;
};
extern const OverlayFormatEntry OverlayFormatTable[5];  // ends with an empty name

// Settings and accessors.
int GetScreenSize(int *width, int *height);
int GetGraphColorDepth();
int QueryGraphColorDepth();
int SetUseTemporaryPrimary(int flag);
int GetUseTemporaryPrimary();
int SetSoftwareForced(int flag);
int GetSoftwareForced();
int SetVSyncWait(int flag);
int GetVSyncWait();
int SetDirect3DActive(int flag);
int SetDisplayModeChanged(int flag);
int GetDisplayModeChanged();
int IsSoftwareRendering();
int GetScreenMenuShown();
IDirectDraw7 *GetDirectDrawObject();
IDirectDrawSurface7 *GetBackSurface();
IDirectDrawSurface7 *GetDrawTargetSurface();
IDirectDrawSurface7 *GetFrontSurface();
IDirectDrawSurface7 *GetWorkSurface();
int IsDrawingToWindowPrimary();
int IsDirectDrawOutput();
const PixelFormat *GetScreenPixelFormat();
DDPixelFormatRecord *GetScreenDDPixelFormat();
const DDPIXELFORMAT *GetUsableOverlayFormat();
void *CopyDirectDrawCaps(void *destination);
