// Display tests: the library started for real (its window, then the display),
// the library lock held while a test works as the public entries hold it, the
// log caught, and a DirectDraw call trace through the seam, from which a test
// may fail chosen calls.
#pragma once
#include "dd_recording_calls.h"
#include "graphics/screen_state.h"
#include "log_capture.h"
#include "window/system_state.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

struct SeamTrace {
    std::vector<DDCall> Calls;
    // Answers a call before it is made (DD_OK lets it run).
    std::function<HRESULT(DDCall *)> Answer;
    int Count(DDCallId id) const;
    const DDCall *Last(DDCallId id) const;
};
extern SeamTrace Seam;
// The hook that records every call into Seam and lets Seam.Answer answer it.
HRESULT RecordSeamCall(DDCall *call);

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Window mode (1) or full screen (0) with the screen mode recorded before
    // start, then the library start; its result.
    int Start(int windowMode = 1, int width = 640, int height = 480, int depth = 16);
    // The library start with the settings as they stand (nothing asked before it).
    int StartAsSet();
    void Stop();
    void SetBackground(int r, int g, int b);
    // The colour the window shows at a client point.
    COLORREF WindowPixel(int x, int y);
    // The window shows the colour at the client point within a second (the
    // display takes a moment to show what reached the primary).
    bool WindowShows(int x, int y, COLORREF colour);
    // The first pixel value of a locked surface at (x, y).
    uint32_t SurfacePixel(IDirectDrawSurface7 *s, int x, int y);
    void Pump(int ms);

    LogCapture *Log = nullptr;
    HWND Window = nullptr;
    int LiveBlocksAtStart = 0;
    bool Started = false;
};

// The display state as before any start (the fields that tests change).
void ResetDisplayState();
