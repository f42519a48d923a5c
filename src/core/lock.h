// The LibraryLock: recursive for its owner, handed over in arrival order, each
// waiting thread sleeping on an event of its own. Taken by every public
// operation and by the message thread.
#pragma once
#include <windows.h>

const int LibraryLockQueueSize = 4096;

struct LibraryLockWaiter {
    DWORD ThreadId;
    HANDLE Event;  // belongs to the queue slot and moves with the entry
};

struct LibraryLock {
    int Depth;
    int Held;
    DWORD Owner;  // (DWORD)-1 after a release
    LibraryLockWaiter Queue[LibraryLockQueueSize];
    int Ready;
    int Waiters;
    CRITICAL_SECTION Section;
};

extern LibraryLock LockState;

void EnterLibraryLock();
void LeaveLibraryLock();
// The message thread's forms: gives up (returns 0) once *quitRequested (the
// window's QuitRequested) is set, else takes the lock (returns 1); its release
// does not yield.
int EnterLibraryLockUnlessQuit(const int *quitRequested);
void LeaveLibraryLockNoYield();
// Wakes the thread `threadId` if it waits in EnterLibraryLockUnlessQuit, so that it
// sees a quit request at once rather than at its next check.
void WakeLibraryLockWaiter(DWORD threadId);
// Closes the events and deletes the critical section; the next use makes them again.
void ReleaseLibraryLockResources();

// Test seams: the queue's usable length (4096 real waiters are impractical), and
// a hook run between a release and the signal of the first waiter.
extern int LibraryLockQueueLimit;
extern void (*LibraryLockSignalHook)();
// How often a thread waiting in EnterLibraryLockUnlessQuit looks for a quit
// request that nobody woke it for (milliseconds).
extern DWORD LibraryLockQuitCheckMs;
