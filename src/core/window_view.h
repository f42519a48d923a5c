// What code below the window reads of it: its mode, and the wait of the drawing
// operations while it is inactive. The window holds the real table
// (window/message_step.cpp), so that code below it includes nothing of it.
#pragma once

struct WindowViewCalls {
    int (*IsWindowMode)();
    void (*WaitWhileInactive)();
};
extern WindowViewCalls WindowView;
