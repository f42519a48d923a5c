// The archive cache and the lookup of archives on paths.
#include "file/archive_cache.h"
#include "core/memory.h"
#include "file/archive_open.h"
#include "file/file.h"
#include <windows.h>
#include <string.h>

ArchiveState Archives;

int InitArchives()
{
    // Zeroing empties every cache slot and leaves LastPrefixLength 0, so the first lookup takes
    // the search path.
    memset(&Archives, 0, sizeof Archives);
    return 0;
}

int EndArchives()
{
    // Only archives with no references left are closed; referenced ones stay open.
    ReleaseUnusedArchives();
    return 0;
}

int BuildUpperFullPath(const char *path, char *out)
{
    char base[ArchivePathSize];
    // On success GetCurrentDirectoryA returns the length without the terminator. When the buffer
    // is short it returns the size it needs, terminator included, so n >= sizeof base means the
    // directory did not fit.
    DWORD n = GetCurrentDirectoryA(sizeof base, base);
    if (n == 0 || n >= sizeof base) {
        out[0] = 0;
        return -1;
    }
    return BuildUpperFullPathFrom(base, path, out, ArchivePathSize);
}

namespace {

struct SearchContext {
    int Slot;
};

// Callback for SearchArchiveCandidates: 0 with the acquired slot stored in the context, or -1 when
// the candidate cannot be acquired.
int TryArchive(const char *candidate, void *context)
{
    int slot = AcquireArchive(candidate, -1, 0, 0);
    if (slot < 0) return -1;
    ((SearchContext *)context)->Slot = slot;
    return 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int FindArchiveForPath(const char *path, int *slot, char *archivePath, char *innerPath)
{
    char full[ArchivePathSize];
    if (BuildUpperFullPath(path, full) < 0) return -1;

    // A path that continues the last archive's prefix takes that archive.
    const int last = Archives.LastPrefixLength;
    int found, inner;
    // Take a remembered prefix "C:\DATA\GAME.MVA" of length 16. "C:\DATA\GAME.MVA\IMG\A.BMP"
    // matches it, and the inner path starts at index 17, just past the separator. The separator
    // test keeps "C:\DATA\GAME.MVAX" from matching.
    if (last != 0 && strncmp(full, Archives.LastArchivePath, last) == 0 && IsSeparator(full[last])) {
        // The remembered slot is passed as a hint, so a still-cached archive is found without a
        // scan.
        found = AcquireArchive(Archives.LastArchivePath, Archives.LastArchiveIndex, 0, 0);
        if (found < 0) return -1;
        inner = last + 1;
    } else {
        const char *extension = "MVA";
        char own[sizeof Archives.ArchiveExtension];
        if (Archives.ArchiveExtensionLength != 0) {
            // The length is capped so that the copy and its terminator fit in own.
            unsigned n = Archives.ArchiveExtensionLength < sizeof own ? Archives.ArchiveExtensionLength : sizeof own - 1;
            memcpy(own, Archives.ArchiveExtension, n);
            own[n] = 0;
            extension = own;
        }
        SearchContext context = {-1};
        int prefix;
        if (SearchArchiveCandidates(full, extension, TryArchive, &context, &prefix, &inner) < 0) return -1;
        found = context.Slot;
        // The found archive becomes the remembered prefix for the next lookup.
        strcpy(Archives.LastArchivePath, Archives.Cache[found]->Path);
        Archives.LastPrefixLength = prefix;
        Archives.LastArchiveIndex = found;
    }
    *slot = found;
    if (archivePath) strcpy(archivePath, Archives.Cache[found]->Path);
    if (innerPath) strcpy(innerPath, full + inner);
    return 0;
}

int AcquireArchive(const char *archivePath, int hint, int inMemory, int async)
{
    // The path must fit in the entry's Path buffer together with its terminator.
    if (strlen(archivePath) >= sizeof Archives.Cache[0]->Path) return -1;
    if (hint >= 0 && hint < ArchiveCacheSlots && Archives.Cache[hint] &&
        strcmp(Archives.Cache[hint]->Path, archivePath) == 0) {
        Archives.Cache[hint]->RefCount++;
        return hint;
    }
    int empty = -1;
    // The scan stops once ArchiveCount occupied slots have been seen. Meanwhile empty keeps the
    // last free slot met, and the later loop searches further only when none was met.
    for (int i = 0, seen = 0; i < ArchiveCacheSlots && seen < Archives.ArchiveCount; i++) {
        if (!Archives.Cache[i]) {
            empty = i;
            continue;
        }
        seen++;
        if (strcmp(Archives.Cache[i]->Path, archivePath) == 0) {
            Archives.Cache[i]->RefCount++;
            return i;
        }
    }
    // A full cache first evicts unreferenced archives, and fails when every archive is still
    // referenced.
    if (Archives.ArchiveCount == ArchiveCacheSlots) {
        ReleaseUnusedArchives();
        if (Archives.ArchiveCount == ArchiveCacheSlots) return -1;
    }
    int slot = empty;
    for (int i = 0; slot < 0 && i < ArchiveCacheSlots; i++)
        if (!Archives.Cache[i]) slot = i;

    ArchiveObject archive;
    ClearArchiveObject(&archive);
    // The extra byte keeps the key string terminated when all 16 bytes are used.
    char keyString[sizeof Archives.ArchiveKeyString + 1] = {};
    if (Archives.ArchiveKeyStringFlag == 1) memcpy(keyString, Archives.ArchiveKeyString, sizeof Archives.ArchiveKeyString);
    const char *key = Archives.ArchiveKeyStringFlag == 1 ? keyString : nullptr;
    int opened = inMemory == 1 ? OpenArchiveInMemory(&archive, archivePath, key, async)
                               : OpenArchive(&archive, archivePath, key);
    if (opened < 0) return -1;

    // The opened archive object is copied into the heap entry. If the allocation fails, the object
    // is disposed here because no entry owns it yet.
    ArchiveCacheEntry *entry = (ArchiveCacheEntry *)MV_ALLOC(sizeof(ArchiveCacheEntry));
    if (!entry) {
        DisposeArchiveObject(&archive);
        return -1;
    }
    entry->Archive = archive;
    entry->RefCount = 1;
    strcpy(entry->Path, archivePath);
    Archives.Cache[slot] = entry;
    Archives.ArchiveCount++;
    return slot;
}

int FindCachedArchive(const char *archivePath)
{
    // A lookup only: unlike AcquireArchive, it adds no reference.
    for (int i = 0, seen = 0; i < ArchiveCacheSlots && seen < Archives.ArchiveCount; i++) {
        if (!Archives.Cache[i]) continue;
        seen++;
        if (strcmp(Archives.Cache[i]->Path, archivePath) == 0) return i;
    }
    return -1;
}

int ReleaseArchive(int slot)
{
    // A reference that is not held is refused, so a count never drops below 0.
    if (slot < 0 || slot >= ArchiveCacheSlots || !Archives.Cache[slot] || Archives.Cache[slot]->RefCount <= 0)
        return -1;
    // Releasing does not close the archive. The entry stays cached until ReleaseUnusedArchives
    // finds it at 0.
    Archives.Cache[slot]->RefCount--;
    return 0;
}

void ReleaseUnusedArchives()
{
    // The count is taken before the loop because ArchiveCount shrinks as entries are freed, and
    // the loop must still visit every entry that existed at the start.
    const int count = Archives.ArchiveCount;
    for (int i = 0, seen = 0; i < ArchiveCacheSlots && seen < count; i++) {
        ArchiveCacheEntry *entry = Archives.Cache[i];
        if (!entry) continue;
        seen++;
        if (entry->RefCount > 0) continue;
        CloseArchive(&entry->Archive);
        DisposeArchiveObject(&entry->Archive);
        MV_FREE(entry);
        Archives.Cache[i] = nullptr;
        Archives.ArchiveCount--;
    }
}
