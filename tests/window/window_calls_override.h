// A test's own copy of the window's call table, in place while it lives: the
// test changes the slots it answers itself, and the table in place before
// comes back at the end.
#pragma once
#include "window/window_calls.h"

struct WindowCallsOverride {
    WindowCallTable Calls = *WindowCalls;
    const WindowCallTable *Previous = WindowCalls;

    WindowCallsOverride() { WindowCalls = &Calls; }
    ~WindowCallsOverride() { WindowCalls = Previous; }
    WindowCallsOverride(const WindowCallsOverride &) = delete;
    WindowCallsOverride &operator=(const WindowCallsOverride &) = delete;
};
