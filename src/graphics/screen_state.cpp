/*
 * Holds the display's single state block and its setters and getters. The block starts zeroed,
 * except that the fields for which -1 means unknown or none start at -1. The size and graph-depth
 * getters report defaults while their fields are still 0. The file also defines the overlay
 * formats probed at start: two FourCC YUV formats and two 16-bit RGB layouts, then an empty entry.
 */
#include "graphics/screen_state.h"
#include "core/window_view.h"
#include <string.h>

// The lambda sets the -1 markers during static initialisation; for these fields, 0 would be a real
// value.
ScreenState Screen = [] {
    ScreenState s = {};
    s.OverlayFormatIndex = -1;
    s.MenuShownState = -1;
    s.FrameTime = -1;
    s.RefreshHz = -1;
    s.VSyncThreshold = -1;
    return s;
}();

static DDPIXELFORMAT FourCCFormat(DWORD code)
{
    DDPIXELFORMAT f = {};
    f.dwSize = sizeof f;
    f.dwFlags = DDPF_FOURCC;
    f.dwFourCC = code;
    return f;
}

static DDPIXELFORMAT Rgb16Format(DWORD r, DWORD g, DWORD b)
{
    DDPIXELFORMAT f = {};
    f.dwSize = sizeof f;
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = 16;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

// Screen.OverlayFormatIndex indexes this table. In 5:5:5 red is bits 10-14; in 5:6:5 red is bits
// 11-15 and green is six bits.
const OverlayFormatEntry OverlayFormatTable[5] = {
    {FourCCFormat(MAKEFOURCC('U', 'Y', 'V', 'Y')), " UYVY"},
    {FourCCFormat(MAKEFOURCC('Y', 'U', 'Y', '2')), " YUY2"},
    {Rgb16Format(0x7C00, 0x03E0, 0x001F), " 16-bit RGB 5:5:5 "},
    {Rgb16Format(0xF800, 0x07E0, 0x001F), " 16-bit RGB 5:6:5 "},
    {{}, ""},
};

int GetScreenSize(int *width, int *height)
{
    // A null pointer skips that value; an unset size reads as 640 by 480.
    if (width) *width = Screen.Width ? Screen.Width : 640;
    if (height) *height = Screen.Height ? Screen.Height : 480;
    return 0;
}

int GetGraphColorDepth() { return Screen.GraphColorDepth ? Screen.GraphColorDepth : 16; }
int QueryGraphColorDepth() { return GetGraphColorDepth(); }

int SetUseTemporaryPrimary(int flag)
{
    // Ignored once the DirectDraw object exists, though it still returns 0.
    if (!Screen.DirectDraw) Screen.UseTemporaryPrimary = flag;
    return 0;
}

int GetUseTemporaryPrimary() { return Screen.UseTemporaryPrimary; }

int SetSoftwareForced(int flag)
{
    // With GDI output (GdiOutput 1), software rendering stays forced whatever the flag.
    Screen.SoftwareForced = Screen.GdiOutput == 1 ? 1 : flag;
    return 0;
}

int GetSoftwareForced() { return Screen.SoftwareForced; }

int SetVSyncWait(int flag)
{
    Screen.VSyncWait = flag;
    return 0;
}

int GetVSyncWait() { return Screen.VSyncWait; }

int SetDirect3DActive(int flag)
{
    Screen.Direct3DActive = flag;
    return 0;
}

int SetDisplayModeChanged(int flag)
{
    Screen.DisplayModeChanged = flag;
    // Returns 1, where the other setters return 0.
    return 1;
}

int GetDisplayModeChanged() { return Screen.DisplayModeChanged; }
int IsSoftwareRendering() { return Screen.SoftwareRendering; }
int GetScreenMenuShown() { return Screen.ScreenMenuShown; }
IDirectDraw7 *GetDirectDrawObject() { return Screen.DirectDraw; }
IDirectDrawSurface7 *GetBackSurface() { return Screen.BackSurface; }
IDirectDrawSurface7 *GetDrawTargetSurface() { return Screen.TargetSurface; }

IDirectDrawSurface7 *GetFrontSurface()
{
    return Screen.UseTemporaryPrimary ? Screen.TemporaryPrimary : Screen.PrimarySurface;
}

IDirectDrawSurface7 *GetWorkSurface() { return Screen.WorkSurface1; }

int IsDrawingToWindowPrimary()
{
    // True only in window mode while the draw target is the primary surface itself.
    return WindowView.IsWindowMode() && Screen.TargetSurface && Screen.TargetSurface == Screen.PrimarySurface;
}

int IsDirectDrawOutput() { return Screen.GdiOutput == 0; }
const PixelFormat *GetScreenPixelFormat() { return &Screen.ScreenFormat; }
DDPixelFormatRecord *GetScreenDDPixelFormat() { return &Screen.ScreenDDFormat; }

const DDPIXELFORMAT *GetUsableOverlayFormat()
{
    // Null below 640x400 even when a format was found; for example, a 320x240 screen gets null.
    if (Screen.Width < 640 || Screen.Height < 400 || Screen.OverlayFormatIndex == -1) return nullptr;
    return &OverlayFormatTable[Screen.OverlayFormatIndex].Format;
}

void *CopyDirectDrawCaps(void *destination)
{
    // Copies the whole 380-byte caps block, so the destination must hold that many bytes.
    memcpy(destination, Screen.DriverCaps, sizeof Screen.DriverCaps);
    return destination;
}
