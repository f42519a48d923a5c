// The launcher's frame (message step, clear with the depth buffer at 0xFFFF,
// present) in window mode with the vertical-sync wait off, beside the
// platform's own loop doing the same work in one process: DirectDraw output
// beside a raw DirectDraw 7 loop (colour-fill Blt, depth-fill Blt, Blt to the
// window), software rendering beside a raw GDI loop (the colour and depth
// blocks filled by the fastest of a few plain store loops, chosen at the start
// and named in the label, then SetDIBitsToDevice). The GDI loop draws into the
// library's window, frame by frame in turn with the library. Two DirectDraw
// objects presenting at once upset Wine's X11 output, so the raw DirectDraw
// loop runs in blocks of frames while the library is ended, on a window of its
// own at the same place, alternating with blocks of the library's frames;
// both sides are made and warmed before the first block, and each side, once
// made again, draws some frames untimed before its block, as a new DirectDraw
// object's first frames cost several times a steady one. Every frame is timed
// on its own, so that the rates are those of the median frame.
// Each case sets the desktop to 16 or 32 bits and asks for screens of that
// depth; "screen_bits" is the depth of the screen that was measured. Rates
// are frames per second: "morva" and "raw_..." the whole frame, and beside
// them its parts, each timed within the same frames: "@step" the message step,
// "@clear" the clear, "@present" the present (the flip, the Blt to the window,
// SetDIBitsToDevice). In the GDI case both sides' steps take from one message
// queue, so a message either side's frame caused may fall to the other's step.
#include "compare.h"
#include "core/core_state.h"
#include "graphics/display.h"
#include "graphics/display_mode.h"
#include "graphics/screen_state.h"
#include "morva/morva.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <ddraw.h>
#include <emmintrin.h>
#include <algorithm>
#include <string>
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

    void Step() { MessageStep(); }
    void Clear()
    {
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

// The plain store loops the raw GDI loop may clear with; it takes the fastest
// (FastestStore), so that the library's clear is measured against the best
// plain one, not the C runtime's memset (slower under Wine).
typedef void (*StoreLoop)(void *p, size_t bytes, uint32_t pattern);

// Whole 32-bit words through the processor's string store.
void StoreStringWords(void *p, size_t bytes, uint32_t pattern)
{
    size_t words = bytes / 4;
    __asm__ volatile("rep stosl" : "+D"(p), "+c"(words) : "a"(pattern) : "memory");
}

#ifdef __x86_64__
void StoreStringQuads(void *p, size_t bytes, uint32_t pattern)
{
    size_t quads = bytes / 8;
    uint64_t wide = (uint64_t)pattern << 32 | pattern;
    __asm__ volatile("rep stosq" : "+D"(p), "+c"(quads) : "a"(wide) : "memory");
}
#endif

// 64 bytes a round in aligned 16-byte stores (the blocks are 16-byte aligned
// and whole multiples of 64 bytes).
void StoreVectors(void *p, size_t bytes, uint32_t pattern)
{
    const __m128i v = _mm_set1_epi32((int)pattern);
    for (char *a = (char *)p, *end = a + bytes; a < end; a += 64) {
        _mm_store_si128((__m128i *)a, v);
        _mm_store_si128((__m128i *)(a + 16), v);
        _mm_store_si128((__m128i *)(a + 32), v);
        _mm_store_si128((__m128i *)(a + 48), v);
    }
}

// The same with stores that bypass the caches.
void StoreStreaming(void *p, size_t bytes, uint32_t pattern)
{
    const __m128i v = _mm_set1_epi32((int)pattern);
    for (char *a = (char *)p, *end = a + bytes; a < end; a += 64) {
        _mm_stream_si128((__m128i *)a, v);
        _mm_stream_si128((__m128i *)(a + 16), v);
        _mm_stream_si128((__m128i *)(a + 32), v);
        _mm_stream_si128((__m128i *)(a + 48), v);
    }
    _mm_sfence();
}

const struct {
    const char *Name;
    StoreLoop Store;
} StoreLoops[] = {
    {"rep stosl", StoreStringWords},
#ifdef __x86_64__
    {"rep stosq", StoreStringQuads},
#endif
    {"sse2 stores", StoreVectors},
    {"sse2 streaming stores", StoreStreaming},
};

// The raw GDI frame: colour and depth blocks in memory (the background is
// black, the depth 0xFFFF), cleared by a plain store loop and shown with
// SetDIBitsToDevice.
struct RawGdi {
    HWND Window = nullptr;
    StoreLoop Store = StoreStringWords;
    struct alignas(16) Line {
        uint8_t Bytes[16];
    };
    std::vector<Line> ColourBlock, DepthBlock;  // 16-byte aligned
    size_t ColourBytes = 0, DepthBytes = 0;
    struct {
        BITMAPINFOHEADER Header;
        DWORD Masks[3];
    } Info;

    void Open(HWND window, int bits)
    {
        Window = window;
        ColourBytes = (size_t)Width * Height * bits / 8;
        DepthBytes = (size_t)Width * Height * 2;
        ColourBlock.assign(ColourBytes / 16, Line{});
        DepthBlock.assign(DepthBytes / 16, Line{});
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

    void Step() { MessageStep(); }
    void Clear()
    {
        Store(ColourBlock.data(), ColourBytes, 0);
        Store(DepthBlock.data(), DepthBytes, 0xFFFFFFFF);
    }
    void Present()
    {
        HDC dc = GetDC(Window);
        SetDIBitsToDevice(dc, 0, 0, Width, Height, 0, 0, 0, Height, ColourBlock.data(), (const BITMAPINFO *)&Info,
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
    void Step() { Quit |= ApiProcessMessage() == -1; }
    void Clear() { ApiClearDrawTarget(); }
    void Present() { ApiFlipScreen(); }
    void End()
    {
        if (Started) ApiEndLibrary();
        Started = false;
    }
    int ScreenBits() const { return Software ? Screen.BackImage.Format->ColorBitDepth : Screen.ColorDepth; }
};

// The three parts of a side's frames, each timed on its own: the message
// step, the clear and the present.
struct FrameParts {
    std::vector<double> Step, Clear, Present;
};

// Frames of one side, each timed whole and by its parts; the times are
// appended when lists are given (a warm-up passes none).
template <class Frames>
void TimedFrames(Frames &side, int count, std::vector<double> *frames = nullptr, FrameParts *parts = nullptr)
{
    for (int i = 0; i < count; i++) {
        const double t0 = benchcompare::Now();
        side.Step();
        const double t1 = benchcompare::Now();
        side.Clear();
        const double t2 = benchcompare::Now();
        side.Present();
        const double t3 = benchcompare::Now();
        if (frames) frames->push_back(t3 - t0);
        if (!parts) continue;
        parts->Step.push_back(t1 - t0);
        parts->Clear.push_back(t2 - t1);
        parts->Present.push_back(t3 - t2);
    }
}

// The parts of the library's frames (parts[0]) beside the raw loop's
// (parts[1]), as "morva@step" and "<raw>@step" and so on.
void ReportParts(benchmark::State &state, const std::string &raw, const FrameParts parts[2])
{
    const struct {
        const char *Name;
        std::vector<double> FrameParts::*Times;
    } kinds[] = {{"step", &FrameParts::Step}, {"clear", &FrameParts::Clear}, {"present", &FrameParts::Present}};
    for (const auto &k : kinds)
        benchcompare::ReportTimes(state, {std::string("morva@") + k.Name, raw + "@" + k.Name},
                                  {parts[0].*k.Times, parts[1].*k.Times}, 1.0);
}

// A side's first frames after its start, untimed.
const int WarmFrames = 30;

void Report(benchmark::State &state, int screenBits)
{
    state.counters["screen_bits"] = screenBits;
    state.counters["desktop_bits"] = DesktopBits();
}

// The fastest of the plain store loops for the raw GDI frame (clear and
// present, as the frame is timed), by the median of a few untimed frames each.
size_t ChooseStoreLoop(RawGdi &gdi)
{
    size_t best = 0;
    double bestTime = 0;
    for (size_t k = 0; k < sizeof StoreLoops / sizeof StoreLoops[0]; k++) {
        gdi.Store = StoreLoops[k].Store;
        std::vector<double> frames;
        TimedFrames(gdi, 10);
        TimedFrames(gdi, 41, &frames);
        std::nth_element(frames.begin(), frames.begin() + 20, frames.end());
        if (k == 0 || frames[20] < bestTime) best = k, bestTime = frames[20];
    }
    gdi.Store = StoreLoops[best].Store;
    return best;
}

// Frame by frame in turn, an odd number of frames each: the middle frame is
// the median.
const int SoftwareFrames = 501;

void RunSoftware(benchmark::State &state, int bits)
{
    LibraryFrames library = {true, bits};
    if (!library.Start()) return state.SkipWithError("the library did not start");
    {
        RawGdi gdi;
        gdi.Open(Sys.MainWindow, library.ScreenBits());
        const size_t store = ChooseStoreLoop(gdi);
        TimedFrames(library, WarmFrames);
        TimedFrames(gdi, WarmFrames);
        FrameParts parts[2];
        benchcompare::RunSides(state,
                               {{"morva", [&] { TimedFrames(library, 1, nullptr, &parts[0]); }},
                                {"raw_gdi", [&] { TimedFrames(gdi, 1, nullptr, &parts[1]); }}},
                               1.0);
        ReportParts(state, "raw_gdi", parts);
        state.SetLabel(std::string("raw clear: ") + StoreLoops[store].Name);
    }
    if (library.Quit) state.SkipWithError("the window was closed");
    Report(state, library.ScreenBits());
    library.End();
}

// Blocks of frames, at least 50 of each side (the benchmark's iterations, an
// odd number): each iteration one block of each side, the first side turning.
// A side's start (or the other side's end) and its first frames come before
// its block, untimed; every frame of a block is timed on its own, so that the
// rates are the median frame's, and the ratios pair frame k of a side's block
// with frame k of the other side's block of the same iteration.
const int FramesPerBlock = 30, Blocks = 51;

void RunDirectDraw(benchmark::State &state, int bits)
{
    // Software rendering, once chosen, stays for the process: a DirectDraw case
    // run after a software one (random interleaving) would time GDI output.
    if (Screen.GdiOutput == 1)
        return state.SkipWithError("software rendering was chosen earlier in this run: "
                                   "time the DirectDraw frames in a run of their own");
    LibraryFrames library = {false, bits};
    if (!library.Start()) return state.SkipWithError("the library did not start");
    RECT client;
    GetClientRectOnScreen(&client);
    const int screenBits = library.ScreenBits();
    std::unique_ptr<RawDirectDraw> raw;
    bool failed = false;
    // Sides 0 (the library) and 1 (the raw loop): made ready and warmed.
    auto ready = [&](int side) {
        if (side == 0) {
            raw.reset();
            if (library.Started) return true;
            if (!library.Start()) return false;
            TimedFrames(library, WarmFrames);
            return true;
        }
        library.End();
        if (raw) return true;
        raw.reset(new RawDirectDraw);
        if (!raw->Open(client)) {
            raw.reset();
            return false;
        }
        TimedFrames(*raw, WarmFrames);
        return true;
    };
    // Both sides warm before the first timed block.
    failed = !ready(0) || !ready(1) || !ready(0);
    std::vector<std::vector<double>> frames(2);
    FrameParts parts[2];
    int turn = 0;
    for (auto _ : state) {
        if (failed) continue;
        for (int k = 0; k < 2 && !failed; k++) {
            const int side = (turn + k) % 2;
            if (!ready(side)) {
                failed = true;
                break;
            }
            if (side == 0) TimedFrames(library, FramesPerBlock, &frames[0], &parts[0]);
            else TimedFrames(*raw, FramesPerBlock, &frames[1], &parts[1]);
        }
        turn++;
    }
    raw.reset();
    library.End();
    if (failed) return state.SkipWithError("a start failed");
    benchcompare::ReportTimes(state, {"morva", "raw_directdraw"}, frames, 1.0);
    ReportParts(state, "raw_directdraw", parts);
    if (library.Quit) return state.SkipWithError("the window was closed");
    Report(state, screenBits);
}

}  // namespace

static void BM_FrameDirectDraw(benchmark::State &state) { RunDirectDraw(state, (int)state.range(0)); }
static void BM_FrameSoftware(benchmark::State &state) { RunSoftware(state, (int)state.range(0)); }
// Hardware first: once chosen, software rendering stays for the rest of the process.
BENCHMARK(BM_FrameDirectDraw)->ArgName("bits")->Arg(16)->Arg(32)->UseRealTime()->Iterations(Blocks);
BENCHMARK(BM_FrameSoftware)->ArgName("bits")->Arg(16)->Arg(32)->UseRealTime()->Iterations(SoftwareFrames);
