#include "core/lock.h"
#include "window/system_state.h"
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Waits (generously) until the lock's queue holds n threads (at most n).
bool WaitForWaiters(int n, bool atMost = false)
{
    for (int i = 0; i < 10000; i++) {
        EnterCriticalSection(&LockState.Section);
        int w = LockState.Waiters;
        LeaveCriticalSection(&LockState.Section);
        if (w == n || (atMost && w < n)) return true;
        Sleep(1);
    }
    return false;
}

struct Order {
    std::mutex m;
    std::vector<int> seen;
    void Add(int who)
    {
        std::lock_guard<std::mutex> g(m);
        seen.push_back(who);
    }
};
}  // namespace

TEST(LibraryLock, RecursionCounts)
{
    EnterLibraryLock();
    EnterLibraryLock();
    EXPECT_EQ(LockState.Depth, 2);
    EXPECT_EQ(LockState.Owner, GetCurrentThreadId());
    std::atomic<bool> got{false};
    std::thread other([&] {
        EnterLibraryLock();
        got = true;
        LeaveLibraryLock();
    });
    ASSERT_TRUE(WaitForWaiters(1));
    LeaveLibraryLock();
    Sleep(50);
    EXPECT_FALSE(got);  // released to the waiter only when the depth is back at 0
    LeaveLibraryLock();
    other.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(LockState.Held, 0);
    EXPECT_EQ(LockState.Depth, 0);
}

TEST(LibraryLock, WaitersAcquireInArrivalOrderAndTheReleaserQueuesBehind)
{
    Order order;
    EnterLibraryLock();
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; i++) {
        threads.emplace_back([&, i] {
            EnterLibraryLock();
            order.Add(i);
            LeaveLibraryLock();
        });
        ASSERT_TRUE(WaitForWaiters(i + 1));  // queued before the next one starts
    }
    LeaveLibraryLock();
    EnterLibraryLock();  // the thread that just released asks again: it comes last
    order.Add(99);
    LeaveLibraryLock();
    for (auto &t : threads) t.join();
    EXPECT_EQ(order.seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 99}));
}

TEST(LibraryLock, StrictTurnsUnderLoad)
{
    // 8 threads take the lock 10,000 times each. While a thread holds it, no
    // thread id stands twice in the queue, and the owner's work is exclusive.
    const int threads = 8, rounds = 10000;
    long shared = 0;
    std::atomic<int> duplicates{0}, inside{0}, overlaps{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&] {
            for (int i = 0; i < rounds; i++) {
                EnterLibraryLock();
                if (inside.fetch_add(1) != 0) overlaps++;
                shared++;
                EnterCriticalSection(&LockState.Section);
                for (int a = 0; a < LockState.Waiters; a++)
                    for (int b = a + 1; b < LockState.Waiters; b++)
                        if (LockState.Queue[a].ThreadId == LockState.Queue[b].ThreadId) duplicates++;
                LeaveCriticalSection(&LockState.Section);
                inside--;
                LeaveLibraryLock();
            }
        });
    for (auto &t : pool) t.join();
    EXPECT_EQ(shared, (long)threads * rounds);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(LockState.Waiters, 0);
}

TEST(LibraryLock, AWaiterThatGivesUpDuringTheHandOverPassesItOn)
{
    Sys.QuitRequested = 0;
    EnterLibraryLock();
    std::atomic<int> gaveUp{-1};
    std::thread first([&] { gaveUp = EnterLibraryLockUnlessQuit(&Sys.QuitRequested); });
    ASSERT_TRUE(WaitForWaiters(1));
    std::atomic<bool> second{false};
    std::thread next([&] {
        EnterLibraryLock();
        second = true;
        LeaveLibraryLock();
    });
    ASSERT_TRUE(WaitForWaiters(2));
    // Between the release and its signal, the first waiter gives up.
    LibraryLockSignalHook = [] {
        Sys.QuitRequested = 1;
        WaitForWaiters(1, true);  // the next waiter may already have taken it
    };
    LeaveLibraryLock();
    LibraryLockSignalHook = nullptr;
    first.join();
    next.join();
    EXPECT_EQ(gaveUp, 0);
    EXPECT_TRUE(second);
    Sys.QuitRequested = 0;
}

TEST(LibraryLock, MessageThreadFormTakesTheLockWhenNoQuitIsAsked)
{
    Sys.QuitRequested = 0;
    EnterLibraryLock();
    std::atomic<int> result{-1};
    std::thread t([&] {
        result = EnterLibraryLockUnlessQuit(&Sys.QuitRequested);
        if (result == 1) LeaveLibraryLockNoYield();
    });
    ASSERT_TRUE(WaitForWaiters(1));
    LeaveLibraryLock();
    t.join();
    EXPECT_EQ(result, 1);
    Sys.QuitRequested = 1;
    EXPECT_EQ(EnterLibraryLockUnlessQuit(&Sys.QuitRequested), 0);  // gives up at once
    Sys.QuitRequested = 0;
}

// A quit request with the wake comes through at once, however long the waiter's
// own quit check is: the check is two minutes here and the bound one, so the
// bound holds on a loaded machine and a missed wake still fails it.
TEST(LibraryLock, AWokenMessageThreadFormSeesTheQuitAtOnce)
{
    Sys.QuitRequested = 0;
    LibraryLockQuitCheckMs = 120000;
    EnterLibraryLock();
    std::atomic<int> result{-1};
    std::atomic<DWORD> id{0};
    std::thread t([&] {
        id = GetCurrentThreadId();
        result = EnterLibraryLockUnlessQuit(&Sys.QuitRequested);
    });
    ASSERT_TRUE(WaitForWaiters(1));
    DWORD start = GetTickCount();
    Sys.QuitRequested = 1;
    WakeLibraryLockWaiter(id);
    t.join();
    EXPECT_LT(GetTickCount() - start, 60000u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LockState.Waiters, 0);
    LeaveLibraryLock();
    LibraryLockQuitCheckMs = 1000;
    Sys.QuitRequested = 0;
}

TEST(LibraryLock, AFullQueueLeavesLateThreadsUnqueued)
{
    LibraryLockQueueLimit = 1;
    EnterLibraryLock();
    std::atomic<int> done{0};
    std::thread a([&] { EnterLibraryLock(); done++; LeaveLibraryLock(); });
    ASSERT_TRUE(WaitForWaiters(1));
    std::thread b([&] { EnterLibraryLock(); done++; LeaveLibraryLock(); });
    Sleep(100);
    EXPECT_EQ(LockState.Waiters, 1);  // b sleeps and retries, unqueued
    LeaveLibraryLock();
    a.join();
    b.join();
    EXPECT_EQ(done, 2);
    LibraryLockQueueLimit = LibraryLockQueueSize;
}

TEST(LibraryLock, ResourcesAreReleasedAndMadeAgain)
{
    EnterLibraryLock();
    LeaveLibraryLock();
    EXPECT_EQ(LockState.Ready, 1);
    ReleaseLibraryLockResources();
    EXPECT_EQ(LockState.Ready, 0);
    for (const LibraryLockWaiter &w : LockState.Queue) ASSERT_EQ(w.Event, nullptr);
    ReleaseLibraryLockResources();  // only when they exist
    EnterLibraryLock();
    EXPECT_EQ(LockState.Ready, 1);
    EXPECT_NE(LockState.Queue[4095].Event, nullptr);
    LeaveLibraryLock();
}
