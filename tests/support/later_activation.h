// Re-activates a window from another thread: after a while, or at once when
// asked. Whether the activation went out when a call returned gives the order
// of events, with no duration measured: a call that must wait for the window
// returns only after it, one that must not wait returns before it, and the
// time until it is only a rescue for a call that waits by mistake, long
// enough for a machine at full load.
#pragma once
#include <windows.h>
#include <atomic>
#include <thread>

class LaterActivation {
public:
    LaterActivation(HWND window, int ms);
    ~LaterActivation() { Cancel(); }
    LaterActivation(const LaterActivation &) = delete;
    LaterActivation &operator=(const LaterActivation &) = delete;

    // Whether the activation has gone out (it is posted, so the window's
    // thread sees it at its next look at the queue).
    bool Sent() const { return SentFlag.load(); }
    // Posts it now, if not yet; Cancel ends the thread without it.
    void Now() { Finish(true); }
    void Cancel() { Finish(false); }

private:
    void Finish(bool send);
    HANDLE Wake;
    std::atomic<bool> SendOnWake{false}, SentFlag{false};
    std::thread Thread;
};
