/*
 * Points the draw target at the front screen, the back screen or a drawable graph, and clears
 * whichever target is selected. The target lives in Screen's target fields (surface, offsets,
 * image, z image, refusal), and Draw.TargetInVideoMemory is derived from them. Selection snapshots
 * these fields first and restores them when a graph cannot be selected, so a failed selection
 * leaves the old target in place. Clearing reads Draw.DrawScreen and these fields, so it depends
 * on a selection made earlier. The transform, viewport, mask and z setters accept their arguments
 * and return 0 without changing any state.
 */
#include "graphics/dd_backend.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/dd_calls.h"
#include "graphics/directdraw_device.h"
#include "graphics/graph_table.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "memimg/box_fill.h"
#include "graphics/graphics_start.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include <string.h>

int G_DD_SetViewportFromRect(const IntRect *) { return 0; }
int G_DD_SetMaskTarget(int) { return 0; }
int G_DD_SetWorldTransform(const Matrix4 *, int) { return 0; }
int G_DD_SetViewTransform(const Matrix4 *) { return 0; }
int G_DD_SetProjectionTransform(const Matrix4 *) { return 0; }
int G_DD_SetZWriteEnabled(int) { return 0; }
int G_DD_SetZCompareFunction(int) { return 0; }

// A drawable graph as target: its part's rectangle of the shared pixels, so
// that a derived graph is drawn and cleared within its own rectangle.
static MEMIMG GraphTargetView, GraphTargetZView;

// Snapshot of Screen's target fields, taken before a selection so a failed one can put them back.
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

// In window mode, a screen menu or the window's menu decides whether the primary surface gets the
// clipper.
static bool MenuOverScreen() { return Screen.ScreenMenuShown || WindowView.IsMenuInUse(); }

// The caller clears Screen.TargetImage first, so a texture graph's target has no image, only the
// piece's surface and offsets. Returns -1 when the graph, its part or its surface data is missing.
static int SelectGraphTarget(int screen)
{
    GraphRecord *g = GetGraphRecord(screen);
    if (!g) return -1;
    if (g->Format.Texture) {
        int data, x, y;
        SurfaceData *d = Direct3DRenderer.GetGraphPieceTarget(g, &data, &x, &y) == 0 ? GetSurfaceData(data) : nullptr;
        if (!d) return -1;
        Screen.DrawingRefused = 0;
        Screen.TargetSurface = d->Surface;
        Screen.TargetZImage = nullptr;
        Screen.TargetOffsetX = x;
        Screen.TargetOffsetY = y;
        return 0;
    }
    Screen.DrawingRefused = 0;
    Surface2DRecord *part = GetSurface2D(g->Parts[0]);
    SurfaceData *d = part ? GetSurfaceData(part->Data) : nullptr;
    if (!d) return -1;
    // A memory image gets a view onto the part's rectangle, so offsets are 0. A surface is
    // addressed whole, with the part's position as offset.
    if (d->MemImgFlag) {
        Screen.TargetSurface = nullptr;
        Screen.TargetImage =
            SetupMEMIMGView(&GraphTargetView, &d->Image, part->XInData, part->YInData, part->Width, part->Height);
        Screen.TargetOffsetX = Screen.TargetOffsetY = 0;
    } else {
        Screen.TargetSurface = d->Surface;
        Screen.TargetImage = nullptr;
        Screen.TargetOffsetX = part->XInData;
        Screen.TargetOffsetY = part->YInData;
    }
    // The z view exists only when the z image carries the memory-image magic; otherwise depth is
    // not drawn.
    Screen.TargetZImage = d->ZImage.Magic == MemImgMagic ? SetupMEMIMGView(&GraphTargetZView, &d->ZImage, part->XInData,
                                                                           part->YInData, part->Width, part->Height)
                                                         : nullptr;
    if (!Screen.GdiOutput && Screen.PrimarySurface && WindowView.IsWindowMode() && MenuOverScreen() && Screen.Clipper)
        DDCalls->SetClipper(Screen.PrimarySurface, Screen.Clipper);
    return 0;
}

// kept is taken before any field changes, so the restore at the failure branch returns the exact
// previous target.
int G_DD_SelectDrawScreen(int screen, int previous)
{
    TargetFields kept = KeepTarget();
    Screen.TargetImage = nullptr;
    HWND window = GetGraphicsWindow();
    // Leaving the front screen while a temporary primary is in use stops its refresh timer and
    // presents it once.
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
            // In window mode with a menu over the screen, the clipper is first detached. A
            // temporary primary then gets it back and is refreshed every 17 ms by the timer.
            if (WindowView.IsWindowMode() && MenuOverScreen()) DDCalls->SetClipper(Screen.PrimarySurface, nullptr);
            if (Screen.UseTemporaryPrimary) {
                if (Screen.Clipper) DDCalls->SetClipper(Screen.PrimarySurface, Screen.Clipper);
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
        if (ddOutput && Screen.PrimarySurface && WindowView.IsWindowMode() && MenuOverScreen() && Screen.Clipper)
            DDCalls->SetClipper(Screen.PrimarySurface, Screen.Clipper);
    } else if (SelectGraphTarget(screen) == -1) {
        PutTargetBack(kept);
        return -1;
    }
    // caps starts zeroed, so a target with no surface, such as a texture graph's piece without
    // one, yields TargetInVideoMemory 0.
    DDSCAPS2 caps = {};
    if (Screen.TargetSurface) DDCalls->GetSurfaceCaps(Screen.TargetSurface, &caps);
    Draw.TargetInVideoMemory = Screen.TargetSurface && (caps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
    return 0;
}

static uint32_t BackgroundScreenColor()
{
    int red, green, blue;
    WindowView.GetBackgroundColor(&red, &green, &blue);
    return EncodeScreenColor(red, green, blue);
}

// The same background colour as BackgroundScreenColor, but encoded in the image's own pixel format
// at alpha 255.
static uint32_t BackgroundIn(const MEMIMG *img)
{
    int red, green, blue;
    WindowView.GetBackgroundColor(&red, &green, &blue);
    return EncodePixel(img->Format, red, green, blue, 255);
}

// A colour fill, or with DDBLT_DEPTHFILL a depth fill.
static void FillSurfaceRect(IDirectDrawSurface7 *s, RECT r, DWORD flags, uint32_t value)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    if (flags & DDBLT_DEPTHFILL)
        fx.dwFillDepth = value;
    else
        fx.dwFillColor = value;
    DDCalls->Blt(s, &r, nullptr, nullptr, flags, &fx);
}

// A 2D graph as draw screen: its part's rectangle. A memory image is filled
// under the current blend mode and bright, as the box fill draws.
static int ClearGraphTarget()
{
    // A texture graph is not cleared here and still counts as success.
    GraphRecord *g = GetGraphRecord(Draw.DrawScreen);
    if (!g || g->Format.Texture) return 0;
    Surface2DRecord *part = GetSurface2D(g->Parts[0]);
    SurfaceData *d = part ? GetSurfaceData(part->Data) : nullptr;
    if (!d) return -1;
    if (d->MemImgFlag) {
        if (Screen.TargetZImage) FillMEMIMGRaw(Screen.TargetZImage, nullptr, 0xFFFF);
        if (Screen.TargetImage) RenderMEMIMGFill(Screen.TargetImage, nullptr, BackgroundIn(Screen.TargetImage));
        return 0;
    }
    RECT r = {part->XInData, part->YInData, part->XInData + part->Width, part->YInData + part->Height};
    if (d->ZSurface) FillSurfaceRect(d->ZSurface, r, DDBLT_DEPTHFILL | DDBLT_WAIT, 0xFFFF);
    if (d->Surface) FillSurfaceRect(d->Surface, r, DDBLT_COLORFILL | DDBLT_WAIT, BackgroundScreenColor());
    return 0;
}

int G_DD_ClearDrawTarget()
{
    // The Direct3D scene is ended and its batch flushed before any pixels are filled.
    if (Screen.DrawingRefused || !IsGraphicsReady()) return -1;
    if (Screen.Direct3DActive) Direct3DRenderer.EndScene();
    Direct3DRenderer.FlushBatch();
    // On memory-image screens every target, a graph's view included, is filled raw with the
    // background and the z image set to 0xFFFF.
    if (Screen.MemImgScreens) {
        MEMIMG *img = Screen.TargetImage;
        if (img && HasMEMIMGPixels(img))
            FillMEMIMGRaw(img, nullptr, BackgroundIn(img));
        if (Screen.TargetZImage && HasMEMIMGPixels(Screen.TargetZImage))
            FillMEMIMGRaw(Screen.TargetZImage, nullptr, 0xFFFF);
        return 0;
    }
    // Any draw screen other than front or back is a graph and is cleared within its part's
    // rectangle.
    if (Draw.DrawScreen != DrawScreenFront && Draw.DrawScreen != DrawScreenBack) return ClearGraphTarget();
    if (!Screen.TargetSurface) return 0;
    RECT r = {0, 0, Screen.Width, Screen.Height};
    // The front screen in window mode is filled only within the client rectangle. This colour fill
    // passes no DDBLT_WAIT, unlike the depth fills.
    if (Draw.DrawScreen == DrawScreenFront && WindowView.IsWindowMode()) GetScreenClientRect(&r);
    FillSurfaceRect(Screen.TargetSurface, r, DDBLT_COLORFILL, BackgroundScreenColor());
    // Only the back screen has a depth surface to reset, always over the whole screen size.
    if (Draw.DrawScreen == DrawScreenBack && Screen.ZSurface) {
        RECT whole = {0, 0, Screen.Width, Screen.Height};
        FillSurfaceRect(Screen.ZSurface, whole, DDBLT_DEPTHFILL | DDBLT_WAIT, 0xFFFF);
    }
    return 0;
}
