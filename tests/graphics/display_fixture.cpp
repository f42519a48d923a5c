#include "display_fixture.h"
#include "core/memory.h"
#include "d3d/d3d_entries.h"
#include "file/file_access.h"
#include "graphics/graphics_start.h"
#include "graphics/window_link.h"
#include <string.h>

SeamTrace Seam;

int SeamTrace::Count(DDCallId id) const
{
    int n = 0;
    for (const DDCall &c : Calls) n += c.Id == id;
    return n;
}

const DDCall *SeamTrace::Last(DDCallId id) const
{
    for (size_t i = Calls.size(); i-- > 0;)
        if (Calls[i].Id == id) return &Calls[i];
    return nullptr;
}

static HRESULT RecordCall(DDCall *call)
{
    Seam.Calls.push_back(*call);
    return Seam.Answer ? Seam.Answer(call) : DD_OK;
}

static LRESULT CALLBACK TestWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ACTIVATEAPP || m == WM_ACTIVATE) return 0;
    // The picture is the display's: nothing is painted over it.
    if (m == WM_ERASEBKGND) return 1;
    if (m == WM_PAINT) {
        ValidateRect(w, nullptr);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

void ResetDisplayState()
{
    memset(&Screen, 0, sizeof Screen);
    Screen.OverlayFormatIndex = -1;
    Screen.MenuShownState = -1;
    Screen.FrameTime = -1;
    Screen.RefreshHz = -1;
    Screen.VSyncThreshold = -1;
}

void DisplayTest::SetUp()
{
    Log = new LogCapture();
    CoInitialize(nullptr);
    ResetDisplayState();
    Seam.Calls.clear();
    Seam.Answer = nullptr;
    DDCallHook = RecordCall;
    ClearD3DEntryTrace();
    LiveBlocksAtStart = TrackedBlockCount();

    WNDCLASSA wc = {};
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MorvaDisplayTest";
    RegisterClassA(&wc);
    Sys.BackgroundRed = Sys.BackgroundGreen = Sys.BackgroundBlue = 0;
    Sys.WindowScale = 0;
    Sys.QuitRequested = 0;
    Sys.MainThreadId = GetCurrentThreadId();
    Sys.OsVersionCode = 0x107;
    Sys.UsePlainFileAccess = 1;
    InstallFileAccessTable(nullptr);  // as start does
}

int DisplayTest::Start(int windowMode, int width, int height, int depth)
{
    Sys.WindowMode = windowMode;
    RECT r = {0, 0, width, height};
    DWORD style = windowMode ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP;
    AdjustWindowRect(&r, style, FALSE);
    Window = CreateWindowA("MorvaDisplayTest", "display test", style | WS_VISIBLE, 40, 30, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(Window);
    Pump(50);
    Sys.MainWindow = Window;
    Sys.WindowActive = 1;
    ApplyWindowStyle();
    Screen.Width = width;
    Screen.Height = height;
    Screen.ColorDepth = depth;
    Sys.StartInProgress = 1;
    int result = StartGraphics(Window);
    Sys.StartInProgress = 0;
    Sys.LibraryStarted = 1;
    return result;
}

void DisplayTest::Stop()
{
    if (Screen.DirectDraw || Screen.GdiOutput) StopGraphics();
    Sys.LibraryStarted = 0;
}

void DisplayTest::TearDown()
{
    Stop();
    DDCallHook = nullptr;
    Seam.Answer = nullptr;
    if (Window) DestroyWindow(Window);
    Window = nullptr;
    Sys.MainWindow = nullptr;
    Pump(10);
    CoUninitialize();
    delete Log;
}

void DisplayTest::SetBackground(int r, int g, int b)
{
    Sys.BackgroundRed = r;
    Sys.BackgroundGreen = g;
    Sys.BackgroundBlue = b;
}

void DisplayTest::Pump(int ms)
{
    DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(1);
    } while ((int)(end - GetTickCount()) > 0);
}

COLORREF DisplayTest::WindowPixel(int x, int y)
{
    HDC dc = GetDC(nullptr);
    RECT client;
    GetClientRectOnScreen(&client);
    COLORREF c = GetPixel(dc, client.left + x, client.top + y);
    ReleaseDC(nullptr, dc);
    return c;
}

uint32_t DisplayTest::SurfacePixel(IDirectDrawSurface7 *s, int x, int y)
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    if (FAILED(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return 0xDEADBEEF;
    uint8_t *row = (uint8_t *)desc.lpSurface + y * desc.lPitch;
    uint32_t v = desc.ddpfPixelFormat.dwRGBBitCount == 16 ? ((uint16_t *)row)[x] : ((uint32_t *)row)[x];
    s->Unlock(nullptr);
    return v;
}

bool DisplayTest::WindowShows(int x, int y, COLORREF colour)
{
    for (int i = 0; i < 40; i++) {
        if (WindowPixel(x, y) == colour) return true;
        Pump(25);
    }
    return false;
}
