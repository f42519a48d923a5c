// Host form of the tracked memory manager for the native build: the same
// interface over malloc, counting live blocks so that tests can see leaks.
#include "core/memory.h"
#include <limits.h>
#include <mutex>
#include <stdlib.h>
#include <string.h>

namespace {
std::mutex Lock;
int Count, Total;

struct Head {
    int Size;
    int Pad[3];  // keeps the user block 16-byte aligned
};
}  // namespace

void *AllocTrackedMemory(int size, const char *, int)
{
    if (size < 0 || size > INT_MAX - (int)sizeof(Head)) return nullptr;
    Head *h = (Head *)malloc(sizeof(Head) + size);
    if (!h) return nullptr;
    h->Size = size;
    std::lock_guard<std::mutex> g(Lock);
    Count++;
    Total += size;
    return h + 1;
}

void *AllocTrackedMemoryZeroed(int size, const char *name, int line)
{
    void *p = AllocTrackedMemory(size, name, line);
    if (p) memset(p, 0, size);
    return p;
}

void *ReallocTrackedMemory(void *block, int size, const char *name, int line)
{
    if (!block) return AllocTrackedMemory(size, name, line);
    if (size < 0 || size > INT_MAX - (int)sizeof(Head)) return nullptr;
    Head *old = (Head *)block - 1;
    int oldSize = old->Size;
    Head *h = (Head *)realloc(old, sizeof(Head) + size);
    if (!h) return nullptr;
    if (size > oldSize) memset((char *)(h + 1) + oldSize, 0, size - oldSize);  // grown bytes are zero
    h->Size = size;
    std::lock_guard<std::mutex> g(Lock);
    Total += size - oldSize;
    return h + 1;
}

int FreeTrackedMemory(void *block)
{
    if (!block) return 0;
    Head *h = (Head *)block - 1;
    {
        std::lock_guard<std::mutex> g(Lock);
        Count--;
        Total -= h->Size;
    }
    free(h);
    return 1;
}

int DumpTrackedMemory() { return -1; }
int CheckTrackedMemory() { return 0; }

int TrackedBlockCount()
{
    std::lock_guard<std::mutex> g(Lock);
    return Count;
}

int TrackedTotalSize()
{
    std::lock_guard<std::mutex> g(Lock);
    return Total;
}
