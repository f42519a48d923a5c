/*
 * Ends a frame and shows it. FlipScreen flips the full-screen DirectDraw chain and hands every
 * case it cannot flip (software rendering, GDI output, window mode, a menu, the 320x240 mode) to
 * CopyBackBufferToScreen. That function copies the back screen into the primary surface, or for
 * software screens into the window through GDI. Both draw the on-screen log into the frame first;
 * with the front screen as draw screen they only count a flip and wait for a blank. The
 * vertical-blank waits keep pumping window messages and stop early when message processing returns
 * nonzero.
 */
#include "graphics/present.h"
#include "core/clock.h"
#include "core/core_state.h"
#include "core/log.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/screen_state.h"
#include <string.h>

int ResetFlipCount()
{
    Screen.FlipCount = 0;
    return 0;
}

int CountFlip()
{
    Screen.FlipCount++;
    return 0;
}

uint64_t GetFlipCount() { return Screen.FlipCount; }

// VSync waits happen only when the program asked for them and the window view reports it can wait.
static bool IsVSyncOn() { return Screen.VSyncWait && WindowView.CanWaitVSync(); }

// The on-screen log goes into the frame with the whole screen as clip and no
// blending; the draw state is put back after it.
static void DrawScreenLogIntoFrame()
{
    if (!WindowView.IsScreenLogVisible()) return;
    IntRect clip = Draw.DrawClipRect;
    int mode = Draw.BlendMode, parameter = Draw.BlendParam;
    uint32_t bright = Draw.Bright;
    SetDrawClipRect(0, 0, Screen.Width, Screen.Height);
    ChangeBlendMode(0, 0);
    SetBrightPacked(0xFFFFFF);
    WindowView.DrawScreenLog();
    SetDrawClipRect(clip.left, clip.top, clip.right, clip.bottom);
    ChangeBlendMode(mode, parameter);
    SetBrightPacked(bright);
}

int FlipScreen()
{
    if (!Screen.GdiOutput && !Screen.DirectDraw) return -1;
    WindowView.WaitWhileInactive();
    // Every case but a full-screen hardware chain without a menu is a copy; the copy draws the log
    // and counts the flip itself.
    if (Screen.SoftwareRendering || Screen.ScreenMenuShown || Screen.GdiOutput || WindowView.IsWindowMode() ||
        WindowView.IsMenuInUse() || Screen.Mode320x240)
        return CopyBackBufferToScreen();
    // The log goes in before the batch is flushed and the scene ended, so it is part of the
    // flipped frame.
    DrawScreenLogIntoFrame();
    // Drawing went to the front screen, so no flip is made: only the count and, when VSync is on,
    // one blank wait.
    if (Draw.DrawScreen == DrawScreenFront && Screen.VSyncWait) {
        CountFlip();
        return IsVSyncOn() ? WaitVerticalBlanks(1) : 0;
    }
    Direct3DRenderer.FlushBatch();
    Direct3DRenderer.EndScene();
    // DDFLIP_WAIT retries while the surface is busy instead of failing; DDFLIP_NOVSYNC lets the
    // flip skip the blank when VSync is off.
    DDCalls->Flip(Screen.PrimarySurface, DDFLIP_WAIT | (IsVSyncOn() ? 0 : DDFLIP_NOVSYNC));
    if (IsVSyncOn()) Sleep(1);
    CountFlip();
    return 0;
}

// A software screen's rows are MEMIMG rows, so the DIB is as wide as the
// pitch holds pixels, and only the screen's own columns are copied.
void DescribeScreenImage(ScreenBitmapInfo *info, const MEMIMG *img)
{
    memset(info, 0, sizeof *info);
    const PixelFormat *f = img->Format;
    info->Header.biSize = sizeof info->Header;
    // Example: a 640-pixel-wide 16-bit screen whose pitch is 1312 bytes gives biWidth 656.
    info->Header.biWidth = img->Pitch / f->PixelByte;
    // A negative height makes a top-down DIB, so image row 0 is the top row.
    info->Header.biHeight = -img->Height;
    info->Header.biPlanes = 1;
    info->Header.biBitCount = f->ColorBitDepth;
    // BI_BITFIELDS makes GDI read the three masks after the header as the red, green and blue
    // bits.
    info->Header.biCompression = BI_BITFIELDS;
    info->Masks[0] = f->RM;
    info->Masks[1] = f->GM;
    info->Masks[2] = f->BM;
}

static void PresentSoftwareWithGdi(const RECT &dst, bool doubled)
{
    MEMIMG *img = &Screen.BackImage;
    if (IsVSyncOn()) WaitVerticalBlankTimed();
    ScreenBitmapInfo info;
    DescribeScreenImage(&info, img);
    HWND window = WindowView.GetMainWindow();
    HDC dc = DDCalls->GetWindowDC(window);
    // Without a window DC nothing is drawn, but the caller still counts the flip.
    if (!dc) return;
    const BITMAPINFO *bi = (const BITMAPINFO *)&info;
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // Doubled: the top-left 320x240 of the 640x480 image is stretched to 640x480; with Height 480
    // the source y is 240, which selects the top 240 rows.
    if (doubled) {
        // StretchDIBits counts a DIB's source y from the bottom row.
        DDCalls->StretchDIBits(dc, 0, 0, 640, 480, 0, img->Height - 240, 320, 240, img->Pixels, bi);
    } else if (dw == Screen.Width && dh == Screen.Height) {
        DDCalls->SetDIBitsToDevice(dc, Screen.Width, Screen.Height, img->Pixels, bi);
    } else {
        DDCalls->StretchDIBits(dc, 0, 0, dw, dh, 0, 0, Screen.Width, Screen.Height, img->Pixels, bi);
    }
    DDCalls->ReleaseWindowDC(window, dc);
}

int CopyBackBufferToScreen()
{
    if (!Screen.GdiOutput && !Screen.DirectDraw) return -1;
    DrawScreenLogIntoFrame();
    // Unlike FlipScreen, the one blank wait here happens whether or not VSync waits are asked for.
    if (Draw.DrawScreen == DrawScreenFront) {
        CountFlip();
        return WaitVerticalBlanks(1);
    }
    int w, h;
    GetScreenSize(&w, &h);
    RECT src = {0, 0, w, h};
    // The 320x240 mode uses only the top-left quarter of a 640x480 screen as the source.
    bool doubled = Screen.Mode320x240 && w == 640 && h == 480;
    if (doubled) src = {0, 0, 320, 240};
    RECT dst = src;
    // Example: client at (100, 50), a 640x480 screen and scale 1.5 give (100, 50)-(1060, 770).
    if (WindowView.IsWindowMode()) {
        RECT client;
        WindowView.GetClientRectOnScreen(&client);
        double scale = WindowView.GetWindowScale();
        dst = {client.left, client.top, client.left + (int)(w * scale), client.top + (int)(h * scale)};
    }

    if (Screen.SoftwareRendering) {
        GetMillisecondCount();
        // Software screens are always shown through GDI (see CreateScreenSurfaces).
        if (!HasMEMIMGPixels(&Screen.BackImage)) return 0;
        PresentSoftwareWithGdi(dst, doubled);
        Screen.FrontImageStale = 1;
        CountFlip();
        return 0;
    }

    Direct3DRenderer.FlushBatch();
    Direct3DRenderer.EndScene();
    IDirectDrawSurface7 *primary = Screen.PrimarySurface, *back = Screen.BackSurface;
    // A missing primary or back surface returns 0 without counting a flip.
    if (!primary || !back) return 0;
    if (WindowView.IsWindowMode()) {
        if (IsVSyncOn()) WaitVerticalBlankTimed();
        DDCalls->Blt(primary, &dst, back, &src, DDBLT_WAIT, nullptr);
    } else if (Core.OsVersionCode == 0x108 && doubled && Screen.SmallPrimarySurface) {
        RECT small = {0, 0, 320, 240};
        DDCalls->Blt(Screen.SmallPrimarySurface, nullptr, back, &src, DDBLT_WAIT, nullptr);
        DDCalls->Blt(back, nullptr, Screen.SmallPrimarySurface, &small, DDBLT_WAIT, nullptr);
        DDCalls->Flip(primary, DDFLIP_WAIT | (IsVSyncOn() ? 0 : DDFLIP_NOVSYNC));
    } else if (Screen.ScreenMenuShown == 1 || WindowView.IsMenuInUse() || doubled) {
        if (IsVSyncOn()) WaitVerticalBlankTimed();
        DDCalls->Blt(primary, nullptr, back, &src, DDBLT_WAIT, nullptr);
        // On Vista a shown menu needs the GDI surface in front.
        if (Core.OsVersionCode == 0x108 && !doubled) DDCalls->FlipToGDISurface(Screen.DirectDraw);
    } else {
        if (IsVSyncOn()) WaitVerticalBlankTimed();
        // BltFast fails on a primary with a clipper attached; the Blt makes the same 1:1 copy.
        if (FAILED(DDCalls->BltFast(primary, 0, 0, back, &src, DDBLTFAST_WAIT)))
            DDCalls->Blt(primary, &src, back, &src, DDBLT_WAIT, nullptr);
    }
    CountFlip();
    return 0;
}

int WaitVerticalBlanks(int count)
{
    if (!Screen.DirectDraw) return -1;
    // Suspended graphics return 0 at once without waiting.
    if (Draw.GraphicsSuspended) return 0;
    WindowView.WaitWhileInactive();
    BOOL blank = FALSE;
    // count 0 waits only until a blank is on, returning at once if one already is.
    if (count == 0) {
        do {
            if (WindowView.ProcessMessage() != 0) break;
            DDCalls->GetVerticalBlankStatus(Screen.DirectDraw, &blank);
        } while (!blank);
        return 0;
    }
    // Each round first leaves any blank that is already on and then waits for the next one to
    // start. A long blank is therefore counted once.
    for (int i = 0; i < count; i++) {
        bool quit = false;
        do {  // out of the blank that may be on now
            if (WindowView.ProcessMessage() != 0) {
                // quit skips only this round's wait for the next blank; the next round checks
                // messages again.
                quit = true;
                break;
            }
            blank = FALSE;
            DDCalls->GetVerticalBlankStatus(Screen.DirectDraw, &blank);
        } while (blank);
        while (!quit) {  // into the next one
            if (WindowView.ProcessMessage() != 0) break;
            blank = FALSE;
            DDCalls->GetVerticalBlankStatus(Screen.DirectDraw, &blank);
            if (blank) break;
        }
    }
    // Only a negative message result fails the call; a positive one still gives 0.
    if (WindowView.ProcessMessage() < 0) return -1;
    return 0;
}

int WaitVerticalBlankTimed()
{
    // An unmeasured threshold (-1) counts as 5 ms.
    int threshold = Screen.VSyncThreshold == -1 ? 5 : Screen.VSyncThreshold;
    // A call within the threshold sleeps until it has passed and then blocks for a blank's start.
    // Example: last wait at 1000 ms, now 1002, threshold 5: it sleeps until 1005.
    if (GetMillisecondCount() - Screen.LastVBlankWait < threshold) {
        while (GetMillisecondCount() - Screen.LastVBlankWait < threshold) Sleep(1);
        if (Screen.DirectDraw) DDCalls->WaitForVerticalBlank(Screen.DirectDraw, DDWAITVB_BLOCKBEGIN);
    } else {
        // Otherwise it yields once and waits only if no blank is on now.
        Sleep(0);
        BOOL blank = FALSE;
        if (Screen.DirectDraw) {
            DDCalls->GetVerticalBlankStatus(Screen.DirectDraw, &blank);
            if (!blank) DDCalls->WaitForVerticalBlank(Screen.DirectDraw, DDWAITVB_BLOCKBEGIN);
        }
    }
    // The next call measures its threshold from this time.
    Screen.LastVBlankWait = GetMillisecondCount();
    return Screen.LastVBlankWait;
}

int CopySurfaceRect(IDirectDrawSurface7 *dst, IDirectDrawSurface7 *src, int x, int y, RECT *rect, int method)
{
    if (method == -1) method = Screen.PreferBitBlt ? 1 : 0;
    if (method == 0) {
        // With flags 0 a busy surface also fails here and falls through to the waiting Blt.
        if (SUCCEEDED(DDCalls->BltFast(dst, x, y, src, rect, 0))) return 0;
        // BltFast refuses a clipped destination: the same copy by Blt.
        RECT to = {x, y, x + rect->right - rect->left, y + rect->bottom - rect->top};
        return SUCCEEDED(DDCalls->Blt(dst, &to, src, rect, DDBLT_WAIT, nullptr)) ? 0 : -1;
    }
    HDC dstDc = nullptr, srcDc = nullptr;
    if (FAILED(DDCalls->SurfaceGetDC(dst, &dstDc))) return -1;
    // If the second DC cannot be taken, the first one is released before returning.
    if (FAILED(DDCalls->SurfaceGetDC(src, &srcDc))) {
        DDCalls->SurfaceReleaseDC(dst, dstDc);
        return -1;
    }
    BOOL ok = DDCalls->BitBlt(dstDc, x, y, rect->right - rect->left, rect->bottom - rect->top, srcDc, rect->left,
                              rect->top);
    // The batched GDI copy is completed before the DCs go back to DirectDraw.
    DDCalls->GdiFlush();
    DDCalls->SurfaceReleaseDC(src, srcDc);
    DDCalls->SurfaceReleaseDC(dst, dstDc);
    return ok ? 0 : -1;
}

int GetScreenClientRect(RECT *out)
{
    *out = {0, 0, Screen.Width, Screen.Height};
    // With a temporary primary the rectangle stays at (0, 0); otherwise it is moved to the client
    // area's screen origin.
    if (!Screen.UseTemporaryPrimary) {
        RECT client;
        WindowView.GetClientRectOnScreen(&client);
        OffsetRect(out, client.left, client.top);
    }
    return 0;
}
