/*
 * Creates, describes and releases the DirectDraw object and what hangs on it: the clipper on the
 * graphics window, the palette of an 8-bit screen and the overlay format probe, all kept in the
 * shared Screen record. StartDirectDraw makes the object, fills in default mode values, sets the
 * first mode through ApplyScreenMode, probes overlays and builds blend tables. StopDirectDraw
 * tears these down in roughly the reverse order and puts the asked mode values back. The Release
 * and Recreate functions serve a lost device. EnumerateDirectDrawDevices fills Screen.DeviceTable
 * with up to 10 records that CreateDirectDrawObject can later pick from.
 */
#include "graphics/directdraw_device.h"
#include "core/core_state.h"
#include "core/fatal_error.h"
#include "core/kernel_settings.h"
#include "core/log.h"
#include "core/platform_function.h"
#include "core/routines.h"
#include "core/window_view.h"
#include "file/file_access.h"
#include "graphics/dd_calls.h"
#include "graphics/default_palette.h"
#include "graphics/display_mode.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface2d.h"
#include "graphics/renderer.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"
#include <string.h>

// Divisor that turns byte counts into megabytes for the log; for example, 16777216 / 1048576
// prints as 16.00MB.
static const double MegaByte = 1048576.0;

// Saves the driver caps and stores in Screen.OverlayFormatIndex the first table format whose 16x16
// test overlay really lands in video memory, or -1 when none qualifies.
static void ProbeOverlayFormat()
{
    // When the OS version code equals this value, or there is no object, overlays are switched off
    // without any probing.
    if (Core.OsVersionCode == 0x108 || !Screen.DirectDraw) {
        Screen.OverlayFormatIndex = -1;
        return;
    }
    IDirectDraw *old = nullptr;
    // Caps are read through the older IDirectDraw interface. If the query fails, the function
    // returns and OverlayFormatIndex keeps whatever value it had before.
    if (FAILED(DDCalls->QueryInterface(Screen.DirectDraw, IID_IDirectDraw, (void **)&old)) || !old) return;

    DDCAPS caps;
    memset(&caps, 0, sizeof caps);
    caps.dwSize = sizeof caps;
    DDCalls->GetFirstInterfaceCaps(old, &caps);
    // Only as many bytes as Screen.DriverCaps holds are copied.
    memcpy(Screen.DriverCaps, &caps, sizeof Screen.DriverCaps);

    // DirectDraw gives stretch factors multiplied by 1000, so this test means a minimum of at
    // least 1.0 and a maximum of at least 2.0; a driver like that gets no overlay.
    if (caps.dwMinOverlayStretch >= 1000 && caps.dwMaxOverlayStretch >= 2000) {
        Screen.OverlayFormatIndex = -1;
        WriteLogText("オーバーレイサーフェスは使用しません\n");
    } else {
        int found = -1;
        // The table ends at the first entry whose name is empty.
        for (int i = 0; OverlayFormatTable[i].Name[0]; i++) {
            DDSURFACEDESC2 desc;
            memset(&desc, 0, sizeof desc);
            desc.dwSize = sizeof desc;
            desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
            desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
            desc.dwWidth = desc.dwHeight = 16;
            desc.ddpfPixelFormat = OverlayFormatTable[i].Format;
            IDirectDrawSurface7 *probe;
            // A format that the driver refuses to create is skipped.
            if (FAILED(DDCalls->CreateSurface(Screen.DirectDraw, &desc, &probe)) || !probe) continue;
            DDSCAPS2 got = {};
            DDCalls->GetSurfaceCaps(probe, &got);
            DDCalls->Release(probe);
            // If the driver placed the surface in system memory, the format counts as not
            // supported and the search goes on.
            if (!(got.dwCaps & DDSCAPS_SYSTEMMEMORY)) {
                found = i;
                break;
            }
        }
        Screen.OverlayFormatIndex = found;
        if (found >= 0)
            WriteLogFormat("オーバーレイサーフェスを使用します　　　%s", OverlayFormatTable[found].Name);
        else
            WriteLogText("オーバーレイサーフェスは使用しません\n");
    }
    // The older interface obtained by the query is released on both branches.
    DDCalls->Release(old);
}

int StartDirectDraw()
{
    // Returns -1 at once if an object already exists, so a second start changes nothing.
    if (Screen.DirectDraw) return -1;
    WriteLogText("DirectDraw 関連の初期化を行います\n");
    IncreaseLogIndent();
    // With Valid cleared, CreateDirectDrawObject uses only Screen.DeviceGuid, or the default
    // device when that is null, and it queries the card itself for the report.
    Screen.ChosenDevice.Valid = 0;

    // GDI output forces software drawing. SetHardwareRendering(0) only sets flags here, because
    // there is no object yet.
    if (Screen.GdiOutput == 1) {
        SetNewGraphTexture(0);
        SetNewGraphSystemMemory(1);
        SetHardwareRendering(0);
    }
    if (CreateDirectDrawObject(&Screen.DirectDraw) == -1)
        return ExitWithError("DirectDrawオブジェクトの作成に失敗しました");
    // The clipper is made only when drawing goes through DirectDraw.
    if (!Screen.GdiOutput &&
        CreateDirectDrawClipper(Screen.DirectDraw, &Screen.Clipper, GetGraphicsWindow()) == -1)
        return ExitWithError("DirectDrawClipperオブジェクトの作成時にエラーが発生しました");

    // Zero fields default to 640 by 480 at 16 bits.
    if (Screen.Width == 0) Screen.Width = 640;
    if (Screen.Height == 0) Screen.Height = 480;
    if (Screen.ColorDepth == 0) Screen.ColorDepth = 16;
    Screen.GraphColorDepth = Screen.ColorDepth;
    SoftRender.GraphColorDepth = Screen.GraphColorDepth;

    // Passing -1 everywhere with force 1 keeps the current values but still runs the whole change.
    // Because DirectDrawStarted is still 0, ApplyScreenMode takes its first-mode path. On failure,
    // the partial start is undone.
    if (ApplyScreenMode(-1, -1, -1, 1, -1) < 0) {
        DecreaseLogIndent();
        StopDirectDraw();
        return -1;
    }
    // Unless a window region is set, the back screen is cleared once and then the front screen
    // becomes the draw target.
    if (!WindowView.IsWindowRegionSet()) {
        SelectDrawScreen(DrawScreenBack);
        ClearDrawTarget();
        SelectDrawScreen(DrawScreenFront);
    }
    SetDirect3DActive(1);
    Screen.MmxUsed = Core.CpuHasMmx;
    Kernels.MmxBlend = Screen.MmxUsed;

    ProbeOverlayFormat();

    DecreaseLogIndent();
    WriteLogText("DirectDraw 関連の初期化は正常に終了しました\n");
    BuildBlendTables();
    // The flag is set last, so every mode change from now on takes the after-start path.
    Screen.DirectDrawStarted = 1;
    return 0;
}

int StopDirectDraw()
{
    // The timer is stopped first, so TempPrimaryTimerProc cannot run while the surfaces are being
    // released.
    KillTimer(GetGraphicsWindow(), TempPrimaryTimerId);
    // The GDI path runs even without an object and releases neither a palette nor Direct3D. Its
    // display mode is given back at the end, after the object is released, because
    // ChangeDisplaySettingsA needs no object.
    if (Screen.GdiOutput) {
        WriteLogText("DirectDraw 関連の終了処理をおこないます\n");
        IncreaseLogIndent();
        StopGraphManagement();
        DeleteAllSurface2D();
        ReleaseScreenSurfaces();
        WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
        if (Screen.DirectDraw) DDCalls->Release(Screen.DirectDraw);
        WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
    } else {
        // With DirectDraw output but no object, nothing is stopped; the size fields and
        // DirectDrawStarted stay as they are.
        if (!Screen.DirectDraw) return 0;
        WriteLogText("DirectDraw 関連の終了処理をおこないます\n");
        IncreaseLogIndent();
        ReleaseScreenPalette();
        StopGraphManagement();
        DeleteAllSurface2D();
        // Direct3D ends before the screen surfaces are released.
        Direct3DRenderer.EndSystem();
        ReleaseScreenSurfaces();
        if (Screen.Clipper) DDCalls->Release(Screen.Clipper);
        Screen.Clipper = nullptr;
        // The desktop's mode is given back while the object that set it still
        // exists; without the object the step could only refuse.
        RestoreDesktopDisplayMode();
        WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
        DDCalls->Release(Screen.DirectDraw);
        WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
    }
    if (Screen.GdiOutput) RestoreDesktopDisplayMode();
    Screen.DirectDraw = nullptr;
    // The asked values return, so a later start sets the mode the caller asked for rather than
    // whatever a fallback chose.
    Screen.Width = Screen.AskedWidth;
    Screen.Height = Screen.AskedHeight;
    Screen.ColorDepth = Screen.AskedDepth;
    Screen.RefreshRate = Screen.AskedRefresh;
    DecreaseLogIndent();
    WriteLogText("DirectDraw 関連の終了処理は正常に終了しました\n");
    Screen.DirectDrawStarted = 0;
    return 0;
}

// Returns 0 and writes *out only on success; a failed Initialize releases the new object. The
// device comes from Screen.DeviceGuid first, then the chosen record's GUID, and otherwise null,
// which means the default device.
int CreateDirectDrawObject(IDirectDraw7 **out)
{
    WriteLogText("DirectDraw オブジェクトの取得を行います....  ");
    IDirectDraw7 *dd = nullptr;
    if (FAILED(DDCalls->CreateObject(&dd)) || !dd) {
        WriteLogText("オブジェクトの取得に失敗しました\n");
        return -1;
    }
    WriteLogText("成功\n");
    WriteLogText("引き続き初期化処理... ");
    GUID *guid = Screen.DeviceGuid;
    if (!guid && Screen.ChosenDevice.Valid) guid = &Screen.ChosenDevice.Guid;
    if (FAILED(DDCalls->Initialize(dd, guid))) {
        WriteLogText("DirectDrawオブジェクトの初期化に失敗しました\n");
        DDCalls->Release(dd);
        return -1;
    }
    WriteLogText("初期化に成功しました\n");

    SystemReport &report = Core.Report;
    // A chosen record already holds the enumeration's data. Free memory is unknown for it, so 0 is
    // reported.
    if (Screen.ChosenDevice.Valid == 1) {
        const DisplayDeviceRecord &d = Screen.ChosenDevice;
        IncreaseLogIndent();
        WriteLogFormat("ビデオカードドライバ:%s ", d.DriverName);
        WriteLogFormat("ドライバ記述:%s ", d.Description);
        WriteLogFormat("３Ｄ機能の有無:%s ", d.Has3D ? "あり" : "なし");
        WriteLogFormat("ビデオメモリ総量:%.2fMB ", d.TotalVideoMemory / MegaByte);
        DecreaseLogIndent();
        report.FreeVideoMemory = 0;
        report.TotalVideoMemory = d.TotalVideoMemory;
    } else {
        WriteLogText("ビデオカードの情報\n");
        IncreaseLogIndent();
        // The high bit of GetKeyState means Shift is down. Only then is the driver asked for its
        // identity and memory; otherwise the report stays blank with 16777216 bytes of total
        // memory.
        if (GetKeyState(VK_SHIFT) & 0x80) {
            DDDEVICEIDENTIFIER2 id;
            memset(&id, 0, sizeof id);
            DDCalls->GetDeviceIdentifier(dd, &id);
            // Each half of the version holds two 16-bit parts. For example, HighPart 0x00060014
            // with LowPart 0x000A0001 prints 6.20.10.1.
            uint32_t high = (uint32_t)id.liDriverVersion.HighPart, low = id.liDriverVersion.LowPart;
            WriteLogFormat("ビデオカードドライバ:%s バージョン:%u.%u.%u.%u ", id.szDriver, high >> 16,
                           high & 0xFFFF, low >> 16, low & 0xFFFF);
            WriteLogFormat("ドライバ記述:%s \n", id.szDescription);
            FormatString(report.VideoCardDriver, sizeof report.VideoCardDriver, "%s", id.szDriver);
            FormatString(report.VideoCardName, sizeof report.VideoCardName, "%s", id.szDescription);
            DWORD total = 0, free = 0;
            DDCalls->GetAvailableVidMem(dd, DDSCAPS_VIDEOMEMORY, &total, &free);
            WriteLogFormat("ビデオメモリ総量:%.2fMB ビデオメモリ空き容量:%.2fMB", total / MegaByte, free / MegaByte);
            report.FreeVideoMemory = free;
            report.TotalVideoMemory = total;
        } else {
            report.VideoCardDriver[0] = 0;
            report.VideoCardName[0] = 0;
            report.FreeVideoMemory = 0;
            report.TotalVideoMemory = 16777216;
        }
        DecreaseLogIndent();
    }
    *out = dd;
    return 0;
}

int CreateDirectDrawClipper(IDirectDraw7 *dd, IDirectDrawClipper **out, HWND window)
{
    // On failure *out is set to null so that callers never keep a stale pointer.
    if (FAILED(DDCalls->CreateClipper(dd, out)) || !*out) {
        *out = nullptr;
        return WriteLogText("ＤｉｒｅｃｔＤｒａｗＣｌｉｐｐｅｒオブジェクトの作成に失敗しました\n");
    }
    // Binds the clipper to the window, so blits to the primary surface are clipped to that window.
    DDCalls->SetClipperWindow(*out, window);
    return 0;
}

int CreateScreenPalette()
{
    // Only an 8-bit screen that has an object but no palette yet gets a new one. Every entry is
    // filled from the default table with flags 0.
    if (!Screen.DirectDraw || Screen.Palette || Screen.ColorDepth != 8) return 0;
    for (int i = 0; i < 256; i++) {
        Screen.PaletteEntries[i].peRed = DefaultScreenPalette[i][0];
        Screen.PaletteEntries[i].peGreen = DefaultScreenPalette[i][1];
        Screen.PaletteEntries[i].peBlue = DefaultScreenPalette[i][2];
        Screen.PaletteEntries[i].peFlags = 0;
    }
    if (FAILED(DDCalls->CreatePalette(Screen.DirectDraw, DDPCAPS_8BIT, Screen.PaletteEntries, &Screen.Palette)) ||
        !Screen.Palette)
        return ExitWithError("パレットの作成に失敗しました");
    // The palette goes on the primary surface. In window mode it also goes on the back surface; in
    // full screen it goes on every surface attached to the primary.
    if (Screen.PrimarySurface) DDCalls->SetPalette(Screen.PrimarySurface, Screen.Palette);
    if (WindowView.IsWindowMode()) {
        if (Screen.BackSurface) DDCalls->SetPalette(Screen.BackSurface, Screen.Palette);
    } else if (Screen.PrimarySurface) {
        DDCalls->EnumAttachedSurfaces(Screen.PrimarySurface, SetPaletteOnAttachedSurface, nullptr);
    }
    return 0;
}

// Runs once for each surface attached to the primary during the enumeration in
// CreateScreenPalette.
HRESULT WINAPI SetPaletteOnAttachedSurface(IDirectDrawSurface7 *surface, DDSURFACEDESC2 *, void *)
{
    DDCalls->SetPalette(surface, Screen.Palette);
    DDCalls->Release(surface);  // the enumeration hands over a reference
    return DDENUMRET_OK;
}

int RecreateScreenPalette()
{
    if (GetGraphColorDepth() != 8) return 0;
    // CreateScreenPalette overwrites the entries with the defaults, so the current ones are saved
    // and written back. They are pushed to the driver even when a palette already existed and none
    // was created.
    PALETTEENTRY kept[256];
    memcpy(kept, Screen.PaletteEntries, sizeof kept);
    CreateScreenPalette();
    memcpy(Screen.PaletteEntries, kept, sizeof kept);
    ReapplyScreenPaletteEntries();
    return 0;
}

int ReleaseScreenPalette()
{
    if (Screen.Palette) DDCalls->Release(Screen.Palette);
    Screen.Palette = nullptr;
    return 0;
}

int ReapplyScreenPaletteEntries()
{
    if (!Screen.Palette) return 0;
    DDCalls->SetPaletteEntries(Screen.Palette, 0, 256, Screen.PaletteEntries);
    // Reading the entries back makes PaletteEntries hold exactly what the driver stored.
    DDCalls->GetPaletteEntries(Screen.Palette, 0, 256, Screen.PaletteEntries);
    return 0;
}

// Handles 0 and -1 both count as failure to open. The 14-byte file header must start with 'BM';
// bytes 14 and 15 of the 40-byte info header are the bit count, low byte first. Only an 8-bit
// image fills buffer with 1024 bytes, that is 256 four-byte entries. The function returns 0 also
// when buffer is left untouched.
int LoadBmpPalette(const char *fileName, void *buffer)
{
    int file = OpenDataFile(fileName, 0, 0, 0);
    if (file == 0 || file == -1) return -1;
    uint8_t fileHeader[14], info[40];
    if (ReadDataFile(fileHeader, 14, 1, file) != 1 || fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        CloseDataFile(file);
        return -1;
    }
    if (ReadDataFile(info, 40, 1, file) == 1 && (info[14] | info[15] << 8) == 8)
        ReadDataFile(buffer, 1024, 1, file);
    CloseDataFile(file);
    return 0;
}

int ReleaseScreenClipper()
{
    if (Screen.Clipper) DDCalls->Release(Screen.Clipper);
    Screen.Clipper = nullptr;
    return 0;
}

int RecreateScreenClipper()
{
    // Does nothing without an object; a failure to create the clipper is fatal.
    if (!Screen.DirectDraw) return 0;
    if (CreateDirectDrawClipper(Screen.DirectDraw, &Screen.Clipper, GetGraphicsWindow()) == -1)
        return ExitWithError("クリッパーオブジェクトの作成失敗しました");
    return 0;
}

int RecreateDirectDrawObject()
{
    // Runs only when the object is gone. The order matters: first the object, then the mode and
    // cooperative level, which need it, then the surface data and the clipper.
    if (Screen.DirectDraw) return 0;
    if (CreateDirectDrawObject(&Screen.DirectDraw) == -1)
        return ExitWithError("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
    ReapplyDisplayMode();
    RecreateAllSurface2DData();
    RecreateScreenClipper();
    return 0;
}

int ReleaseDirectDrawObjects()
{
    WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
    // GDI output still has surface data and a display mode to release even without an object.
    if (Screen.GdiOutput || Screen.DirectDraw) {
        ReleaseAllSurface2DData();
        LeaveFullScreenDisplayMode();
        ReleaseScreenPalette();
        ReleaseScreenClipper();
        if (Screen.DirectDraw) DDCalls->Release(Screen.DirectDraw);
        Screen.DirectDraw = nullptr;
        WriteLogText("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
    } else {
        WriteLogText("既に解放されています\n");
    }
    return 0;
}

int LeaveFullScreenDisplayMode()
{
    // Acts only in full screen, and only when the library itself changed the mode. The DirectDraw
    // path returns to the normal level before restoring the mode.
    if (WindowView.IsWindowMode() || Screen.DisplayModeChanged != 1) return 0;
    if (Screen.GdiOutput) {
        DDCalls->ChangeDisplaySettingsA(nullptr, 0);
    } else if (Screen.DirectDraw) {
        DDCalls->SetCooperativeLevel(Screen.DirectDraw, GetGraphicsWindow(), DDSCL_NORMAL);
        DDCalls->RestoreDisplayMode(Screen.DirectDraw);
    }
    Screen.DisplayModeChanged = 0;
    return 0;
}

int ReapplyDisplayMode()
{
    int desktopWidth, desktopHeight;
    // The desktop size is used only by the window-mode fit check. depthOut is null, so
    // Screen.ColorDepth is not overwritten.
    WindowView.GetDesktopMode(&desktopWidth, &desktopHeight, nullptr);
    SetCooperativeAndDisplayMode(Screen.DirectDraw, desktopWidth, desktopHeight, Screen.Width, Screen.Height,
                                 Screen.ColorDepth, nullptr, &Screen.CooperativeLevel, WindowView.IsWindowMode(),
                                 &Screen.DisplayModeChanged, GetGraphicsWindow());
    return 0;
}

// The screen's area of the primary surface: the client area's place.
static RECT TempPrimaryScreenArea()
{
    // For a client area at (100,50) on a 640 by 480 screen, the area is (100,50)-(740,530).
    RECT client;
    WindowView.GetClientRectOnScreen(&client);
    RECT r = {client.left, client.top, client.left + Screen.Width, client.top + Screen.Height};
    return r;
}

int RefreshTempPrimary()
{
    if (!Screen.PrimarySurface || !Screen.TemporaryPrimary) return 0;
    RECT area = TempPrimaryScreenArea();
    // Copies the screen's area of the primary into the temporary primary; PresentTempPrimary does
    // the reverse copy.
    DDCalls->Blt(Screen.TemporaryPrimary, nullptr, Screen.PrimarySurface, &area, DDBLT_WAIT, nullptr);
    return 0;
}

int PresentTempPrimary()
{
    if (!Screen.PrimarySurface || !Screen.TemporaryPrimary) return 0;
    RECT area = TempPrimaryScreenArea();
    DDCalls->Blt(Screen.PrimarySurface, &area, Screen.TemporaryPrimary, nullptr, DDBLT_WAIT, nullptr);
    return 0;
}

void CALLBACK TempPrimaryTimerProc(HWND window, UINT, UINT_PTR, DWORD)
{
    // This is a one-shot timer armed again each time: it is killed, the copy is shown, and it is
    // set again for 17 ms, close to 60 times a second.
    KillTimer(window, TempPrimaryTimerId);
    if (!Screen.PrimarySurface) return;  // the screens are gone: the copy stops
    PresentTempPrimary();
    SetTimer(window, TempPrimaryTimerId, 17, TempPrimaryTimerProc);
}

// One device of the enumeration: opened, described and closed again.
static BOOL WINAPI EnumerateDevice(GUID *guid, LPSTR, LPSTR, LPVOID context, HMONITOR)
{
    // The context is Screen.DeviceTable, passed in by EnumerateDirectDrawDevices.
    DisplayDeviceRecord *table = (DisplayDeviceRecord *)context;
    // COM is started for each device and paired with CoUninitialize at the end.
    CoInitialize(nullptr);
    IDirectDraw7 *dd = nullptr;
    if (SUCCEEDED(DDCalls->CreateObject(&dd)) && dd) {
        if (SUCCEEDED(DDCalls->Initialize(dd, guid))) {
            DisplayDeviceRecord *d = nullptr;
            // Takes the first record whose Valid is not 1. Once all 10 are used, later devices are
            // opened but not recorded.
            for (int i = 0; i < 10 && !d; i++)
                if (table[i].Valid != 1) d = &table[i];
            if (d) {
                memset(&d->Guid, 0, sizeof d->Guid);
                if (guid) d->Guid = *guid;
                DDDEVICEIDENTIFIER2 id;
                memset(&id, 0, sizeof id);
                DDCalls->GetDeviceIdentifier(dd, &id);
                FormatString(d->DriverName, sizeof d->DriverName, "%s", id.szDriver);
                FormatString(d->Description, sizeof d->Description, "%s", id.szDescription);
                DDCAPS caps;
                memset(&caps, 0, sizeof caps);
                caps.dwSize = sizeof caps;
                DDCalls->GetCaps(dd, &caps);
                // The texture capability is what counts as 3D support.
                d->Has3D = (caps.ddsCaps.dwCaps & DDSCAPS_TEXTURE) ? 1 : 0;
                d->TotalVideoMemory = caps.dwVidMemTotal;
                d->Valid = 1;
                WriteLogFormat("ドライバドライバ:%s ", d->DriverName);
                WriteLogFormat("ドライバ記述:%s ", d->Description);
                WriteLogFormat("３Ｄ機能の有無:%s ", d->Has3D ? "あり" : "なし");
                WriteLogFormat("ビデオメモリ総量:%.2fMB ビデオメモリ空き容量:%.2fMB ", caps.dwVidMemTotal / MegaByte,
                               caps.dwVidMemFree / MegaByte);
                WriteLogText("\n");
            }
        }
        DDCalls->Release(dd);
    }
    CoUninitialize();
    // Returning TRUE keeps the enumeration going.
    return TRUE;
}

int EnumerateDirectDrawDevices()
{
    WriteLogText("DirectDraw デバイスを列挙します\n");
    IncreaseLogIndent();
    // The table is cleared first, so records left from an earlier run never count.
    memset(Screen.DeviceTable, 0, sizeof Screen.DeviceTable);
    HMODULE library = LoadLibraryA("DDRAW.DLL");
    if (!library) {
        WriteLogText("DDRAW.DLL のロードに失敗しました\n");
        DecreaseLogIndent();
        return -1;
    }
    auto enumerate = FindExport<decltype(DirectDrawEnumerateExA)>(library, "DirectDrawEnumerateExA");
    if (!enumerate) {
        FreeLibrary(library);
        WriteLogText("DirectDraw デバイスの列挙用関数のポインタ取得に失敗しました\n");
        DecreaseLogIndent();
        return -1;
    }
    // The flag also reports secondary monitors attached to the desktop.
    enumerate(EnumerateDevice, Screen.DeviceTable, DDENUM_ATTACHEDSECONDARYDEVICES);
    int count = 0;
    while (count < 10 && Screen.DeviceTable[count].Valid == 1) count++;
    Screen.DeviceCount = count;
    FreeLibrary(library);
    DecreaseLogIndent();
    return 0;
}
