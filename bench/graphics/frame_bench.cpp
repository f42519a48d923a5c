// The launcher's frame (message step, clear with the depth buffer at 0xFFFF,
// present) in window mode with the vertical-sync wait off, beside the
// platform's own loop doing the same work in one process: DirectDraw output
// beside a raw DirectDraw 7 loop (colour-fill Blt, depth-fill Blt, Blt to the
// window), software rendering beside a raw GDI loop (the colour and depth
// blocks filled by the processor's string store, as the library's software
// clear fills them, then SetDIBitsToDevice). The GDI loop draws into the
// library's window, frame by frame in turn with the library. Two DirectDraw
// objects presenting at once upset Wine's X11 output, so the raw DirectDraw
// loop runs in blocks of frames while the library is ended, on a window of its
// own at the same place, alternating with blocks of the library's frames;
// each side, once made again, draws some frames untimed before its block, as
// a new DirectDraw object's first frames cost several times a steady one.
// Each case sets the desktop to 16 or 32 bits and asks for screens of that
// depth; "screen_bits" is the depth of the screen that was measured. Rates
// are frames per second: "morva" and "raw_..." the whole frame,
// "morva@present" and "raw_...@present" its present alone (the flip, the Blt
// to the window, SetDIBitsToDevice), each timed within the same frames.
#include "compare.h"
#include "core/core_state.h"
#include "graphics/display.h"
#include "graphics/display_mode.h"
#include "graphics/screen_state.h"
#include "graphics/window_link.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include <ddraw.h>
#include <memory>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

const int Width = 640, Height = 480;

void MessageStep()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The raw DirectDraw 7 frame: its own object, primary with a clipper on the
// window, an off-screen back surface and a 16-bit Z buffer attached to it.
struct RawDirectDraw {
    HWND Window = nullptr;
    IDirectDraw7 *DD = nullptr;
    IDirectDrawClipper *Clipper = nullptr;
    IDirectDrawSurface7 *Primary = nullptr, *Back = nullptr, *Z = nullptr;

    // A borderless window whose client area lies where the library's was.
    bool Open(const RECT &client)
    {
        static ATOM windowClass = [] {
            WNDCLASSA c = {};
            c.lpfnWndProc = DefWindowProcA;
            c.hInstance = GetModuleHandleA(nullptr);
            c.lpszClassName = "MorvaRawFrame";
            return RegisterClassA(&c);
        }();
        Window = CreateWindowA((LPCSTR)(uintptr_t)windowClass, "", WS_POPUP | WS_VISIBLE, client.left, client.top, Width,
                               Height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!Window) return false;
        SetForegroundWindow(Window);
        if (FAILED(DirectDrawCreateEx(nullptr, (void **)&DD, IID_IDirectDraw7, nullptr))) return false;
        if (FAILED(DD->SetCooperativeLevel(Window, DDSCL_NORMAL))) return false;
        DDSURFACEDESC2 d;
        memset(&d, 0, sizeof d);
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
        if (FAILED(DD->CreateSurface(&d, &Primary, nullptr))) return false;
        if (FAILED(DD->CreateClipper(0, &Clipper, nullptr)) || FAILED(Clipper->SetHWnd(0, Window))) return false;
        Primary->SetClipper(Clipper);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        d.dwWidth = Width;
        d.dwHeight = Height;
        if (FAILED(DD->CreateSurface(&d, &Back, nullptr))) return false;
        memset(&d, 0, sizeof d);
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        d.dwWidth = Width;
        d.dwHeight = Height;
        d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
        d.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
        d.ddpfPixelFormat.dwZBufferBitDepth = 16;
        d.ddpfPixelFormat.dwZBitMask = 0xFFFF;
        if (FAILED(DD->CreateSurface(&d, &Z, nullptr))) return false;
        return SUCCEEDED(Back->AddAttachedSurface(Z));
    }

    void Work()
    {
        MessageStep();
        DDBLTFX fx;
        memset(&fx, 0, sizeof fx);
        fx.dwSize = sizeof fx;
        RECT whole = {0, 0, Width, Height};
        Back->Blt(&whole, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        fx.dwFillDepth = 0xFFFF;
        Z->Blt(&whole, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &fx);
    }
    void Present()
    {
        RECT whole = {0, 0, Width, Height};
        POINT at = {0, 0};
        ClientToScreen(Window, &at);
        RECT to = {at.x, at.y, at.x + Width, at.y + Height};
        Primary->Blt(&to, Back, &whole, DDBLT_WAIT, nullptr);
    }

    ~RawDirectDraw()
    {
        if (Z && Back) Back->DeleteAttachedSurface(0, Z);
        if (Z) Z->Release();
        if (Back) Back->Release();
        if (Primary) Primary->Release();
        if (Clipper) Clipper->Release();
        if (DD) DD->Release();
        if (Window) DestroyWindow(Window);
        MessageStep();
    }
};

// Whole 32-bit words stored with the processor's string store: the store the
// library's software clear uses on blocks of this size, written plainly, so
// that both sides clear at the same speed (the C runtime's memset is slower
// under Wine).
void StoreWords(void *p, size_t bytes, uint32_t pattern)
{
    size_t words = bytes / 4;
    __asm__ volatile("rep stosl" : "+D"(p), "+c"(words) : "a"(pattern) : "memory");
}

// The raw GDI frame: colour and depth blocks in memory (the background is
// black, the depth 0xFFFF), shown with SetDIBitsToDevice.
struct RawGdi {
    HWND Window = nullptr;
    std::vector<uint8_t> Colour, Depth;
    struct {
        BITMAPINFOHEADER Header;
        DWORD Masks[3];
    } Info;

    void Open(HWND window, int bits)
    {
        Window = window;
        Colour.assign((size_t)Width * Height * bits / 8, 0);
        Depth.assign((size_t)Width * Height * 2, 0);
        memset(&Info, 0, sizeof Info);
        Info.Header.biSize = sizeof Info.Header;
        Info.Header.biWidth = Width;
        Info.Header.biHeight = -Height;
        Info.Header.biPlanes = 1;
        Info.Header.biBitCount = (WORD)bits;
        Info.Header.biCompression = BI_BITFIELDS;
        Info.Masks[0] = bits == 16 ? 0xF800 : 0xFF0000;
        Info.Masks[1] = bits == 16 ? 0x07E0 : 0x00FF00;
        Info.Masks[2] = bits == 16 ? 0x001F : 0x0000FF;
    }

    void Work()
    {
        MessageStep();
        StoreWords(Colour.data(), Colour.size(), 0);
        StoreWords(Depth.data(), Depth.size(), 0xFFFFFFFF);
    }
    void Present()
    {
        HDC dc = GetDC(Window);
        SetDIBitsToDevice(dc, 0, 0, Width, Height, 0, 0, 0, Height, Colour.data(), (const BITMAPINFO *)&Info,
                          DIB_RGB_COLORS);
        ReleaseDC(Window, dc);
    }
};

// The desktop at the given depth, kept for the runs that follow (changing it
// back and forth between runs upsets Wine's X11 output); the process's end
// gives the desktop's own mode back.
void SetDesktopDepth(int bits)
{
    DEVMODEA mode;
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmBitsPerPel == (DWORD)bits) return;
    mode.dmBitsPerPel = bits;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    static bool registered = (atexit([] { ChangeDisplaySettingsA(nullptr, 0); }), true);
    (void)registered;
    ChangeDisplaySettingsA(&mode, 0);
}

int DesktopBits()
{
    HDC dc = GetDC(nullptr);
    int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    return bits;
}

// The library started in a window with the vertical-sync wait off, drawing to the back screen.
struct LibraryFrames {
    bool Software;
    int Bits;
    bool Started = false;
    bool Quit = false;

    bool Start()
    {
        SetDesktopDepth(Bits);
        Sys = SystemState{};
        Core = CoreState{};
        Sys.WindowMode = 1;
        Sys.NoSound = 1;
        Core.Log.LogOff = 1;
        if (Software) SetHardwareRendering(0);
        ApplyScreenMode(Width, Height, Bits, 0, -1);
        if (ApiInitLibrary() != 0) return false;
        ApiSelectDrawScreen(DrawScreenBack);
        SetVSyncWait(0);
        Started = true;
        return true;
    }
    void Work()
    {
        Quit |= ApiProcessMessage() == -1;
        ApiClearDrawTarget();
    }
    void Present() { ApiFlipScreen(); }
    void End()
    {
        if (Started) ApiEndLibrary();
        Started = false;
    }
    int ScreenBits() const { return Software ? Screen.BackImage.Format->ColorBitDepth : Screen.ColorDepth; }
};

// Frames of one side; the seconds their presents took. The present is timed
// alone inside the frame that the comparison times whole.
template <class Frames> double TimedFrames(Frames &side, int count)
{
    double present = 0;
    for (int i = 0; i < count; i++) {
        side.Work();
        const double t0 = benchcompare::Now();
        side.Present();
        present += benchcompare::Now() - t0;
    }
    return present;
}

// A side's first frames after its start, untimed.
const int WarmFrames = 30;

void Report(benchmark::State &state, int screenBits)
{
    state.counters["screen_bits"] = screenBits;
    state.counters["desktop_bits"] = DesktopBits();
}

void RunSoftware(benchmark::State &state, int bits)
{
    LibraryFrames library = {true, bits};
    if (!library.Start()) return state.SkipWithError("the library did not start");
    {
        RawGdi gdi;
        gdi.Open(Sys.MainWindow, library.ScreenBits());
        TimedFrames(library, WarmFrames);
        TimedFrames(gdi, WarmFrames);
        std::vector<std::vector<double>> present(2);
        benchcompare::RunSides(state,
                               {{"morva", [&] { present[0].push_back(TimedFrames(library, 1)); }},
                                {"raw_gdi", [&] { present[1].push_back(TimedFrames(gdi, 1)); }}},
                               1.0);
        benchcompare::ReportTimes(state, {"morva@present", "raw_gdi@present"}, present, 1.0);
    }
    if (library.Quit) state.SkipWithError("the window was closed");
    Report(state, library.ScreenBits());
    library.End();
}

// Blocks of frames: each side's pass is FramesPerBlock frames, its start (or
// the other side's end) and its first frames before it untimed. An odd number
// of blocks (the benchmark's iterations) gives each side one middle block.
const int FramesPerBlock = 100, Blocks = 51;

void RunDirectDraw(benchmark::State &state, int bits)
{
    LibraryFrames library = {false, bits};
    if (!library.Start()) return state.SkipWithError("the library did not start");
    TimedFrames(library, WarmFrames);
    RECT client;
    GetClientRectOnScreen(&client);
    const int screenBits = library.ScreenBits();
    std::unique_ptr<RawDirectDraw> raw;
    bool failed = false;
    std::vector<std::vector<double>> present(2);
    benchcompare::RunSides(state,
                           {{"morva",
                             [&] { present[0].push_back(library.Started ? TimedFrames(library, FramesPerBlock) : 0); },
                             [&] {
                                 raw.reset();
                                 if (library.Started) return;
                                 failed |= !library.Start();
                                 if (library.Started) TimedFrames(library, WarmFrames);
                             }},
                            {"raw_directdraw", [&] { present[1].push_back(raw ? TimedFrames(*raw, FramesPerBlock) : 0); },
                             [&] {
                                 library.End();
                                 if (raw) return;
                                 raw.reset(new RawDirectDraw);
                                 if (!raw->Open(client)) {
                                     failed = true;
                                     raw.reset();
                                     return;
                                 }
                                 TimedFrames(*raw, WarmFrames);
                             }}},
                           FramesPerBlock);
    benchcompare::ReportTimes(state, {"morva@present", "raw_directdraw@present"}, present, FramesPerBlock);
    raw.reset();
    library.End();
    if (failed) return state.SkipWithError("a start failed");
    if (library.Quit) return state.SkipWithError("the window was closed");
    Report(state, screenBits);
}

}  // namespace

static void BM_FrameDirectDraw(benchmark::State &state) { RunDirectDraw(state, (int)state.range(0)); }
static void BM_FrameSoftware(benchmark::State &state) { RunSoftware(state, (int)state.range(0)); }
// Hardware first: once chosen, software rendering stays for the rest of the process.
BENCHMARK(BM_FrameDirectDraw)->ArgName("bits")->Arg(16)->Arg(32)->UseRealTime()->Iterations(Blocks);
BENCHMARK(BM_FrameSoftware)->ArgName("bits")->Arg(16)->Arg(32)->UseRealTime()->Iterations(500);
