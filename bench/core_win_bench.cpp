// The library lock and the tracked allocator beside the platform's own.
#include "core/lock.h"
#include "core/memory.h"
#include <benchmark/benchmark.h>
#include <windows.h>

// The library lock is taken and left with no other thread waiting; the bare critical section below
// is timed the same way.
static void BM_LibraryLockUncontended(benchmark::State &state)
{
    for (auto _ : state) {
        EnterLibraryLock();
        LeaveLibraryLock();
    }
}
BENCHMARK(BM_LibraryLockUncontended);

static void BM_CriticalSection(benchmark::State &state)
{
    // Created before the loop and deleted after it, so only entering and leaving are timed.
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    for (auto _ : state) {
        EnterCriticalSection(&cs);
        LeaveCriticalSection(&cs);
    }
    DeleteCriticalSection(&cs);
}
BENCHMARK(BM_CriticalSection);

static void BM_TrackedAllocFree(benchmark::State &state)
{
    int size = (int)state.range(0);
    // One allocation and one free per iteration, at 64 and 4096 bytes, against the process heap
    // below at the same sizes.
    for (auto _ : state) {
        void *p = AllocTrackedMemory(size, __FILE__, __LINE__);
        // Keeps the pointer live, so the allocation and the free are not removed.
        benchmark::DoNotOptimize(p);
        FreeTrackedMemory(p);
    }
}
BENCHMARK(BM_TrackedAllocFree)->Arg(64)->Arg(4096);

static void BM_HeapAllocFree(benchmark::State &state)
{
    SIZE_T size = (SIZE_T)state.range(0);
    HANDLE heap = GetProcessHeap();
    for (auto _ : state) {
        void *p = HeapAlloc(heap, 0, size);
        benchmark::DoNotOptimize(p);
        HeapFree(heap, 0, p);
    }
}
BENCHMARK(BM_HeapAllocFree)->Arg(64)->Arg(4096);
