// The log as the build writes it: the host log in memory natively, Log.txt
// (its CR LF read as "\n") under Wine.
#pragma once
#include <string>
#ifdef MORVA_HOST
#include "core/host/log_host.h"
#else
#include "log_capture.h"
#endif

struct BuildLog {
#ifdef MORVA_HOST
    BuildLog() { ClearHostLog(); }
    std::string Text() const { return HostLogText(); }
    void Clear() { ClearHostLog(); }
#else
    LogCapture Capture;
    std::string Text() const { return Capture.Text(); }
    void Clear() { Capture.Clear(); }
#endif
};
