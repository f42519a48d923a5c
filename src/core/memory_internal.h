// The tracked memory manager's own records (32-bit layout: the header is 64 bytes).
#pragma once
#include <stdint.h>

struct TrackedBlockHeader {
    char SourceName[16];      // the last 15 characters of the source name
    uint16_t AllocNumber;     // wraps at 65536
    int16_t SourceLine;       // the low half of the line
    int32_t Size;
    TrackedBlockHeader *Older;
    TrackedBlockHeader *Newer;
    unsigned char Mirror[32]; // copy of the fields above; a difference reveals corruption
};

struct TrackedMemoryState {
    TrackedBlockHeader Sentinel;  // the oldest element, never handed out
    TrackedBlockHeader *Newest;   // null until the first allocation
    uint16_t NextAllocNumber;
    int32_t TotalSize;
    int32_t BlockCount;
    int MemTraceAll;
    int MemTraceTotals;
    int MemCheckAll;
    int MemTraceSize;             // negative: trace all; otherwise blocks of this size
};

extern TrackedMemoryState TrackedMemory;

int VerifyBlockHeader(TrackedBlockHeader *header);
void MirrorBlockHeader(TrackedBlockHeader *header);
int LogMemoryBlock(TrackedBlockHeader *header);
int LogMemoryTotals();
void *AllocHeapBlock(int size);
void *ReallocHeapBlock(void *block, int size);
int FreeHeapBlock(void *block);

// Heap seam for tests: the three heap calls go through these.
extern void *(*HeapAllocHook)(int size);
extern void *(*HeapReallocHook)(void *block, int size);
