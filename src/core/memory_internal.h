// The tracked memory manager's own records. The header is 64 bytes in the
// 32-bit build; the 64-bit build's links are twice as wide (80 bytes).
#pragma once
#include <stddef.h>
#include <stdint.h>

// The bytes of the header's fields before the mirror: 32 in the 32-bit build.
constexpr int TrackedFieldBytes = 16 + 2 + 2 + 4 + 2 * (int)sizeof(void *);

struct TrackedBlockHeader {
    char SourceName[16];      // the last 15 characters of the source name
    uint16_t AllocNumber;     // wraps at 65536
    int16_t SourceLine;       // the low half of the line
    int32_t Size;
    TrackedBlockHeader *Older;
    TrackedBlockHeader *Newer;
    unsigned char Mirror[TrackedFieldBytes];  // copy of the fields above; a difference reveals corruption
};

static_assert(offsetof(TrackedBlockHeader, Mirror) == TrackedFieldBytes, "the mirror copies exactly the fields");
static_assert(sizeof(TrackedBlockHeader) == 2 * TrackedFieldBytes, "the header is the fields and their mirror");
static_assert(sizeof(void *) != 4 || sizeof(TrackedBlockHeader) == 64, "the 32-bit header is 64 bytes");
static_assert(sizeof(TrackedBlockHeader) % 16 == 0, "blocks keep the heap's 16-byte alignment");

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
