// The log as the network tests read it, natively (the host log in memory) and
// under Wine (Log.txt), with CR LF made LF and no time stamps.
#pragma once
#include <string>
#ifdef MORVA_HOST
#include "core/host/log_host.h"
#else
#include "log_capture.h"
#include <memory>
#endif

struct NetLog {
#ifdef MORVA_HOST
    NetLog() { ClearHostLog(); }
    std::string Text() const { return HostLogText(); }
    void Clear() { ClearHostLog(); }
    // A text as the log shows it.
    static std::string AsLogged(const std::string &s) { return s; }
#else
    std::unique_ptr<LogCapture> Capture = std::make_unique<LogCapture>();
    std::string Text() const { return AsLogged(Capture->File()); }
    void Clear() { Capture->Clear(); }
    static std::string AsLogged(const std::string &s)
    {
        std::string out;
        for (size_t i = 0; i < s.size(); i++)
            if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
        return out;
    }
#endif
    bool Has(const std::string &part) const { return Text().find(part) != std::string::npos; }
};
