/*
 * Sets and gives back the display mode and the DirectDraw cooperative level, using either
 * DirectDraw or ChangeDisplaySettingsA when Screen.GdiOutput is set. ApplyScreenMode is the entry
 * point. It stores the asked values, spaces out rapid changes and runs the window's release steps.
 * It then takes the first-start path or the after-start path, where the object is made again and
 * RunModeFallback tries modes in turn. Afterwards it reads the pixel format back and runs the
 * restore steps. ModeSets lets a caller learn whether the display really changed. The desktop
 * restore, the software-rendering switch and the menu toggle also live here.
 */
#include "graphics/display_mode.h"
#include "core/clock.h"
#include "core/core_state.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/window_view.h"
#include "graphics/dd_calls.h"
#include "graphics/directdraw_device.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface2d.h"
#include "memimg/memimg_state.h"
#include <string.h>

// Counts the display modes set or left, so that a change can tell its caller
// whether the display changed.
static int ModeSets;

static DWORD WithMultithread(DWORD level)
{
    // Adds DDSCL_MULTITHREADED to every level whenever Screen.MultithreadedLevel is set.
    return Screen.MultithreadedLevel ? level | DDSCL_MULTITHREADED : level;
}

// The full-screen level accepts a window that another level already holds.
static bool IsAcceptedFullScreenResult(HRESULT hr)
{
    return SUCCEEDED(hr) || hr == DDERR_HWNDSUBCLASSED || hr == DDERR_HWNDALREADYSET ||
           hr == DDERR_EXCLUSIVEMODEALREADYSET;
}

// With refresh 0 the frequency field is left out and the driver chooses. Only a successful set is
// counted.
static bool SetModeWithGdi(int width, int height, int depth, int refresh, DWORD flags)
{
    DEVMODEA mode;
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = depth;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    if (refresh) {
        mode.dmFields |= DM_DISPLAYFREQUENCY;
        mode.dmDisplayFrequency = refresh;
    }
    if (DDCalls->ChangeDisplaySettingsA(&mode, flags) != DISP_CHANGE_SUCCESSFUL) return false;
    ModeSets++;
    return true;
}

// As with GDI, a refresh of 0 lets the driver pick the rate, and only a success is counted.
static bool SetModeWithDirectDraw(int width, int height, int depth, int refresh)
{
    if (FAILED(DDCalls->SetDisplayMode(Screen.DirectDraw, width, height, depth, refresh))) return false;
    ModeSets++;
    return true;
}

static bool TryMode(int width, int height, int depth, int refresh, bool first)
{
    // CDS_FULLSCREEN marks the change as temporary; it is used only for the first attempt.
    if (Screen.GdiOutput) return SetModeWithGdi(width, height, depth, refresh, first ? CDS_FULLSCREEN : 0);
    return SetModeWithDirectDraw(width, height, depth, refresh);
}

static void LeaveFullScreenMode()
{
    if (Screen.GdiOutput)
        DDCalls->ChangeDisplaySettingsA(nullptr, 0);
    else if (Screen.DirectDraw)
        DDCalls->RestoreDisplayMode(Screen.DirectDraw);
    // Counted even when neither branch made a call.
    ModeSets++;
}

// A change after start: the new mode, the new mode at the driver's refresh
// rate, the old mode, then 640 by 480 by 16 (result -2); nothing left is fatal.
static int RunModeFallback(int oldWidth, int oldHeight, int oldDepth, int oldRefresh)
{
    // Example: from 640x480x16, asking for 800x600x32 at 75 tries 800x600x32@75, then @0 with
    // RefreshRate cleared, then 640x480x16 with its old rate. Last comes 640x480x16@0, which
    // returns -2.
    if (TryMode(Screen.Width, Screen.Height, Screen.ColorDepth, Screen.RefreshRate, true)) return 0;
    Screen.RefreshRate = 0;
    if (TryMode(Screen.Width, Screen.Height, Screen.ColorDepth, 0, false)) return 0;
    Screen.Width = oldWidth;
    Screen.Height = oldHeight;
    Screen.ColorDepth = oldDepth;
    Screen.RefreshRate = oldRefresh;
    if (TryMode(oldWidth, oldHeight, oldDepth, oldRefresh, false)) return 0;
    Screen.Width = 640;
    Screen.Height = 480;
    Screen.ColorDepth = 16;
    Screen.RefreshRate = 0;
    if (TryMode(640, 480, 16, 0, false)) return -2;
    return ExitWithError("予期せぬ画面モード変更不能現象が起きました2\n");
}

// In full screen the mode itself changes, through the fallback chain.
static int ChangeFullScreenMode(int oldWidth, int oldHeight, int oldDepth, int oldRefresh)
{
    // Cleared first, so window mode returns 0 with the flag at 0.
    Screen.DisplayModeChanged = 0;
    if (WindowView.IsWindowMode()) return 0;
    WriteLogText("画面解像度を変更します... ");
    int result = RunModeFallback(oldWidth, oldHeight, oldDepth, oldRefresh);
    // Set after any successful step of the chain, even the old mode or the 640 by 480 default.
    Screen.DisplayModeChanged = 1;
    WriteLogText("成功しました\n");
    return result;
}

static int ChangeModeAfterStart(int oldWidth, int oldHeight, int oldDepth, int oldRefresh)
{
    HWND window = GetGraphicsWindow();
    // GDI output needs no object and goes straight to the mode change.
    if (Screen.GdiOutput) return ChangeFullScreenMode(oldWidth, oldHeight, oldDepth, oldRefresh);
    WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
    if (Screen.DirectDraw) {
        // The object goes back to the normal level before it is released and made again.
        DDCalls->SetCooperativeLevel(Screen.DirectDraw, window, WithMultithread(DDSCL_NORMAL));
        DDCalls->Release(Screen.DirectDraw);
        Screen.DirectDraw = nullptr;
    }
    WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
    // Without an object nothing below could work: as fatal as at a restore.
    if (CreateDirectDrawObject(&Screen.DirectDraw) == -1)
        return ExitWithError("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
    if (WindowView.IsWindowMode()) {
        DWORD level = WithMultithread(DDSCL_NORMAL);
        if (FAILED(DDCalls->SetCooperativeLevel(Screen.DirectDraw, window, level)))
            return ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
        // The stored level is what RestoreDesktopDisplayMode checks for DDSCL_EXCLUSIVE.
        Screen.CooperativeLevel = level;
    } else {
        DWORD level = WithMultithread(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
        if (!IsAcceptedFullScreenResult(DDCalls->SetCooperativeLevel(Screen.DirectDraw, window, level)))
            return ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
        Screen.CooperativeLevel = level;
    }
    return ChangeFullScreenMode(oldWidth, oldHeight, oldDepth, oldRefresh);
}

static int ChangeFirstMode(int oldWidth, int oldHeight, int oldDepth, int oldRefresh)
{
    HWND window = GetGraphicsWindow();
    // In full screen the window style is applied before the first attempt.
    if (!WindowView.IsWindowMode()) WindowView.ApplyWindowStyle();
    int desktopWidth, desktopHeight;
    WindowView.GetDesktopMode(&desktopWidth, &desktopHeight, nullptr);
    if (Screen.Width == 0) Screen.Width = 640;
    if (Screen.Height == 0) Screen.Height = 480;
    if (Screen.ColorDepth == 0) Screen.ColorDepth = 16;
    int requestedWidth = Screen.Width, requestedHeight = Screen.Height, requestedDepth = Screen.ColorDepth;
    // depthOut points at Screen.ColorDepth, so window mode takes on the desktop's depth.
    if (SetCooperativeAndDisplayMode(Screen.DirectDraw, desktopWidth, desktopHeight, Screen.Width, Screen.Height,
                                     Screen.ColorDepth, &Screen.ColorDepth, &Screen.CooperativeLevel,
                                     WindowView.IsWindowMode(), &Screen.DisplayModeChanged, window) != -1)
        return 0;

    int result = -1;
    Screen.Width = oldWidth;
    Screen.Height = oldHeight;
    Screen.ColorDepth = oldDepth;
    Screen.RefreshRate = oldRefresh;
    if (!WindowView.IsWindowMode()) WindowView.ApplyWindowStyle();
    // At start the values are passed unchanged, so old equals requested. With a refresh of 0,
    // retrying the old mode would repeat the same call, so the code goes straight to 640x480x16
    // and returns -2.
    bool sameAsOld = requestedWidth == oldWidth && requestedHeight == oldHeight && requestedDepth == oldDepth &&
                     oldRefresh == 0;
    if (sameAsOld || SetCooperativeAndDisplayMode(Screen.DirectDraw, desktopWidth, desktopHeight, oldWidth,
                                                  oldHeight, oldDepth, &Screen.ColorDepth,
                                                  &Screen.CooperativeLevel, WindowView.IsWindowMode(),
                                                  &Screen.DisplayModeChanged, window) == -1) {
        result = -2;
        Screen.Width = 640;
        Screen.Height = 480;
        Screen.ColorDepth = 16;
        Screen.RefreshRate = 0;
        if (WindowView.IsWindowMode()) WindowView.ApplyWindowStyle();
        if (SetCooperativeAndDisplayMode(Screen.DirectDraw, desktopWidth, desktopHeight, 640, 480, 16,
                                         &Screen.ColorDepth, &Screen.CooperativeLevel, WindowView.IsWindowMode(),
                                         &Screen.DisplayModeChanged, window) == -1)
            return ExitWithError("予期せぬ画面モード変更不能現象が起きました\n");
    }
    return result;
}

int ApplyScreenMode(int width, int height, int depth, int force, int refresh, int *displayChanged)
{
    // Example: ApplyScreenMode(800,-1,-1,0,-1) on 640x480x16 stores AskedWidth 800 and changes to
    // 800x480x16. A -1 argument keeps the current value and leaves its asked value alone.
    if (displayChanged) *displayChanged = 0;
    if (width != -1) Screen.AskedWidth = width;
    if (height != -1) Screen.AskedHeight = height;
    if (depth != -1) Screen.AskedDepth = depth;
    if (refresh != -1) Screen.AskedRefresh = refresh;
    if (width == -1) width = Screen.Width;
    if (height == -1) height = Screen.Height;
    if (depth == -1) depth = Screen.ColorDepth;
    if (refresh == -1) refresh = Screen.RefreshRate;
    // Nothing changes and nothing is logged unless a value differs or force is non-zero.
    if (width == Screen.Width && height == Screen.Height && depth == Screen.ColorDepth &&
        refresh == Screen.RefreshRate && force == 0)
        return 0;

    WriteLogText("画面モード変更処理を開始します\n");
    IncreaseLogIndent();
    int oldWidth = Screen.Width, oldHeight = Screen.Height, oldDepth = Screen.ColorDepth;
    int oldRefresh = Screen.RefreshRate;
    Screen.Width = width;
    Screen.Height = height;
    Screen.ColorDepth = depth;
    Screen.RefreshRate = refresh;

    // Before the library starts, or with neither an object nor GDI output, only the new values are
    // stored, to be used at start.
    if ((!Core.StartInProgress && !Core.LibraryStarted) || (!Screen.DirectDraw && !Screen.GdiOutput)) {
        DecreaseLogIndent();
        return 0;
    }
    // This snapshot is compared at the end to fill *displayChanged.
    int modeSetsBefore = ModeSets;

    // SetScreenMenuShown only ever computes 0 or 1, so -1 makes its next call act in every case.
    Screen.MenuShownState = -1;
    int now = GetMillisecondCount();
    int elapsed = now - Screen.LastModeChange;
    // Changes are spaced at least 2 s apart plus 60 ms. If the last change was 500 ms ago, the
    // wait is 1560 ms; a LastModeChange of 0 means there has been no change yet.
    if (Screen.LastModeChange != 0 && elapsed < 2000)
        WaitMilliseconds(2000 - elapsed + 60);
    else
        WaitMilliseconds(60);
    Screen.LastModeChange = GetMillisecondCount();

    // The release and the restore are rows of the tables in window/restore_steps.cpp.
    WindowView.RunReleaseSteps(TriggerModeChange);

    int result;
    // The transparent colour of new graphs is saved here and put back only on the after-start
    // path.
    uint32_t keptTransColor = Draw.NewGraph.TransColor;
    if (Screen.DirectDrawStarted)
        result = ChangeModeAfterStart(oldWidth, oldHeight, oldDepth, oldRefresh);
    else
        result = ChangeFirstMode(oldWidth, oldHeight, oldDepth, oldRefresh);

    // The pixel format is read after the mode is set and before the restore steps run.
    ReadScreenPixelFormat();
    if (WindowView.IsWindowMode() || Screen.GdiOutput) WindowView.ApplyWindowStyle();

    // A failed restore step returns -1. If the surface step failed, it is only logged; if a later
    // step failed, the surfaces already exist and are released.
    if (const RestoreStep *failed = WindowView.RunRestoreSteps(TriggerModeChange)) {
        DecreaseLogIndent();
        if (failed->Run == CreateScreenSurfaces)
            WriteLogText("DirectDrawSurface の初期化に失敗しました\n");
        else
            ReleaseScreenSurfaces();  // Direct3D could not start on them
        if (displayChanged) *displayChanged = ModeSets != modeSetsBefore;
        return -1;
    }

    // Surface copying is measured only when the screens are not memory images.
    if (!Screen.MemImgScreens) MeasureSurfaceCopy();
    MeasureFrameTiming();

    if (Screen.DirectDrawStarted) Draw.NewGraph.TransColor = keptTransColor;
    DecreaseLogIndent();
    WriteLogText("画面モード変更処理は正常に終了しました\n");
    WindowView.ProcessMessage();
    ResetFlipCount();
    if (displayChanged) *displayChanged = ModeSets != modeSetsBefore;
    return result;
}

int SetCooperativeAndDisplayMode(IDirectDraw7 *dd, int desktopWidth, int desktopHeight, int width, int height,
                                 int depth, int *depthOut, uint32_t *levelOut, int windowFlag, int *modeChanged,
                                 HWND window)
{
    WriteLogFormat("画面モードの変更処理を開始します %u x %u  %u bit ", width, height, depth);
    IncreaseLogIndent();
    if (Screen.MultithreadedLevel) WriteLogText("協調レベルはマルチスレッド対応にします\n");
    // With GDI output or no object, no cooperative level is set.
    bool ddOutput = !Screen.GdiOutput && dd;

    if (windowFlag) {
        WriteLogText("ウインドウモードにします\n");
        // A window larger than the desktop in either size is fatal.
        if (width > desktopWidth || height > desktopHeight)
            return ExitWithError("デスクトップ画面のサイズが足りません、ソフトを終了します");
        if (*modeChanged == 1) {
            WriteLogText("フルスクリーンモードから抜けます\n");
            LeaveFullScreenMode();
            *modeChanged = 0;
        }
        int desktopDepth;
        WindowView.GetDesktopMode(nullptr, nullptr, &desktopDepth);
        // A 24-bit desktop cannot be used in window mode and gives -1.
        if (desktopDepth == 24) {
            DecreaseLogIndent();
            return -1;
        }
        if (depthOut) *depthOut = desktopDepth;
        DWORD level = WithMultithread(DDSCL_NORMAL);
        if (ddOutput && FAILED(DDCalls->SetCooperativeLevel(dd, window, level)))
            return ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
        if (levelOut) *levelOut = level;
    } else {
        // A 24-bit full-screen mode is refused before any call is made.
        if (depth == 24) {
            DecreaseLogIndent();
            return -1;
        }
        WriteLogText("画面解像度を変更します... ");
        if (ddOutput) {
            DWORD level = WithMultithread(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
            if (!IsAcceptedFullScreenResult(DDCalls->SetCooperativeLevel(dd, window, level)))
                return ExitWithError("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します");
            if (levelOut) *levelOut = level;
        }
        bool set;
        if (Screen.GdiOutput) {
            // First try with the current refresh rate; if that fails, retry at 0 and clear
            // Screen.RefreshRate so it matches the mode that was set. The DirectDraw branch
            // follows the same pattern.
            set = SetModeWithGdi(width, height, depth, Screen.RefreshRate, CDS_FULLSCREEN);
            if (!set) {
                Screen.RefreshRate = 0;
                set = SetModeWithGdi(width, height, depth, 0, 0);
            }
        } else {
            set = SetModeWithDirectDraw(width, height, depth, Screen.RefreshRate);
            if (!set) {
                Screen.RefreshRate = 0;
                set = SetModeWithDirectDraw(width, height, depth, 0);
            }
        }
        if (!set) {
            WriteLogText("画面モードの変更に失敗しました\n");
            DecreaseLogIndent();
            return -1;
        }
        if (depthOut) *depthOut = depth;
        *modeChanged = 1;
        WriteLogText("成功しました\n");
    }
    DecreaseLogIndent();
    WriteLogText("画面モードの変更は正常に終了しました \n");
    return 0;
}

int ReadScreenPixelFormat()
{
    if (Screen.GdiOutput) {
        // GDI output allows only 16 or 32 bits: 16 maps to class 1 and 32 to class 2, and the
        // standard format is looked up at class minus 1.
        if (Screen.ColorDepth != 16 && Screen.ColorDepth != 32) Screen.ColorDepth = 16;
        Screen.ScreenFormatClass = Screen.ColorDepth == 16 ? 1 : 2;
        Screen.ScreenFormat = *GetStandardPixelFormat(Screen.ScreenFormatClass - 1, 0, 0);
        return 0;
    }
    if (!Screen.DirectDraw) return 0;
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // The pixel format's own size must be set too, or the structure is not accepted.
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    DDCalls->GetDisplayMode(Screen.DirectDraw, &desc);
    memcpy(&Screen.ScreenDDFormat, &desc.ddpfPixelFormat, sizeof Screen.ScreenDDFormat);
    MakePixelFormatFromDDPF(&Screen.ScreenDDFormat, &Screen.ScreenFormat);
    const DDPIXELFORMAT &f = desc.ddpfPixelFormat;
    WriteLogText("カラー情報\n");
    IncreaseLogIndent();
    WriteLogFormat("A:%08x  B:%08x  G:%08x  B:%08x", (unsigned)f.dwRGBAlphaBitMask, (unsigned)f.dwRBitMask,
                   (unsigned)f.dwGBitMask, (unsigned)f.dwBBitMask);
    DecreaseLogIndent();
    // The depth comes from the mode that was actually set. Masks F800/07E0/001F, with 5, 6 and 5
    // bits, give class 0; 7C00/03E0/001F give 1; 8 bits each give 2; anything else gives 3.
    Screen.ColorDepth = f.dwRGBBitCount;
    if (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F)
        Screen.ScreenFormatClass = 0;
    else if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F)
        Screen.ScreenFormatClass = 1;
    else if (f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0x00FF00 && f.dwBBitMask == 0x0000FF)
        Screen.ScreenFormatClass = 2;
    else
        Screen.ScreenFormatClass = 3;
    return 0;
}

int RestoreDesktopDisplayMode()
{
    if (Screen.GdiOutput) {
        // Only a mode the library set is given back: the call announces a
        // display change even when nothing changes, and the window would
        // answer it by restoring the device in the middle of the end.
        if (Screen.DisplayModeChanged) DDCalls->ChangeDisplaySettingsA(nullptr, 0);
        Screen.DisplayModeChanged = 0;
    } else {
        // The DirectDraw path returns -1 without an object. It restores only after an exclusive
        // level; in both paths DisplayModeChanged is cleared.
        if (!Screen.DirectDraw) return -1;
        if (Screen.CooperativeLevel & DDSCL_EXCLUSIVE) {
            DDCalls->SetCooperativeLevel(Screen.DirectDraw, GetGraphicsWindow(), WithMultithread(DDSCL_NORMAL));
            DDCalls->RestoreDisplayMode(Screen.DirectDraw);
        }
        Screen.DisplayModeChanged = 0;
    }
    WriteLogText("画面モードを元に戻す処理は正常に終了しました\n");
    return 0;
}

int SetHardwareRendering(int hardware)
{
    // Asking for 0, or already using GDI output, selects software drawing and sets GdiOutput.
    // Nothing here clears GdiOutput, so a later call with 1 stays software.
    int software = Screen.GdiOutput == 1 || hardware == 0;
    if (software) {
        SetNewGraphTexture(0);
        SetNewGraphVideoMemory(0);
        Screen.GdiOutput = 1;
    }
    Screen.SoftwareRendering = software;
    if (!Screen.DirectDraw) return 0;
    int kept = Draw.DrawScreen;
    // Without an object only the flags change. With one, every graph is destroyed, the mode is
    // applied again with force, and a front or back draw screen is selected again.
    DestroyAllGraphs(1);
    ApplyScreenMode(-1, -1, -1, 1, -1);
    if (kept == DrawScreenFront || kept == DrawScreenBack) SelectDrawScreen(kept);
    return 0;
}

int SetScreenMenuShown(int flag)
{
    // The state is 1 when the flag is 1 or a menu is in use. A call that repeats the last applied
    // state does nothing.
    int state = flag == 1 || WindowView.IsMenuInUse();
    if (state == Screen.MenuShownState) return 0;
    Screen.ScreenMenuShown = flag;
    // Without an object MenuShownState is not updated, so the next call tries again.
    if (!Screen.DirectDraw) return 0;
    // When the menu is showing, the GDI surface is flipped to the front so the menu can be seen.
    if (state == 1) DDCalls->FlipToGDISurface(Screen.DirectDraw);
    IntRect clip = Draw.DrawClipRect;
    int kept = Draw.DrawScreen;
    // The draw target is cycled through both screens and back to the kept one, and the clip saved
    // beforehand is put back afterwards.
    SelectDrawScreen(DrawScreenBack);
    SelectDrawScreen(DrawScreenFront);
    SelectDrawScreen(kept);
    SetDrawClipRect(clip.left, clip.top, clip.right, clip.bottom);
    Screen.MenuShownState = state;
    return 0;
}
