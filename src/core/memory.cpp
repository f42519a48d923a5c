// Every block of Morva's own, from the process heap, behind a 64-byte header
// that links it into the list of live blocks. The manager has its own lock: the
// Theora decoding thread and the file threads call it without the library lock.
#include "core/memory.h"
#include "core/memory_internal.h"
#include "core/core_calls.h"
#include "core/log.h"
#include "core/routines.h"
#include <windows.h>
#include <inttypes.h>
#include <limits.h>
#include <stddef.h>

// The caller's pointer sits this many bytes past the header's start; HeaderOf and UserBlock
// convert between the two by this offset alone.
static const int HeaderSize = sizeof(TrackedBlockHeader);
// MirrorBlockHeader copies, and VerifyBlockHeader compares, exactly the bytes of the fields that
// lie before the mirror.
static const int MirroredBytes = TrackedFieldBytes;

TrackedMemoryState TrackedMemory;

namespace {
// Made during static initialisation, before any thread, and never deleted.
struct ManagerLock {
    CRITICAL_SECTION Section;
    ManagerLock() { InitializeCriticalSection(&Section); }
};
// The init priority has the section constructed before static objects of default priority, so
// their constructors may already allocate.
ManagerLock Lock __attribute__((init_priority(101)));

// A critical section may be entered again by its owning thread, so AllocTrackedMemory can call
// DumpTrackedMemory and CheckTrackedMemory, each taking its own Guard, without blocking.
struct Guard {
    Guard() { EnterCriticalSection(&Lock.Section); }
    ~Guard() { LeaveCriticalSection(&Lock.Section); }
};
}  // namespace

static TrackedBlockHeader *HeaderOf(void *block) { return (TrackedBlockHeader *)((char *)block - HeaderSize); }
static void *UserBlock(TrackedBlockHeader *h) { return (char *)h + HeaderSize; }

// Keeps the name's last 15 characters: "src/core/memory.cpp" (19) is stored from index 4 as
// "core/memory.cpp". Each call also takes the next allocation number.
static void FillSource(TrackedBlockHeader *h, const char *name, int line)
{
    h->SourceName[0] = 0;
    if (name) {
        int n = 0;
        while (name[n]) n++;
        CopyString(h->SourceName, n > 15 ? name + n - 15 : name);
    }
    h->SourceLine = (int16_t)line;
    h->AllocNumber = TrackedMemory.NextAllocNumber++;
}

// A negative MemTraceSize traces every block; otherwise only blocks of exactly that size are
// traced, unless MemTraceAll is 1.
static bool IsTraced(int size)
{
    return TrackedMemory.MemTraceSize < 0 || size == TrackedMemory.MemTraceSize || TrackedMemory.MemTraceAll == 1;
}

static void AfterChange(const char *traceText, TrackedBlockHeader *h, int size)
{
    if (IsTraced(size)) {
        WriteLogText(traceText);
        LogMemoryBlock(h);
    }
    if (TrackedMemory.MemTraceTotals == 1) LogMemoryTotals();
}

// Refuses negative sizes and any size whose header would overflow int: with a 64-byte header,
// INT_MAX - 64 passes and INT_MAX - 63 fails.
static bool SizeAllowed(int size) { return size >= 0 && size <= INT_MAX - HeaderSize; }

void *AllocTrackedMemory(int size, const char *sourceName, int line)
{
    Guard g;
    TrackedBlockHeader *h =
        SizeAllowed(size) ? (TrackedBlockHeader *)CoreCalls->HeapAllocate(size + HeaderSize) : nullptr;
    // Nothing is linked or counted for a failed block; the dump and the check report what was live
    // when it failed.
    if (!h) {
        DumpTrackedMemory();
        CheckTrackedMemory();
        return nullptr;
    }
    h->Size = size;
    FillSource(h, sourceName, line);
    // The sentinel becomes the oldest element, so every real block has a non-null Older, which
    // ReallocTrackedMemory relies on when it relinks.
    if (!TrackedMemory.Newest) TrackedMemory.Newest = &TrackedMemory.Sentinel;
    TrackedBlockHeader *older = TrackedMemory.Newest;
    older->Newer = h;
    h->Older = older;
    h->Newer = nullptr;
    TrackedMemory.Newest = h;
    // The older block's Newer link changed as well, so its mirror is renewed too, or the next
    // check would report it as corrupted.
    MirrorBlockHeader(h);
    MirrorBlockHeader(older);
    TrackedMemory.TotalSize += size;
    TrackedMemory.BlockCount++;
    AfterChange("mem alloc  ", h, size);
    if (TrackedMemory.MemCheckAll == 1) CheckTrackedMemory();
    return UserBlock(h);
}

void *AllocTrackedMemoryZeroed(int size, const char *sourceName, int line)
{
    void *p = AllocTrackedMemory(size, sourceName, line);
    if (p) FillBytes(p, 0, size);
    return p;
}

void *ReallocTrackedMemory(void *block, int size, const char *sourceName, int line)
{
    if (!block) return AllocTrackedMemory(size, sourceName, line);
    Guard g;
    TrackedBlockHeader *old = HeaderOf(block);
    // Read before the reallocation, since afterwards the old header may no longer exist.
    bool wasNewest = TrackedMemory.Newest == old;
    int oldSize = old->Size;
    TrackedBlockHeader *h =
        SizeAllowed(size) ? (TrackedBlockHeader *)CoreCalls->HeapReallocate(old, size + HeaderSize) : nullptr;
    if (!h) {
        DumpTrackedMemory();  // the old block stays valid and linked
        return nullptr;
    }
    // The block is then reported as allocated here, with a new allocation number.
    FillSource(h, sourceName, line);
    h->Older->Newer = h;
    if (h->Newer) h->Newer->Older = h;
    if (wasNewest) TrackedMemory.Newest = h;
    TrackedMemory.TotalSize += size - oldSize;
    h->Size = size;
    MirrorBlockHeader(h);
    MirrorBlockHeader(h->Older);
    if (h->Newer) MirrorBlockHeader(h->Newer);
    AfterChange("mem realloc  ", h, size);
    if (TrackedMemory.MemCheckAll == 1) CheckTrackedMemory();
    return UserBlock(h);
}

int FreeTrackedMemory(void *block)
{
    if (!block) return 0;
    Guard g;
    TrackedBlockHeader *h = HeaderOf(block);
    // The counters drop and the check runs while the block is still linked, so a check with
    // MemCheckAll includes this block's header.
    TrackedMemory.TotalSize -= h->Size;
    TrackedMemory.BlockCount--;
    if (TrackedMemory.MemCheckAll == 1) CheckTrackedMemory();
    if (h->Older) h->Older->Newer = h->Newer;
    if (h->Newer) h->Newer->Older = h->Older;
    // When the newest block goes, Newest falls back to its older neighbour, at last the sentinel,
    // where the dump and check loops stop at once.
    if (TrackedMemory.Newest == h) TrackedMemory.Newest = h->Older;
    if (h->Newer) MirrorBlockHeader(h->Newer);
    if (h->Older) MirrorBlockHeader(h->Older);
    // The header is still readable here: the heap block is released only on the next line.
    AfterChange("mem free  ", h, h->Size);
    return CoreCalls->HeapRelease(h);
}

int DumpTrackedMemory()
{
    Guard g;
    WriteLogText("\n");
    WriteLogText("Alloc memory dump");
    // Walks from newest to oldest; with no allocation yet Newest is null and no block is listed.
    for (TrackedBlockHeader *h = TrackedMemory.Newest; h && h != &TrackedMemory.Sentinel; h = h->Older)
        LogMemoryBlock(h);
    LogMemoryTotals();
    return WriteLogText("\n");
}

int CheckTrackedMemory()
{
    Guard g;
    for (TrackedBlockHeader *h = TrackedMemory.Newest; h && h != &TrackedMemory.Sentinel; h = h->Older)
        if (VerifyBlockHeader(h) != 0) return -1;
    return 0;
}

int VerifyBlockHeader(TrackedBlockHeader *header)
{
    if (CompareBytes(header->Mirror, header, MirroredBytes) == 0) return 0;
    WriteLogText("以下のメモリ確保情報が破損しました");
    LogMemoryBlock(header);
    return -1;
}

void MirrorBlockHeader(TrackedBlockHeader *header)
{
    CopyBytes(header->Mirror, header, MirroredBytes);
}

int LogMemoryBlock(TrackedBlockHeader *header)
{
    char text[260];
    unsigned size = (unsigned)header->Size;
    // The whole address: eight digits in the 32-bit build, more in the 64-bit one.
    FormatString(text, sizeof text, "\tsize:%d(%.3fkb)  file:%s  line:%d  ID:%d  addr:%08" PRIxPTR "  data:<", size,
                 size / 1024.0, header->SourceName, (unsigned)(uint16_t)header->SourceLine,
                 (unsigned)header->AllocNumber, (uintptr_t)UserBlock(header));
    int n = 0;
    while (text[n]) n++;
    const unsigned char *data = (const unsigned char *)UserBlock(header);
    int shown = size < 16 ? (int)size : 16;
    // Only bytes 0x20 to 0x7F are shown as themselves, others as '.': bytes "AB" give "<AB> [41 42
    // ]" before the last space becomes "]".
    for (int i = 0; i < shown; i++) text[n++] = (data[i] < 0x20 || data[i] >= 0x80) ? '.' : (char)data[i];
    text[n++] = '>';
    text[n++] = ' ';
    text[n++] = '[';
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < shown; i++) {
        text[n++] = hex[data[i] >> 4];
        text[n++] = hex[data[i] & 15];
        text[n++] = ' ';
    }
    // The last space (or the "[" when no byte is shown) becomes "]\n".
    text[n - 1] = ']';
    text[n++] = '\n';
    text[n] = 0;
    return WriteLogText(text);
}

int LogMemoryTotals()
{
    return WriteLogFormat("\tTotal size:%d(%.3fkb)  Alloc num:%d", TrackedMemory.TotalSize,
                          TrackedMemory.TotalSize / 1024.0, TrackedMemory.BlockCount);
}

// Taken under the lock so that a reading thread does not see a count mid-change by another thread.
int TrackedBlockCount()
{
    Guard g;
    return TrackedMemory.BlockCount;
}

int TrackedTotalSize()
{
    Guard g;
    return TrackedMemory.TotalSize;
}
