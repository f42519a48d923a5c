/*
 * Selects where drawing goes and keeps the clip rectangle and default camera in step with it.
 * SelectDrawScreen checks the target, records a window offset for the front screen, asks both
 * renderers to switch, then sizes the clip and installs a camera that maps z = 0 onto target
 * pixels. SetDrawClipRect orders and clamps the rectangle, mirrors it into Draw and pushes it as
 * each renderer's viewport. The Direct3D renderer is called only while Draw.Direct3DUsable.
 */
#include "graphics/draw_screen.h"
#include "core/log.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/mask_screen.h"
#include "graphics/screen_state.h"
#include <math.h>

// The camera under which 3D coordinates map onto the target's pixels: the eye
// d = (h/2)·√3 in front of z = 0, where a 60-degree view spans h pixels.
static void InstallDefaultCamera(int w, int h)
{
    // World is identity, and the viewport maps clip x and y from −1..1 onto 0..w and 0..h with y
    // flipped.
    Matrix4 m;
    GetIdentityMatrix(&m);
    SetWorldTransform(&m, 0);
    MakeViewportMatrix(&m, w * 0.5f, h * 0.5f, (float)w, (float)h);
    SetViewportTransform(&m);
    Draw.ViewportCopy = m;
    // Integer h/2 times √3: h = 480 gives d ≈ 415.7, and tan 30° × 415.7 ≈ 240, half the height.
    float d = (float)(h / 2) * sqrtf(3.0f);
    float eye[3] = {w * 0.5f, h * 0.5f, -d}, at[3] = {w * 0.5f, h * 0.5f, -d + 1}, up[3] = {0, 1, 0};
    MakeLookAtMatrix(&m, eye, at, up);
    SetViewTransform(&m);
    // Near is d/100 and far is d + 1000 (about 4.2 and 1415.7 for h = 480); if the matrix is
    // refused, the previous projection stays.
    if (MakePerspectiveMatrix(&m, 1.0471976f, d * 0.01f, d + 1000) == 0) SetProjectionTransform(&m);
}

int SelectDrawScreen(int screen)
{
    if (!IsGraphManagementStarted()) return -1;
    if (Draw.GraphicsSuspended) return 0;
    if (!WindowView.IsWindowActive()) WindowView.WaitWhileInactive();

    // The mask is off during the switch, and every return after this point restores the kept
    // value.
    int keptMaskUse = Draw.MaskUse;
    SetMaskEnabled(0);
    // Values outside 0..0x7FFF skip this slot check and are judged by the renderers.
    if (screen >= 0 && screen <= 0x7FFF && IsGraphSlotEmpty(screen)) {
        SetMaskEnabled(keptMaskUse);
        return -1;
    }
    int previous = Draw.DrawScreen;
    Draw.DrawScreen = screen;

    IntRect offset = {0, 0, 0, 0};
    // Only the front screen in window mode, drawn directly without a mask or software screens,
    // gets the client area's desktop position as its offset.
    if (screen == DrawScreenFront && !Screen.UseTemporaryPrimary && WindowView.IsWindowMode() &&
        !(Mask.MaskCreated && Draw.MaskUse) && !Screen.MemImgScreens) {
        RECT client;
        WindowView.GetClientRectOnScreen(&client);
        offset = {client.left, client.top, client.right, client.bottom};
    }
    Draw.DrawOffsetRect = offset;

    if (Draw.Direct3DUsable) Direct3DRenderer.SelectDrawScreen(screen, previous);
    // A refusal of the DirectDraw twin undoes the selection; Direct3D alone
    // may refuse a screen it cannot render to.
    if (SoftRenderer.SelectDrawScreen(screen, previous) == -1) {
        Draw.DrawScreen = previous;
        // Re-selecting the previous screen reinstalls the offset already overwritten above.
        if (previous != screen) SelectDrawScreen(previous);
        SetMaskEnabled(keptMaskUse);
        return -1;
    }

    int previousWidth = Draw.DrawScreenWidth, previousHeight = Draw.DrawScreenHeight;
    int w = 0, h = 0;
    GetGraphOrScreenSize(screen, &w, &h);
    Draw.DrawScreenWidth = w;
    Draw.DrawScreenHeight = h;
    // Same size keeps the current clip, re-clamped and pushed again; a new size resets it, for
    // example to 0,0,256,256 for a 256×256 graph.
    if (w == previousWidth && h == previousHeight) {
        IntRect c = Draw.DrawClipRect;
        SetDrawClipRect(c.left, c.top, c.right, c.bottom);
    } else {
        SetDrawClipRect(0, 0, w, h);
    }
    InstallDefaultCamera(w, h);
    SetMaskEnabled(keptMaskUse);
    return 0;
}

int SetDrawClipRect(int x1, int y1, int x2, int y2)
{
    if (Draw.GraphicsSuspended) return 0;
    WindowView.KeepDrawClipRect(x1, y1, x2, y2);

    int w, h;
    const char *name;
    if (Draw.DrawScreen == DrawScreenFront) {
        name = "Front Buffer";
        GetScreenSize(&w, &h);
        RECT client;
        WindowView.GetClientRectOnScreen(&client);
        int desktopWidth, desktopHeight;
        WindowView.GetDesktopMode(&desktopWidth, &desktopHeight, nullptr);
        int c = client.left, t = client.top;
        // Drawing on the front screen stays inside the visible desktop; a
        // caller's larger edge is kept, and no limit goes below 0.
        if (c + w >= desktopWidth) w = desktopWidth - c;
        if (c < 0 && x1 < -c) x1 = -c;
        if (t < 0 && y1 < -t) y1 = -t;
        if (t + h >= desktopHeight) h = desktopHeight - t;
        if (w < 0) w = 0;
        if (h < 0) h = 0;
    } else if (Draw.DrawScreen == DrawScreenBack) {
        name = "Back Buffer";
        GetScreenSize(&w, &h);
    } else {
        name = "Image Buffer";
        // The low 16 bits give the graph slot; with no record there the clip is left unchanged and
        // 0 is returned.
        int slot = Draw.DrawScreen & 0xFFFF;
        GraphRecord *g = GraphRecordAt(slot);
        if (!g) return 0;
        w = g->Width;
        h = g->Height;
    }
    if (x2 < x1) {
        int t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y2 < y1) {
        int t = y1;
        y1 = y2;
        y2 = t;
    }
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    IntRect &r = Draw.DrawClipRect;
    // (-10, 5, 700, 500) on 640×480 becomes (0, 5, 640, 480).
    r = {clamp(x1, w), clamp(y1, h), clamp(x2, w), clamp(y2, h)};
    Draw.DrawClipRectF[0] = (float)r.left;
    Draw.DrawClipRectF[1] = (float)r.top;
    Draw.DrawClipRectF[2] = (float)r.right;
    Draw.DrawClipRectF[3] = (float)r.bottom;
    // With an empty width or height, the renderers' viewports keep their old values.
    Draw.DrawingOff = r.left == r.right || r.top == r.bottom;
    if (!Draw.DrawingOff) {
        if (Draw.Direct3DUsable && Direct3DRenderer.SetViewportFromRect(&r) == -1)
            WriteLogFormat("ビューポートの設定に失敗しました %s", name);
        SoftRenderer.SetViewportFromRect(&r);
    }
    return 0;
}

int ClearDrawTarget()
{
    if (Draw.GraphicsSuspended) return 0;
    WindowView.WaitWhileInactive();
    if (Draw.Direct3DUsable) Direct3DRenderer.ClearDrawTarget();
    SoftRenderer.ClearDrawTarget();
    if (Screen.MemImgScreens && Draw.DrawScreen == DrawScreenFront) {
        IntRect whole = {0, 0, Screen.Width, Screen.Height};
        PresentSoftFrontRect(&whole);
    }
    return 0;
}
