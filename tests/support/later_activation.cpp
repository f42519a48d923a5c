/*
 * A thread waits up to ms on a manual-reset event. A timeout, or a wake with SendOnWake set, posts
 * WM_ACTIVATE. Only the first Finish acts, since later ones find the thread already joined.
 */
#include "later_activation.h"

LaterActivation::LaterActivation(HWND window, int ms) : Wake(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    Thread = std::thread([this, window, ms] {
        if (WaitForSingleObject(Wake, (DWORD)ms) == WAIT_TIMEOUT || SendOnWake) {
            SentFlag = true;  // before the message, so that whoever it wakes sees it
            PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
        }
    });
}

void LaterActivation::Finish(bool send)
{
    if (!Thread.joinable()) return;
    SendOnWake = send;
    SetEvent(Wake);
    Thread.join();
    CloseHandle(Wake);
}
