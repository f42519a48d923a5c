// Finds inside an archive's directories.
#include "core/memory.h"
#include "core/routines.h"
#include "file/archive_open.h"
#include "file/archive_path.h"
#include "file/plain_file.h"
#include "file/virtual_file.h"
#include <string.h>

namespace {

bool IsRoot(const ArchiveFindRecord *f) { return f->Dir == (const ArchiveDirRecord *)f->Archive->DirTable; }

// A name of the archive's own may be longer than the record: it is cut at a
// character boundary so that 259 bytes and the terminator fit.
void CopyName(char *out, const char *name)
{
    int n = 0;
    while (name[n]) {
        // A lead byte followed by a non-terminator takes two bytes, and a lead byte at the end
        // counts as one. A two-byte character that would pass 259 is dropped whole, so the cut
        // never splits it.
        int step = IsCharLeadByte(name + n, 1) && name[n + 1] ? 2 : 1;
        if (n + step > 259) break;
        n += step;
    }
    memcpy(out, name, n);
    out[n] = 0;
}

void FillDots(FileFindInfo *info, const char *name)
{
    memset(info, 0, sizeof *info);
    strcpy(info->Name, name);
    info->Directory = 1;
}

void FillEntry(FileFindInfo *info, const ArchiveObject *a, const ArchiveFileEntry *e)
{
    memset(info, 0, sizeof *info);
    // The listed name is the stored name, while matching uses the upper-cased key.
    CopyName(info->Name, ArchiveStoredName(ArchiveEntryName(a, e)));
    info->Directory = (e->Attributes & ArchiveDirAttribute) ? 1 : 0;
    info->SizeLow = e->Size;
    info->SizeHigh = 0;
    FILETIME created = {e->CreationTime.Low, e->CreationTime.High};
    FILETIME written = {e->LastWriteTime.Low, e->LastWriteTime.High};
    ConvertFileTime(&created, &info->CreationTime);
    ConvertFileTime(&written, &info->LastWriteTime);
}

}  // namespace

ArchiveFindRecord *FindFirstInArchive(ArchiveObject *archive, const char *pattern, FileFindInfo *info)
{
    // The directory block must be present before the walk, so an archive still loading is waited
    // for.
    WaitArchiveLoaded(archive);
    ArchiveFindRecord *f = (ArchiveFindRecord *)MV_ALLOC_ZEROED(sizeof(ArchiveFindRecord));
    if (!f) return nullptr;
    f->Archive = archive;
    char dir[ArchivePathSize];
    if (SplitDirAndName(pattern, f->Pattern, dir) < 0) {
        MV_FREE(f);
        return nullptr;
    }
    ConvertToUpperDbcs(f->Pattern);
    ConvertToUpperDbcs(dir);
    // The record keeps its own directory pointer. The archive's current directory is put back at
    // once, so later operations find it unchanged.
    f->Dir = archive->CurrentDir;
    if (dir[0]) {
        const ArchiveDirRecord *saved = archive->CurrentDir;
        // ChangeArchiveDir restores only on failure, so on success saved is put back by hand after
        // the reached directory is taken.
        int walked = ChangeArchiveDir(archive, dir, 1, nullptr);
        f->Dir = archive->CurrentDir;
        archive->CurrentDir = saved;
        if (walked < 0) {
            MV_FREE(f);
            return nullptr;
        }
    }
    f->Index = 0;
    // With no match the record is freed and null returned; a caller never holds an empty search.
    if (NextArchiveFindEntry(f, info) < 0) {
        MV_FREE(f);
        return nullptr;
    }
    // Index then points past the entry just returned, so FindNextInArchive resumes after it.
    f->Index++;
    return f;
}

int FindNextInArchive(ArchiveFindRecord *find, FileFindInfo *info)
{
    if (NextArchiveFindEntry(find, info) < 0) return -1;
    find->Index++;
    return 0;
}

int FindCloseInArchive(ArchiveFindRecord *find)
{
    MV_FREE(find);
    return 0;
}

int NextArchiveFindEntry(ArchiveFindRecord *find, FileFindInfo *info)
{
    const ArchiveObject *a = find->Archive;
    // Positions 0 and 1 are "." and "..", and the root has only ".". A subdirectory with 3 entries
    // gives a total of 5, and position i reads entry i - 2.
    const int dots = IsRoot(find) ? 1 : 2;
    const int total = dots + (int)find->Dir->EntryCount;
    for (int i = find->Index; i < total; i++) {
        if (i < dots) {
            const char *name = i == 0 ? "." : "..";
            if (MatchWildcard(name, find->Pattern) != 0) continue;
            find->Index = i;
            if (info) FillDots(info, name);
            return 0;
        }
        const ArchiveFileEntry *e = ArchiveDirEntry(a, find->Dir, (uint32_t)(i - dots));
        // Stored entries are matched by their key: the upper-cased name.
        const char *key = (const char *)(ArchiveEntryName(a, e) + 1);
        if (MatchWildcard(key, find->Pattern) != 0) continue;
        find->Index = i;
        if (info) FillEntry(info, a, e);
        return 0;
    }
    // Once the entries run out, Index stays at total, so every further call fails at once.
    find->Index = total;
    return -1;
}
