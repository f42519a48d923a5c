/*
 * Holds the seam trace and the DisplayTest fixture steps. SetUp resets the library's global state
 * and installs RecordSeamCall as the hook, so every DirectDraw and GDI call lands in Seam.Calls
 * and may be answered by Seam.Answer. Start and StartAsSet bring the library up and take its lock,
 * Stop leaves the lock before ending the library, and TearDown stops and then removes the
 * recording table.
 */
#include "display_fixture.h"
#include "core/core_state.h"
#include "core/memory.h"
#include "core/lock.h"
#include "d3d/d3d.h"
#include "graphics/display_mode.h"
#include "morva/morva.h"
#include "graphics/graphics_start.h"
#include "window/message_step.h"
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
    // Walks backwards so the first match is the latest; i-- > 0 tests before decrementing, so an
    // empty trace never enters the loop even though size_t is unsigned.
    for (size_t i = Calls.size(); i-- > 0;)
        if (Calls[i].Id == id) return &Calls[i];
    return nullptr;
}

HRESULT RecordSeamCall(DDCall *call)
{
    Seam.Calls.push_back(*call);
    // With no Answer set, every call runs as normal.
    return Seam.Answer ? Seam.Answer(call) : DD_OK;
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
    Sys = SystemState{};
    Core = CoreState{};
    Sys.NoSound = 1;  // these tests do not listen
    Log = new LogCapture();
    ResetDisplayState();
    Seam.Calls.clear();
    Seam.Answer = nullptr;
    RecordDDCalls(RecordSeamCall);
    // Baseline for tests that compare TrackedBlockCount after Stop.
    LiveBlocksAtStart = TrackedBlockCount();
}

int DisplayTest::Start(int windowMode, int width, int height, int depth)
{
    Sys.WindowMode = windowMode;
    ApplyScreenMode(width, height, depth, 0, -1);  // before start: recorded only
    return StartAsSet();
}

int DisplayTest::StartAsSet()
{
    int result = ApiInitLibrary();
    Window = Sys.MainWindow;
    if (result == 0) {
        Started = true;
        EnterLibraryLock();
        Pump(50);
    }
    return result;
}

void DisplayTest::Stop()
{
    if (!Started) return;
    Started = false;
    LeaveLibraryLock();
    ApiEndLibrary();
}

void DisplayTest::TearDown()
{
    Stop();
    StopRecordingDDCalls();
    Seam.Answer = nullptr;
    Window = nullptr;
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
    // The signed difference keeps the loop right across a GetTickCount wraparound, and the
    // do-while processes at least one message even for 0 ms.
    DWORD end = GetTickCount() + ms;
    do {
        ProcessMessage();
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
    const DDPIXELFORMAT &f = desc.ddpfPixelFormat;
    uint32_t v = f.dwRGBBitCount == 16 ? ((uint16_t *)row)[x] : ((uint32_t *)row)[x];
    s->Unlock(nullptr);
    // Bits that hold no colour read as the library's encoding sets them: once
    // a surface has been drawn through the GPU, Wine leaves them undefined.
    uint32_t all = f.dwRGBBitCount == 16 ? 0xFFFF : 0xFFFFFFFF;
    // For X8R8G8B8 the masks cover 0x00FFFFFF with no alpha mask, so the top byte is forced to
    // 0xFF; for 565 the masks cover all 16 bits and nothing changes.
    if (f.dwFlags & DDPF_RGB) v |= all & ~(f.dwRBitMask | f.dwGBitMask | f.dwBBitMask | f.dwRGBAlphaBitMask);
    return v;
}

bool DisplayTest::WindowShows(int x, int y, COLORREF colour)
{
    // Forty tries with 25 ms pumps between them come to about a second.
    for (int i = 0; i < 40; i++) {
        if (WindowPixel(x, y) == colour) return true;
        Pump(25);
    }
    return false;
}
