/*
 * Keeps the few graphics values that callers set and read back in one static record; most other
 * entries do nothing and return 0. Setters store their argument as given, getters return it, and
 * the size and depth getters replace an unset zero with 640 by 480 and 16. A display-mode change
 * only records its values and never reports a change. Nothing here touches a display, a surface or
 * a device.
 */
#include "graphics/graphics_service.h"
#include "image/pixel_format.h"

// Zero means unset for the size and depth fields; DrawScreen starts at the back screen and
// RestoreHandler at null.
static struct {
    int Width, Height, ColorDepth, RefreshRate, GraphColorDepth;
    int VSyncWait;
    int DrawScreen;
    GraphRestoreHandler RestoreHandler;
    int MaskEnabled;
    int ScreenMenuShown;
} Screen = {0, 0, 0, 0, 0, 0, GraphicsDrawScreenBack, nullptr, 0, 0};

// Put in place by RegisterGraphRestoreHandler when it is handed null, so any registration makes
// HasGraphRestoreHandler report 1.
static int DefaultGraphRestoreHandler() { return 0; }

int GetScreenSize(int *width, int *height)
{
    if (width) *width = Screen.Width ? Screen.Width : 640;
    if (height) *height = Screen.Height ? Screen.Height : 480;
    return 0;
}

int GetGraphColorDepth() { return Screen.GraphColorDepth ? Screen.GraphColorDepth : 16; }

// Each -1 keeps the stored value; force is not read and *displayChanged is always 0, so a caller
// never waits for a display-change message.
int ApplyScreenMode(int width, int height, int depth, int force, int refresh, int *displayChanged)
{
    if (width != -1) Screen.Width = width;
    if (height != -1) Screen.Height = height;
    if (depth != -1) Screen.ColorDepth = depth;
    if (refresh != -1) Screen.RefreshRate = refresh;
    if (displayChanged) *displayChanged = 0;
    return 0;
}

int ReadScreenPixelFormat() { return 0; }

static DDPixelFormatRecord ScreenDDFormat;
DDPixelFormatRecord *GetScreenDDPixelFormat() { return &ScreenDDFormat; }
int SetHardwareRendering(int) { return 0; }
int GetSoftwareForced() { return 0; }
int SetUseTemporaryPrimary(int) { return 0; }
int GetUseTemporaryPrimary() { return 0; }

int SetVSyncWait(int flag)
{
    Screen.VSyncWait = flag;
    return 0;
}

int GetVSyncWait() { return Screen.VSyncWait; }
int GetDisplayModeChanged() { return 0; }
int IsDirectDrawOutput() { return 1; }
void *GetDirectDrawObject() { return nullptr; }
int GetScreenMenuShown() { return Screen.ScreenMenuShown; }

int SetScreenMenuShown(int flag)
{
    Screen.ScreenMenuShown = flag;
    return 0;
}

int ReleaseDirectDrawObjects() { return 0; }
int CopyBackBufferToScreen() { return 0; }
int FlipScreen() { return 0; }
int StartGraphics(HWND) { return 0; }
int StopGraphics() { return 0; }
int RestoreGraphicsDevice() { return 0; }

// Until the first registration the handler is null and HasGraphRestoreHandler gives 0.
int RegisterGraphRestoreHandler(GraphRestoreHandler handler)
{
    Screen.RestoreHandler = handler ? handler : DefaultGraphRestoreHandler;
    return 0;
}

int HasGraphRestoreHandler() { return Screen.RestoreHandler != nullptr; }

// Stored without a check; GetCurrentDrawScreen gives it back unchanged.
int SelectDrawScreen(int screen)
{
    Screen.DrawScreen = screen;
    return 0;
}

int GetCurrentDrawScreen() { return Screen.DrawScreen; }
int ClearDrawTarget() { return 0; }
int SetDrawClipRect(int, int, int, int) { return 0; }
int SetDrawOffsetRect(const RECT *) { return 0; }

int SetMaskEnabled(int flag)
{
    Screen.MaskEnabled = flag;
    return 0;
}

int IsMaskEnabled() { return Screen.MaskEnabled; }

// With nothing set this yields 640, 480 and 16; each null pointer is skipped.
int GetScreenSizeAndDepth(int *width, int *height, int *depth)
{
    GetScreenSize(width, height);
    if (depth) *depth = GetGraphColorDepth();
    return 0;
}

int RestoreAllGraphSurfaces() { return 0; }
int RestoreAllSurface2D() { return 0; }
