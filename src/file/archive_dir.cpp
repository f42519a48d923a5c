// The walk of an archive's directory tree. Entries are told apart by their
// search key: the word count and the checksum first, then the key's words.
#include "file/archive_dir.h"
#include "core/routines.h"
#include <string.h>

int AcceptArchiveHeader(const uint8_t raw[24], const char *keyString, ArchiveHeader *header,
                        uint8_t key[ArchiveKeySize])
{
    // The key made from the caller's string is tried first, then the fallback key. key keeps
    // whichever one read the header.
    MakeArchiveKey(keyString, key);
    if (DescrambleArchiveHeader(raw, key, header) < 0) {
        MakeFallbackArchiveKey(key);
        if (DescrambleArchiveHeader(raw, key, header) < 0) return -1;
    }
    // A version above ArchiveMaxVersion is refused even when the magic read correctly.
    return header->Version > ArchiveMaxVersion ? -1 : 0;
}

int AcceptArchiveBlock(ArchiveObject *archive, uint64_t fileSize)
{
    // The tables are pointed into the block only after it passes the check, so the walk can follow
    // its offsets.
    if (CheckArchiveDirectory(&archive->Header, archive->Block, fileSize) < 0) return -1;
    SetArchiveTables(archive);
    return 0;
}

void SetArchiveTables(ArchiveObject *archive)
{
    // Name offsets count from the block's start, entry offsets from FileTable and directory
    // offsets from DirTable.
    archive->NameTable = archive->Block;
    archive->FileTable = archive->Block + archive->Header.FileTableOffset;
    archive->DirTable = archive->Block + archive->Header.DirTableOffset;
    archive->CurrentDir = (const ArchiveDirRecord *)archive->DirTable;
}

namespace {

const ArchiveDirRecord *Root(const ArchiveObject *archive) { return (const ArchiveDirRecord *)archive->DirTable; }

// The first entry of the current directory with this key whose directory bit
// is as asked, or null.
const ArchiveFileEntry *FindEntry(const ArchiveObject *archive, const ArchiveSearchKey *key, bool directory)
{
    const ArchiveDirRecord *dir = archive->CurrentDir;
    for (uint32_t i = 0; i < dir->EntryCount; i++) {
        const ArchiveFileEntry *e = ArchiveDirEntry(archive, dir, i);
        // The directory test lets a file and a directory of the same name sit side by side, and
        // each lookup asks for one kind.
        if (((e->Attributes & ArchiveDirAttribute) != 0) == directory &&
            ArchiveNameMatches(ArchiveEntryName(archive, e), key))
            return e;
    }
    return nullptr;
}

bool HasBackslash(const char *path) { return FindCharDbcs(path, '\\') != nullptr; }

}  // namespace

int FindArchiveDirEntry(ArchiveObject *archive, const ArchiveSearchKey *key)
{
    const ArchiveFileEntry *e = FindEntry(archive, key, true);
    if (!e) return -1;
    // A directory entry's DataOffset locates its record inside the directory table.
    archive->CurrentDir = (const ArchiveDirRecord *)(archive->DirTable + e->DataOffset);
    return 0;
}

int ChangeArchiveDir(ArchiveObject *archive, const char *path, int restore, ArchiveSearchKey *keyOut)
{
    if (strcmp(path, ".") == 0) return 0;
    if (strcmp(path, "\\") == 0) {
        archive->CurrentDir = Root(archive);
        return 0;
    }
    if (strcmp(path, "..") == 0) {
        if (archive->CurrentDir->ParentOffset == ArchiveNoParent) return -1;
        archive->CurrentDir = (const ArchiveDirRecord *)(archive->DirTable + archive->CurrentDir->ParentOffset);
        return 0;
    }

    // Saved so that restore can undo a partial walk. For "A\B\C" with C missing, the current
    // directory is left at B unless restore is 1.
    const ArchiveDirRecord *saved = archive->CurrentDir;
    ArchiveSearchKey local;
    ArchiveSearchKey *key = keyOut ? keyOut : &local;
    int length;
    int result = 0;
    if (!HasBackslash(path)) {
        // A path with no backslash is one component, looked up in the current directory.
        result = MakeArchiveSearchKey(key, path, &length) < 0 ? -1 : FindArchiveDirEntry(archive, key);
    } else {
        for (const char *p = path;;) {
            if (MakeArchiveSearchKey(key, p, &length) < 0) {
                result = -1;
                break;
            }
            // A zero-length component before a backslash, from a leading or doubled backslash,
            // goes back to the root.
            if (length == 0 && p[0] == '\\') {
                archive->CurrentDir = Root(archive);
            } else if (length == 0) {
                break;
            } else if (FindArchiveDirEntry(archive, key) < 0) {
                result = -1;
                break;
            }
            // After this step p points at the component's ending backslash or at the terminator.
            p += length;
            // For "A\", p lands on the backslash with p[1] zero, so the walk ends instead of
            // handling an empty component.
            if (*p == 0 || p[1] == 0) break;  // the end, or a backslash that ends the path
            p++;
        }
    }
    if (result < 0 && restore == 1) archive->CurrentDir = saved;
    return result;
}

const ArchiveFileEntry *FindArchiveFileEntry(ArchiveObject *archive, const char *path)
{
    // The walk moves CurrentDir through the directories on the way, and it is put back whatever
    // the outcome.
    const ArchiveDirRecord *saved = archive->CurrentDir;
    const ArchiveFileEntry *found = nullptr;
    ArchiveSearchKey key;
    int length;
    for (const char *p = path;;) {
        if (MakeArchiveSearchKey(&key, p, &length) < 0) break;
        // For "IMG\A.BMP", "IMG" ends at a backslash and is entered as a directory. Then "A.BMP"
        // ends at the terminator and is looked up as a file.
        if (p[length] == '\\') {
            // A directory on the way.
            if (length == 0) archive->CurrentDir = Root(archive);
            else if (FindArchiveDirEntry(archive, &key) < 0) break;
            p += length + 1;
            continue;
        }
        // Only the last component is looked up as a file, so a path naming a directory gives null.
        found = FindEntry(archive, &key, false);
        break;
    }
    archive->CurrentDir = saved;
    return found;
}
