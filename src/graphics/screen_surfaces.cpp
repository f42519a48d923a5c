/*
 * Builds and tears down the screens of a display mode, and maps colours to and from the screen's
 * pixel values. CreateScreenSurfaces takes one of two paths. In software rendering it allocates
 * front, back and Z MEMIMGs and fills the two colour images with the window's background colour.
 * Otherwise it creates DirectDraw surfaces: a windowed primary with an offscreen back surface, or
 * a fullscreen flip chain, followed by optional temporary primaries, two system-memory work
 * surfaces and a 16-bit Z buffer attached to the back surface. ReleaseScreenSurfaces undoes either
 * form and clears the target pointers, and RestoreLostScreenSurfaces restores the DirectDraw
 * screens that report lost, with all state held in the shared Screen record.
 */
#include "graphics/screen_surfaces.h"
#include "core/core_state.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/window_view.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_state.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include <string.h>

// Three cases are checked in order. An 8-bit screen that is not a MEMIMG screen gets a palette
// search. Software rendering uses the renderer's standard layout, 16-bit when the graph depth is
// 16 and 32-bit otherwise. Every other screen uses its own format with alpha 255.
uint32_t EncodeScreenColor(int red, int green, int blue)
{
    if (!Screen.MemImgScreens && Screen.ColorDepth == 8) {
        // The nearest entry of the screen palette, the first of equals.
        // In 64 bits: callers may hand channel values far outside 0..255.
        int best = 0;
        // Starting at UINT64_MAX means the first entry always wins, and the strict < keeps the
        // earlier index among ties: if entries 3 and 7 are both exact matches, 3 is returned. Each
        // difference of a byte and an int fits in int64, and the sum of three squares stays below
        // 2^64.
        uint64_t bestDistance = UINT64_MAX;
        for (int i = 0; i < 256; i++) {
            const PALETTEENTRY &e = Screen.PaletteEntries[i];
            int64_t dr = (int64_t)e.peRed - red, dg = (int64_t)e.peGreen - green, db = (int64_t)e.peBlue - blue;
            // This is the squared distance in RGB space; for example, entry (10,20,30) against a
            // request of (13,16,30) gives 9 + 16 + 0 = 25.
            uint64_t d = (uint64_t)(dr * dr) + (uint64_t)(dg * dg) + (uint64_t)(db * db);
            if (d < bestDistance) bestDistance = d, best = i;
        }
        return (uint32_t)best;
    }
    if (Screen.SoftwareRendering)
        return EncodePixel(GetStandardPixelFormat(GetGraphColorDepth() == 16 ? MemImgColor16 : MemImgColor32, 0, 0),
                           red, green, blue, 255);
    return EncodePixel(&Screen.ScreenFormat, red, green, blue, 255);
}

int DecodeScreenColor(uint32_t value, int *red, int *green, int *blue)
{
    // The same branch conditions as EncodeScreenColor are used, so a value it produced decodes
    // with the same palette or pixel format.
    if (!Screen.MemImgScreens && Screen.ColorDepth == 8) {
        // No palette entry exists for these values, so the outputs are left as they were.
        if (value > 255) return -1;
        const PALETTEENTRY &e = Screen.PaletteEntries[value];
        if (red) *red = e.peRed;
        if (green) *green = e.peGreen;
        if (blue) *blue = e.peBlue;
        return 0;
    }
    const PixelFormat *f =
        Screen.SoftwareRendering
            ? GetStandardPixelFormat(GetGraphColorDepth() == 16 ? MemImgColor16 : MemImgColor32, 0, 0)
            : &Screen.ScreenFormat;
    // Alpha is not requested, and this branch always returns 0.
    DecodePixel(f, value, red, green, blue, nullptr);
    return 0;
}

// The null destination rectangle fills the whole surface. On an 8-bit screen the fill value is the
// nearest palette index, and the Blt result is not checked.
static void FillWithBackground(IDirectDrawSurface7 *s)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    int red, green, blue;
    WindowView.GetBackgroundColor(&red, &green, &blue);
    fx.dwFillColor = EncodeScreenColor(red, green, blue);
    DDCalls->Blt(s, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// format: the pixel layout, or null for the display's own.
static IDirectDrawSurface7 *MakeSurface(DWORD flags, DWORD caps, int width, int height, const char *fatal,
                                        const DDPixelFormatRecord *format = nullptr)
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    desc.dwWidth = width;
    desc.dwHeight = height;
    // This reads sizeof ddpfPixelFormat bytes from the record, and DDSD_PIXELFORMAT is added only
    // here, so a null format leaves the layout to DirectDraw.
    if (format) {
        desc.dwFlags |= DDSD_PIXELFORMAT;
        memcpy(&desc.ddpfPixelFormat, format, sizeof desc.ddpfPixelFormat);
    }
    IDirectDrawSurface7 *s = nullptr;
    // A call that succeeds but returns no surface counts as a failure too. With a fatal message
    // the program exits; with null fatal the caller gets null.
    if (FAILED(DDCalls->CreateSurface(Screen.DirectDraw, &desc, &s)) || !s) {
        if (fatal) ExitWithError(fatal);
        return nullptr;
    }
    return s;
}

// No pixel format is given, so the surface takes the display's layout.
static IDirectDrawSurface7 *MakeOffscreen(DWORD caps, int width, int height, const char *fatal)
{
    return MakeSurface(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, caps, width, height, fatal);
}

// The work surfaces of the software draws hold copies of the screen's and the
// graphs' pixels, so they take the screen's layout as the graphs do.
static IDirectDrawSurface7 *MakeWorkSurface(int width, int height, const char *fatal)
{
    // The memory is system memory, so software draws can lock and read it without video-memory
    // reads.
    return MakeSurface(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, width,
                       height, fatal, &Screen.ScreenDDFormat);
}

static void SetUpSoftwareScreens()
{
    // No DirectDraw surfaces exist in this form. The work and Z pointers are cleared so that the
    // restore and release paths skip them.
    Screen.WorkSurface1 = Screen.WorkSurface2 = nullptr;
    Screen.ZSurface = nullptr;
    // A graph depth of 16 gives 16-bit images, and any other depth gives 32-bit images.
    int is32 = GetGraphColorDepth() != 16;
    // The screens are shown through GDI only: software rendering always sets
    // GdiOutput (SetHardwareRendering), so there is no DirectDraw form here.
    if (SetupColorMEMIMG(&Screen.FrontImage, Screen.Width, Screen.Height, is32) != 0)
        ExitWithError("プライマリサーフェス用の MEMIMG の作成に失敗しました\n");
    if (SetupColorMEMIMG(&Screen.BackImage, Screen.Width, Screen.Height, is32) != 0)
        ExitWithError("バックサーフェス用の MEMIMG の作成に失敗しました\n");
    if (SetupDepthMEMIMG(&Screen.ZImage, Screen.Width, Screen.Height) != 0)
        ExitWithError("Ｚバッファサーフェス用の MEMIMG の作成に失敗しました\n");
    int red, green, blue;
    WindowView.GetBackgroundColor(&red, &green, &blue);
    MEMIMG *images[2] = {&Screen.FrontImage, &Screen.BackImage};
    // Each image encodes the background in its own Format. The Z image is not filled here.
    for (MEMIMG *img : images) FillMEMIMGRaw(img, nullptr, EncodePixel(img->Format, red, green, blue, 255));
}

// 0, or -1 when the Z buffer is refused.
static int SetUpDirectDrawScreens()
{
    // Graphs take the display's own depth whenever DirectDraw surfaces are used.
    Screen.GraphColorDepth = Screen.ColorDepth;
    int w = Screen.Width, h = Screen.Height;
    if (WindowView.IsWindowMode()) {
        // The primary takes its size from the display, so width and height are left as 0 and
        // DDSD_WIDTH and DDSD_HEIGHT are not set.
        Screen.PrimarySurface = MakeSurface(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE, 0, 0,
                                            "プライマリサーフェスの作成に失敗しました");
        Screen.BackSurface = MakeOffscreen(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, w, h,
                                           "バックサーフェスの作成に失敗しました");
        FillWithBackground(Screen.BackSurface);
        // The clipper keeps every copy to the primary inside the window.
        if (Screen.Clipper) DDCalls->SetClipper(Screen.PrimarySurface, Screen.Clipper);
    } else {
        DDSURFACEDESC2 desc;
        memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        desc.dwBackBufferCount = 1;
        if (FAILED(DDCalls->CreateSurface(Screen.DirectDraw, &desc, &Screen.PrimarySurface)) || !Screen.PrimarySurface)
            ExitWithError("プライマリサーフェスの作成に失敗しました");
        if (FAILED(DDCalls->GetAttachedSurface(Screen.PrimarySurface, DDSCAPS_BACKBUFFER, &Screen.BackSurface)) ||
            !Screen.BackSurface)
            ExitWithError("バックバッファのポインタ取得に失敗しました");
        // Each round fills the current back buffer and swaps the two buffers of the chain. After
        // three rounds both buffers hold the background. The Flip results are not checked.
        for (int i = 0; i < 3; i++) {
            FillWithBackground(Screen.BackSurface);
            DDCalls->Flip(Screen.PrimarySurface, DDFLIP_NOVSYNC);
        }
    }
    // This is an offscreen copy of the screen's size, created only when UseTemporaryPrimary is
    // set.
    if (Screen.UseTemporaryPrimary) {
        Screen.TemporaryPrimary = MakeOffscreen(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, w, h,
                                                "テンポラリプライマリサーフェスの作成に失敗しました");
        FillWithBackground(Screen.TemporaryPrimary);
    }
    if (Core.OsVersionCode == 0x108) {
        Screen.SmallPrimarySurface = MakeOffscreen(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 320, 240,
                                                   "320x240用テンポラリプライマリサーフェスの作成に失敗しました");
        FillWithBackground(Screen.SmallPrimarySurface);
    }
    Screen.WorkSurface1 = MakeWorkSurface(w, h, "作業用サーフェスの作成に失敗しました");
    Screen.WorkSurface2 = MakeWorkSurface(w, h, "作業用サーフェス２の作成に失敗しました");
    // A key range of 0 to 0 makes pixel value 0 transparent when a work surface is the source of a
    // keyed copy.
    DDCOLORKEY key = {0, 0};
    DDCalls->SetColorKey(Screen.WorkSurface1, DDCKEY_SRCBLT, &key);
    DDCalls->SetColorKey(Screen.WorkSurface2, DDCKEY_SRCBLT, &key);

    // The Z buffer is a 16-bit depth buffer of screen size with the full 16-bit mask. Failure here
    // is not fatal: ZSurface stays null, the indent opened by CreateScreenSurfaces is closed, and
    // the -1 is passed up.
    DDSURFACEDESC2 z;
    memset(&z, 0, sizeof z);
    z.dwSize = sizeof z;
    z.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    z.dwWidth = w;
    z.dwHeight = h;
    z.ddpfPixelFormat.dwSize = sizeof z.ddpfPixelFormat;
    z.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    z.ddpfPixelFormat.dwZBufferBitDepth = 16;
    z.ddpfPixelFormat.dwZBitMask = 0xFFFF;
    if (FAILED(DDCalls->CreateSurface(Screen.DirectDraw, &z, &Screen.ZSurface)) || !Screen.ZSurface) {
        Screen.ZSurface = nullptr;
        WriteLogText("Ｚバッファの作成に失敗しました\n");
        DecreaseLogIndent();
        return -1;
    }
    // ReleaseScreenSurfaces detaches the Z buffer from BackSurface before releasing it. The result
    // of this call is not checked.
    DDCalls->AddAttachedSurface(Screen.BackSurface, Screen.ZSurface);
    return 0;
}

static const char *MemoryName(IDirectDrawSurface7 *s)
{
    // If the surface is null or the caps query fails, caps stays zero and the surface is reported
    // as SYSTEMMEMORY.
    DDSCAPS2 caps = {};
    if (s) DDCalls->GetSurfaceCaps(s, &caps);
    return caps.dwCaps & DDSCAPS_VIDEOMEMORY ? "VIDEOMEMORY" : "SYSTEMMEMORY";
}

int CreateScreenSurfaces()
{
    // With graphics off, nothing is created and the call counts as a success.
    if (WindowView.IsGraphicsOff()) return 0;
    // Without GDI output, this refuses when DirectDraw is missing or a primary already exists,
    // which keeps a second call from creating surfaces twice.
    if (!Screen.GdiOutput && (!Screen.DirectDraw || Screen.PrimarySurface)) return -1;
    WriteLogText("出力画面用の DirectDrawSurface を作成します\n");
    IncreaseLogIndent();
    // This is set before any setup because FillWithBackground encodes through EncodeScreenColor,
    // which branches on it. An 8-bit screen in software rendering keeps 0 here and is encoded
    // through the palette.
    Screen.MemImgScreens = Screen.SoftwareRendering && Screen.ColorDepth != 8;

    if (Screen.SoftwareRendering) {
        SetUpSoftwareScreens();
    } else if (SetUpDirectDrawScreens() == -1) {
        // The surfaces created so far are kept, and the closing log lines are skipped.
        return -1;
    }

    WriteLogText("各スクリーンメモリの配置位置\n");
    IncreaseLogIndent();
    if (Screen.MemImgScreens) {
        WriteLogText("PrimaryBuffer : SYSTEMMEMORY( MEMIMG ) ");
        WriteLogText("BaskBuffer : SYSTEMMEMORY( MEMIMG ) ");
    } else {
        WriteLogFormat("PrimaryBuffer : %s  ", MemoryName(Screen.PrimarySurface));
        WriteLogFormat("BaskBuffer : %s  ", MemoryName(Screen.BackSurface));
    }
    DecreaseLogIndent();
    DecreaseLogIndent();
    WriteLogText("出力画面用の DirectDrawSurface の作成は正常に終了しました\n");
    return 0;
}

static void ReleaseSurface(IDirectDrawSurface7 **s)
{
    // Clearing the pointer makes a second call on the same field do nothing. The later BackSurface
    // call relies on this.
    if (*s) DDCalls->Release(*s);
    *s = nullptr;
}

int ReleaseScreenSurfaces()
{
    // This returns -1 when neither output path exists, and nothing is touched.
    if (!Screen.DirectDraw && !Screen.GdiOutput) return -1;
    // The Z buffer is detached before either surface goes away.
    if (Screen.ZSurface) {
        if (Screen.BackSurface) DDCalls->DeleteAttachedSurface(Screen.BackSurface, Screen.ZSurface);
        ReleaseSurface(&Screen.ZSurface);
    }
    if (Screen.PrimarySurface) {
        WriteLogText("メインサーフェスを破棄をします... 完了しました\n");
        DDCalls->SetClipper(Screen.PrimarySurface, nullptr);
        // In fullscreen the back buffer came from GetAttachedSurface on the primary, so it is
        // released before the primary.
        ReleaseSurface(&Screen.BackSurface);
        ReleaseSurface(&Screen.PrimarySurface);
    }
    // This covers a back surface that exists without a primary. After the block above it does
    // nothing.
    ReleaseSurface(&Screen.BackSurface);
    ReleaseSurface(&Screen.TemporaryPrimary);
    ReleaseSurface(&Screen.SmallPrimarySurface);
    ReleaseSurface(&Screen.WorkSurface1);
    ReleaseSurface(&Screen.WorkSurface2);
    // The target is only a reference to one of the screens, so it is cleared rather than released.
    Screen.TargetSurface = nullptr;
    if (Screen.MemImgScreens) {
        FreeMEMIMG(&Screen.FrontImage);
        FreeMEMIMG(&Screen.BackImage);
        FreeMEMIMG(&Screen.ZImage);
        memset(&Screen.FrontImage, 0, sizeof Screen.FrontImage);
        memset(&Screen.BackImage, 0, sizeof Screen.BackImage);
        memset(&Screen.ZImage, 0, sizeof Screen.ZImage);
        Screen.MemImgScreens = 0;
    }
    Screen.TargetImage = nullptr;
    Screen.TargetZImage = nullptr;
    return 0;
}

int RestoreLostScreenSurfaces()
{
    // While graphics are suspended, nothing is restored and the call reports success.
    if (Draw.GraphicsSuspended) return 0;
    if (!Screen.DirectDraw) return -1;
    IDirectDrawSurface7 *surfaces[5] = {Screen.PrimarySurface, Screen.TemporaryPrimary, Screen.SmallPrimarySurface,
                                        Screen.BackSurface, Screen.ZSurface};
    // Only surfaces reporting DDERR_SURFACELOST are restored, and the Restore results are not
    // checked. The work surfaces are not in this list.
    for (IDirectDrawSurface7 *s : surfaces)
        if (s && DDCalls->IsLost(s) == DDERR_SURFACELOST) DDCalls->Restore(s);
    return 0;
}
