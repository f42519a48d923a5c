#include "core/lock.h"

LibraryLock LockState;
int LibraryLockQueueLimit = LibraryLockQueueSize;
void (*LibraryLockSignalHook)() = nullptr;
DWORD LibraryLockQuitCheckMs = 1000;

static void MakeResources()
{
    // The first use comes from the application thread before Morva starts any
    // other thread, so this needs no guard of its own.
    LockState.Ready = 1;
    for (LibraryLockWaiter &w : LockState.Queue) w.Event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    InitializeCriticalSection(&LockState.Section);
}

static int QueuePosition(DWORD me)
{
    for (int i = 0; i < LockState.Waiters; i++)
        if (LockState.Queue[i].ThreadId == me) return i;
    return -1;
}

// Removes entry i: the entries behind it move down with their events, and its
// event goes to the slot freed at the tail.
static void RemoveWaiter(int i)
{
    HANDLE event = LockState.Queue[i].Event;
    for (int k = i; k + 1 < LockState.Waiters; k++) LockState.Queue[k] = LockState.Queue[k + 1];
    LockState.Waiters--;
    LockState.Queue[LockState.Waiters] = {0, event};
}

enum Attempt { Taken, MustWait, QueueFull };

// One decision under the critical section. On MustWait, *event is the caller's
// queue entry's event; a thread already queued keeps its place.
static Attempt TryTake(DWORD me, HANDLE *event)
{
    EnterCriticalSection(&LockState.Section);
    bool take = false;
    if (LockState.Held && LockState.Owner == me) {
        take = true;
    } else if (!LockState.Held && LockState.Waiters == 0) {
        take = true;
    } else if (!LockState.Held && LockState.Queue[0].ThreadId == me) {
        RemoveWaiter(0);
        take = true;
    }
    if (take) {
        LockState.Held = 1;
        LockState.Owner = me;
        LockState.Depth++;
        LeaveCriticalSection(&LockState.Section);
        return Taken;
    }
    int pos = QueuePosition(me);
    if (pos < 0) {
        if (LockState.Waiters >= LibraryLockQueueLimit) {
            LeaveCriticalSection(&LockState.Section);
            return QueueFull;
        }
        pos = LockState.Waiters++;
        LockState.Queue[pos].ThreadId = me;
    }
    *event = LockState.Queue[pos].Event;
    LeaveCriticalSection(&LockState.Section);
    return MustWait;
}

void EnterLibraryLock()
{
    if (!LockState.Ready) MakeResources();
    DWORD me = GetCurrentThreadId();
    for (;;) {
        HANDLE event;
        switch (TryTake(me, &event)) {
        case Taken:
            return;
        case QueueFull:
            Sleep(1);  // not queued: may be overtaken meanwhile
            break;
        case MustWait:
            WaitForSingleObject(event, INFINITE);
            ResetEvent(event);
            break;
        }
    }
}

static void Leave(bool yield)
{
    EnterCriticalSection(&LockState.Section);
    HANDLE wake = nullptr;
    if (LockState.Depth == 1) {
        LockState.Held = 0;
        LockState.Owner = (DWORD)-1;
        if (LockState.Waiters > 0) wake = LockState.Queue[0].Event;  // read while the queue cannot move
    }
    LockState.Depth--;
    LeaveCriticalSection(&LockState.Section);
    if (wake) {
        if (LibraryLockSignalHook) LibraryLockSignalHook();
        SetEvent(wake);
        if (yield) Sleep(0);
    }
}

void LeaveLibraryLock() { Leave(true); }
void LeaveLibraryLockNoYield() { Leave(false); }

// Leaves the queue. When the caller was first in line, a hand-over meant for it
// is passed on to the new first waiter.
static void GiveUp(DWORD me)
{
    EnterCriticalSection(&LockState.Section);
    int pos = QueuePosition(me);
    HANDLE next = nullptr;
    if (pos >= 0) {
        RemoveWaiter(pos);
        if (pos == 0 && LockState.Waiters > 0) next = LockState.Queue[0].Event;
    }
    LeaveCriticalSection(&LockState.Section);
    if (next) SetEvent(next);
}

void WakeLibraryLockWaiter(DWORD threadId)
{
    if (!LockState.Ready) return;
    EnterCriticalSection(&LockState.Section);
    int pos = QueuePosition(threadId);
    if (pos >= 0) SetEvent(LockState.Queue[pos].Event);
    LeaveCriticalSection(&LockState.Section);
}

int EnterLibraryLockUnlessQuit(const int *quitRequested)
{
    if (!LockState.Ready) MakeResources();
    DWORD me = GetCurrentThreadId();
    for (;;) {
        if (*quitRequested) {
            GiveUp(me);
            return 0;
        }
        HANDLE event;
        Attempt a = TryTake(me, &event);
        if (a == Taken) return 1;
        if (a == QueueFull) {
            Sleep(1);
            continue;
        }
        DWORD r = WaitForSingleObject(event, 0);
        while (r == WAIT_TIMEOUT) {
            r = WaitForSingleObject(event, LibraryLockQuitCheckMs);
            if (r == WAIT_TIMEOUT && *quitRequested) break;
        }
        ResetEvent(event);
    }
}

void ReleaseLibraryLockResources()
{
    if (!LockState.Ready) return;
    LockState.Ready = 0;
    for (LibraryLockWaiter &w : LockState.Queue) {
        if (w.Event) CloseHandle(w.Event);
        w.Event = nullptr;
    }
    DeleteCriticalSection(&LockState.Section);
}
