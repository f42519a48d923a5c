// Tests of the renderer over the fake Direct3D: the fake installed and a
// device started on it, the draw state at its defaults with a 640 × 480 clip,
// the log caught (Log.txt in the target build, the host log natively).
#pragma once
#include "d3d/d3d_state.h"
#include "fake_d3d.h"
#include "graphics/draw_state.h"
#include <gtest/gtest.h>
#include <string>
#ifdef MORVA_HOST
#include "core/host/log_host.h"
#else
#include "log_capture.h"
#endif

class D3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef MORVA_HOST
        ClearHostLog();
#else
        Log = new LogCapture();
#endif
        InstallFakeDirect3D();
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, 640, 480};
        StartFakeDevice();
    }
    void TearDown() override
    {
        RemoveFakeDirect3D();
#ifndef MORVA_HOST
        delete Log;
#endif
    }
    std::string LogText()
    {
#ifdef MORVA_HOST
        return HostLogText();
#else
        std::string text = Log->File(), lines;
        for (char c : text)
            if (c != '\r') lines += c;
        return lines;
#endif
    }
    D3DDeviceRecord &Device() { return D3D.Devices[D3D.CurrentDevice]; }
    int Current() { return D3D.CurrentDevice; }

#ifndef MORVA_HOST
    LogCapture *Log = nullptr;
#endif
};

// The lines of a call record from a mark on, for comparing orders.
inline std::vector<std::string> CallsSince(size_t mark) { return Fake.Since(mark); }
