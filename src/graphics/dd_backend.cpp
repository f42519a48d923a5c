#include "graphics/dd_backend.h"
#include "d3d/d3d_entries.h"
#include "graphics/dd_seam.h"
#include "graphics/directdraw_device.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/window_link.h"
#include "window/system_state.h"
#include <string.h>

int G_DD_SetViewportFromRect(const IntRect *) { return 0; }
int G_DD_SetMaskTarget(int) { return 0; }
int G_DD_SetWorldTransform(const Matrix4 *, int) { return 0; }
int G_DD_SetViewTransform(const Matrix4 *) { return 0; }
int G_DD_SetProjectionTransform(const Matrix4 *) { return 0; }

struct TargetFields {
    IDirectDrawSurface7 *Surface;
    int OffsetX, OffsetY;
    MEMIMG *Image, *ZImage;
    int Refused;
};

static TargetFields KeepTarget()
{
    return {Screen.TargetSurface, Screen.TargetOffsetX, Screen.TargetOffsetY, Screen.TargetImage,
            Screen.TargetZImage, Screen.DrawingRefused};
}

static void PutTargetBack(const TargetFields &t)
{
    Screen.TargetSurface = t.Surface;
    Screen.TargetOffsetX = t.OffsetX;
    Screen.TargetOffsetY = t.OffsetY;
    Screen.TargetImage = t.Image;
    Screen.TargetZImage = t.ZImage;
    Screen.DrawingRefused = t.Refused;
}

static bool MenuOverScreen() { return Screen.ScreenMenuShown || IsMenuInUse(); }

int G_DD_SelectDrawScreen(int screen, int previous)
{
    TargetFields kept = KeepTarget();
    Screen.TargetImage = nullptr;
    HWND window = GetGraphicsWindow();
    if (previous == DrawScreenFront && Screen.UseTemporaryPrimary && Screen.TemporaryPrimary) {
        KillTimer(window, TempPrimaryTimerId);
        PresentTempPrimary();
    }
    bool ddOutput = !Screen.GdiOutput;
    if (screen == DrawScreenFront) {
        Screen.DrawingRefused = 0;
        Screen.TargetSurface = GetFrontSurface();
        Screen.TargetImage = &Screen.FrontImage;
        Screen.TargetZImage = nullptr;
        Screen.TargetOffsetX = Screen.TargetOffsetY = 0;
        if (ddOutput && Screen.PrimarySurface) {
            if (IsWindowMode() && MenuOverScreen()) Screen.PrimarySurface->SetClipper(nullptr);
            if (Screen.UseTemporaryPrimary) {
                if (Screen.Clipper) Screen.PrimarySurface->SetClipper(Screen.Clipper);
                RefreshTempPrimary();
                SetTimer(window, TempPrimaryTimerId, 17, TempPrimaryTimerProc);
            }
        }
    } else if (screen == DrawScreenBack) {
        Screen.DrawingRefused = 0;
        Screen.TargetSurface = Screen.BackSurface;
        Screen.TargetImage = &Screen.BackImage;
        Screen.TargetZImage = &Screen.ZImage;
        Screen.TargetOffsetX = Screen.TargetOffsetY = 0;
        if (ddOutput && Screen.PrimarySurface && IsWindowMode() && MenuOverScreen() && Screen.Clipper)
            Screen.PrimarySurface->SetClipper(Screen.Clipper);
    } else {
        // Graphs cannot be made yet, so no graph handle is valid: the previous
        // target stays as it was.
        if (!LookupGraphRecord(screen)) {
            PutTargetBack(kept);
            return -1;
        }
    }
    DDSCAPS2 caps = {};
    if (Screen.TargetSurface) Screen.TargetSurface->GetCaps(&caps);
    Draw.TargetInVideoMemory = Screen.TargetSurface && (caps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
    return 0;
}

int G_DD_ClearDrawTarget()
{
    if (Screen.DrawingRefused || !IsGraphicsReady()) return -1;
    if (Screen.Direct3DActive) G_D3D_EndScene();
    G_D3D_FlushBatch();
    if (Screen.MemImgScreens) {
        MEMIMG *img = Screen.TargetImage;
        if (img && HasMEMIMGPixels(img))
            FillMEMIMGRaw(img, nullptr,
                          EncodePixel(img->Format, Sys.BackgroundRed, Sys.BackgroundGreen, Sys.BackgroundBlue, 255));
        if (Screen.TargetZImage && HasMEMIMGPixels(Screen.TargetZImage))
            FillMEMIMGRaw(Screen.TargetZImage, nullptr, 0xFFFF);
        return 0;
    }
    if (Draw.DrawScreen != DrawScreenFront && Draw.DrawScreen != DrawScreenBack) return 0;
    if (!Screen.TargetSurface) return 0;
    RECT r = {0, 0, Screen.Width, Screen.Height};
    if (Draw.DrawScreen == DrawScreenFront && IsWindowMode()) GetScreenClientRect(&r);
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = EncodeScreenColor(Sys.BackgroundRed, Sys.BackgroundGreen, Sys.BackgroundBlue);
    DDBlt(Screen.TargetSurface, &r, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    if (Draw.DrawScreen == DrawScreenBack && Screen.ZSurface) {
        RECT whole = {0, 0, Screen.Width, Screen.Height};
        memset(&fx, 0, sizeof fx);
        fx.dwSize = sizeof fx;
        fx.dwFillDepth = 0xFFFF;
        DDBlt(Screen.ZSurface, &whole, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &fx);
    }
    return 0;
}
