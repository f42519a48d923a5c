// The measurements after every display-mode change: which copy between
// surfaces is faster, and how long a display frame lasts, so that the timed
// vertical-blank wait can sleep most of a frame instead of polling.
#include "core/clock.h"
#include "core/core_state.h"
#include "core/log.h"
#include "graphics/dd_calls.h"
#include "graphics/display_mode.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"

// Copies the whole screen from the front surface into the first work surface eight times with
// BltFast, then eight times with GDI BitBlt between the two surfaces' DCs, and keeps BitBlt when
// its total time is no longer. Both surfaces must exist, else the result is -1 and the preference
// stays as it was.
int MeasureSurfaceCopy()
{
    IDirectDrawSurface7 *front = GetFrontSurface(), *work = Screen.WorkSurface1;
    if (!front || !work) return -1;
    RECT r = {0, 0, Screen.Width, Screen.Height};
    uint64_t start = GetMicrosecondCount();
    for (int i = 0; i < 8; i++) DDCalls->BltFast(work, 0, 0, front, &r, 0);
    double bltFast = (double)(GetMicrosecondCount() - start);

    HDC workDc = nullptr, frontDc = nullptr;
    start = GetMicrosecondCount();
    // The BitBlt loop runs only when both DCs were obtained. Each DC that was obtained is released
    // even if the other failed, and the time counted then covers only the failed attempt.
    if (SUCCEEDED(DDCalls->SurfaceGetDC(work, &workDc)) && SUCCEEDED(DDCalls->SurfaceGetDC(front, &frontDc))) {
        for (int i = 0; i < 8; i++) DDCalls->BitBlt(workDc, 0, 0, Screen.Width, Screen.Height, frontDc, 0, 0);
    }
    if (frontDc) DDCalls->SurfaceReleaseDC(front, frontDc);
    if (workDc) DDCalls->SurfaceReleaseDC(work, workDc);
    double bitBlt = (double)(GetMicrosecondCount() - start);

    Screen.PreferBitBlt = bitBlt <= bltFast;
    WriteLogFormat("サーフェス間転送には %s を使用します", Screen.PreferBitBlt ? "BitBlt" : "BltFast");
    WriteLogFormat("BitBlt:%.0lfμs   BltFast:%.0lfμs", bitBlt, bltFast);
    return 0;
}

// Every poll of the raster status gives up after 100 ms or on a failed call,
// so that a display without one cannot hold the mode change forever.
static const int PollLimitMs = 100;

// Wraps the raster-status calls. Any failed call sets Failed, which ends every later wait, so one
// bad call ends the whole measurement.
struct RasterPoll {
    IDirectDraw7 *DD;
    bool Failed;

    bool InBlank()
    {
        BOOL blank = FALSE;
        if (FAILED(DDCalls->GetVerticalBlankStatus(DD, &blank))) Failed = true;
        return blank != FALSE;
    }
    DWORD Line()
    {
        DWORD line = 0;
        HRESULT hr = DDCalls->GetScanLine(DD, &line);
        // A scan-line query during the vertical blank is not a failure. The line may then stay 0,
        // which counts as a new frame below any nonzero start line.
        if (FAILED(hr) && hr != DDERR_VERTICALBLANKINPROGRESS) Failed = true;
        return line;
    }
    // Until the scan line falls below s0 (a new frame began) or the blank is on.
    bool UntilNewFrameOrBlank(DWORD s0)
    {
        int start = GetMillisecondCount();
        while (!Failed) {
            if (InBlank() || Line() < s0) return !Failed;
            if (GetMillisecondCount() - start > PollLimitMs) return false;
        }
        return false;
    }
    bool UntilBlankOff()
    {
        int start = GetMillisecondCount();
        while (!Failed) {
            if (!InBlank()) return !Failed;
            if (GetMillisecondCount() - start > PollLimitMs) return false;
        }
        return false;
    }
};

// Returns the first time that occurs twice, searching from the earliest entry: for {17, 16, 16,
// 17} the pair at 0 and 3 gives 17. Returns -1 when every time differs.
static int FindRepeatedFrameTime(const int *times, int n)
{
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (times[i] == times[j]) return times[i];
    return -1;
}

// Each sample waits for the blank to end, then waits until the scan line drops below where it
// stood just after, or the next blank begins. It records the elapsed milliseconds, while
// microseconds and the frame count add up across batches for the average.
static bool MeasureFrames(RasterPoll &poll, int n, int *times, uint64_t *totalUs, int *frames)
{
    for (int i = 0; i < n; i++) {
        int ms = GetMillisecondCount();
        uint64_t us = GetMicrosecondCount();
        if (!poll.UntilBlankOff()) return false;
        if (!poll.UntilNewFrameOrBlank(poll.Line())) return false;
        times[i] = GetMillisecondCount() - ms;
        *totalUs += GetMicrosecondCount() - us;
        ++*frames;
    }
    return true;
}

int MeasureFrameTiming()
{
    Screen.RefreshHz = -1;
    // The device-caps rate is taken only for OS version codes from 0x104 up, and only when it is
    // at least 60. Otherwise it stays -1 and is estimated from the timing below.
    if (Core.OsVersionCode >= 0x104) {
        HWND window = GetGraphicsWindow();
        HDC dc = DDCalls->GetWindowDC(window);
        if (dc) {
            int hz = DDCalls->GetDeviceCaps(dc, VREFRESH);
            DDCalls->ReleaseWindowDC(window, dc);
            if (hz >= 60) Screen.RefreshHz = hz;
        }
    }
    Screen.FrameTime = -1;
    Screen.VSyncThreshold = -1;
    // GDI output skips the raster measurement: the rate is fixed at 60 and no frame time or
    // threshold is set.
    if (Screen.GdiOutput) {
        Screen.RefreshHz = 60;
        return 0;
    }
    // An unknown rate takes 20 samples per batch instead of 4, since the samples also feed the
    // average.
    int n = Screen.RefreshHz == -1 ? 20 : 4;
    Screen.ScanLines = GetSystemMetrics(SM_CYSCREEN);
    WriteLogFormat("スキャンラインの数:%d\n", Screen.ScanLines);

    // Without a DirectDraw object, Failed starts true, so every wait fails and the frame time
    // stays -1.
    RasterPoll poll = {Screen.DirectDraw, !Screen.DirectDraw};
    bool ok = true;
    // Three frames are waited out, then the start of another, so the first sample begins at a
    // frame boundary.
    for (int i = 0; i < 3 && ok; i++)
        ok = poll.UntilNewFrameOrBlank(poll.Line()) && poll.UntilBlankOff();
    ok = ok && poll.UntilNewFrameOrBlank(poll.Line());

    int times[20] = {};
    uint64_t totalUs = 0;
    int frames = 0;
    // Runs up to five batches until some frame time repeats inside one batch. The fifth batch is
    // measured, and the loop ends before its times are searched.
    for (int batch = 0; ok && batch < 5 && Screen.FrameTime == -1; batch++) {
        ok = MeasureFrames(poll, n, times, &totalUs, &frames);
        if (!ok || batch == 4) break;
        Screen.FrameTime = FindRepeatedFrameTime(times, n);
        if (Screen.RefreshHz == -1 && frames > 0) {
            uint64_t average = totalUs / frames;
            if (average > 0) {  // a zero period leaves the rate unknown
                // r is in tenths of hertz, rounded up only above .5: an average of 16667 µs gives
                // r = 599, so 59 + 1 = 60 Hz.
                int r = (int)(10000000 / average);
                Screen.RefreshHz = r / 10 + (r % 10 > 5 ? 1 : 0);
            }
        }
    }
    // A failure anywhere discards any frame time found before it.
    if (!ok) Screen.FrameTime = -1;

    if (Screen.FrameTime == -1) {
        WriteLogText("１フレームの時間を正常に取得できませんでした\n");
    } else {
        WriteLogFormat("１フレーム当たりの時間は %d msecです", Screen.FrameTime);
        for (int i = 0; i < n; i++) WriteLogFormat("\tTri%02d:%d msec", i, times[i]);
    }
    // The threshold is two thirds of a frame less a margin: a 16 ms frame gives (32 − 4) / 3 = 9
    // ms.
    Screen.VSyncThreshold = Screen.FrameTime == -1 ? -1 : (2 * Screen.FrameTime - 4) / 3;
    return 0;
}
