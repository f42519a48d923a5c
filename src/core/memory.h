// The tracked memory manager: every block of Morva's own carries a header that
// records where it was allocated and links it into one list of live blocks, so
// that the library end can list what was never freed.
#pragma once

void *AllocTrackedMemory(int size, const char *sourceName, int line);
void *AllocTrackedMemoryZeroed(int size, const char *sourceName, int line);
void *ReallocTrackedMemory(void *block, int size, const char *sourceName, int line);
int FreeTrackedMemory(void *block);
int DumpTrackedMemory();
int CheckTrackedMemory();

// The live blocks and their total size.
int TrackedBlockCount();
int TrackedTotalSize();

// Allocation with the caller's file and line, as every Morva module allocates.
#define MV_ALLOC(size) AllocTrackedMemory((size), __FILE__, __LINE__)
#define MV_ALLOC_ZEROED(size) AllocTrackedMemoryZeroed((size), __FILE__, __LINE__)
#define MV_REALLOC(block, size) ReallocTrackedMemory((block), (size), __FILE__, __LINE__)
#define MV_FREE(block) FreeTrackedMemory(block)
