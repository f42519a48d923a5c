// The archive-aware file operations.
#include "file/virtual_file.h"
#include "core/address_handle.h"
#include "core/log.h"
#include "core/memory.h"
#include "file/archive_cache.h"
#include "file/plain_file.h"
#include <limits.h>
#include <stdint.h>

const FileAccessTable VirtualFileAccessSet = {
    OpenVirtualFile,
    CloseVirtualFile,
    TellVirtualFile,
    SeekVirtualFile,
    ReadVirtualFile,
    IsVirtualFileEof,
    IsVirtualFileIdle,
    SetVirtualCurrentDir,
    GetVirtualCurrentDir,
    FindFirstVirtualFile,
    FindNextVirtualFile,
    FindCloseVirtualFile,
};

namespace {

VirtualFileRecord *RecordOf(int file)
{
    // The tag bits 0xF0000000 are masked off to get the slot: handle 0xF0000005 gives slot 5. A
    // slot past the table, or an empty one, gives null, so every operation below answers -1 for
    // it.
    unsigned slot = (unsigned)file & 0x0FFFFFFFu;
    return slot < (unsigned)ArchiveOpenFileSlots ? Archives.OpenFiles[slot] : nullptr;
}

// One search, either inside an archive (ArchiveSlot and ArchiveFind) or on disk (Find, -1 when
// none started).
struct VirtualFindRecord {
    int InArchive;
    int ArchiveSlot;
    int Find;                        // the plain set's search handle, outside archives
    ArchiveFindRecord *ArchiveFind;  // the search inside an archive
};

// The record's address is the find handle (through the address table in the
// 64-bit build).
VirtualFindRecord *FindRecordOf(int find) { return (VirtualFindRecord *)AddressOfHandle(find); }

// Ends the search the record holds (if one started) and frees the record.
void CloseFind(VirtualFindRecord *r)
{
    // The archive is released even when no search inside it started, matching the hold that
    // FindArchiveForPath left when it found the archive.
    if (r->InArchive) {
        if (r->ArchiveFind) FindCloseInArchive(r->ArchiveFind);
        ReleaseArchive(r->ArchiveSlot);
    } else if (r->Find != -1) {
        FindClosePlainFile(r->Find);
    }
    MV_FREE(r);
}

}  // namespace

int OpenVirtualFile(const char *path, int useCache, int reserved, int async)
{
    // Checking the count first means the slot scan below always finds an empty slot, as long as
    // the count matches the slots in use.
    if (Archives.OpenFileCount >= ArchiveOpenFileSlots) {
        WriteLogText("同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    int slot = 0;
    while (Archives.OpenFiles[slot]) slot++;
    VirtualFileRecord *r = (VirtualFileRecord *)MV_ALLOC_ZEROED(sizeof(VirtualFileRecord));
    if (!r) {
        WriteLogText("ファイルの情報を格納するメモリの確保に失敗しました\n");
        return 0;
    }
    // The slot is taken before the archive lookup. Every failure below clears it again and leaves
    // the count unchanged.
    Archives.OpenFiles[slot] = r;

    int archive;
    char inner[ArchivePathSize];
    // When an archive claims the path and the member cannot be opened, the archive is released and
    // the open fails. There is no fallback to a plain file of the same name.
    if (FindArchiveForPath(path, &archive, nullptr, inner) == 0) {
        // Under an archive the file is looked for there only.
        if (OpenArchiveMember(&r->Member, &Archives.Cache[archive]->Archive, inner, async) == 0) {
            r->InArchive = 1;
            r->ArchiveSlot = archive;
            Archives.OpenFileCount++;
            // The tag keeps handles non-zero even for slot 0: slot 0 gives 0xF0000000 and slot 5
            // gives 0xF0000005.
            return (int)(slot | VirtualHandleTag);
        }
        ReleaseArchive(archive);
    } else if ((r->PlainFile = OpenPlainFile(path, useCache, 1, async)) != 0) {
        Archives.OpenFileCount++;
        return (int)(slot | VirtualHandleTag);
    }
    MV_FREE(r);
    Archives.OpenFiles[slot] = nullptr;
    return 0;
}

int CloseVirtualFile(int file)
{
    VirtualFileRecord *r = RecordOf(file);
    if (!r) return -1;
    if (r->InArchive) {
        ReleaseArchive(r->ArchiveSlot);
        CloseArchiveMember(&r->Member);
    } else {
        ClosePlainFile(r->PlainFile);
    }
    MV_FREE(r);
    // The slot is recomputed from the handle by the same mask that RecordOf uses.
    Archives.OpenFiles[(unsigned)file & 0x0FFFFFFFu] = nullptr;
    Archives.OpenFileCount--;
    return 0;
}

int TellVirtualFile(int file)
{
    VirtualFileRecord *r = RecordOf(file);
    if (!r) return -1;
    return r->InArchive ? TellArchiveMember(&r->Member) : TellPlainFile(r->PlainFile);
}

int SeekVirtualFile(int file, int offset, int origin)
{
    VirtualFileRecord *r = RecordOf(file);
    if (!r) return -1;
    return r->InArchive ? SeekArchiveMember(&r->Member, offset, origin) : SeekPlainFile(r->PlainFile, offset, origin);
}

int ReadVirtualFile(void *buffer, unsigned size, unsigned count, int file)
{
    VirtualFileRecord *r = RecordOf(file);
    if (!r) return -1;
    if (!r->InArchive) return ReadPlainFile(buffer, size, count, r->PlainFile);
    // In 64 bits, so that size × count cannot wrap; no member holds more than INT_MAX.
    unsigned long long bytes = (unsigned long long)size * count;
    return ReadArchiveMember(&r->Member, buffer, bytes > INT_MAX ? (unsigned)INT_MAX : (unsigned)bytes);
}

int IsVirtualFileEof(int file)
{
    VirtualFileRecord *r = RecordOf(file);
    if (!r) return -1;
    return r->InArchive ? IsArchiveMemberEof(&r->Member) : IsPlainFileEof(r->PlainFile);
}

int IsVirtualFileIdle(int file)
{
    VirtualFileRecord *r = RecordOf(file);
    if (!r) return -1;
    // For a member, the idle check is what completes a pending asynchronous read.
    return r->InArchive ? CompleteArchiveMemberRead(&r->Member) : IsPlainFileIdle(r->PlainFile);
}

int SetVirtualCurrentDir(const char *path) { return SetCurrentDirectoryA(path) ? 0 : -1; }

int GetVirtualCurrentDir(char *buffer)
{
    // This set holds the directory to 256 bytes, while the plain set allows 260. A longer
    // directory leaves an empty name and -1.
    DWORD n = GetCurrentDirectoryA(256, buffer);
    if (n == 0 || n >= 256) {
        buffer[0] = 0;
        return -1;
    }
    return 0;
}

int FindFirstVirtualFile(const char *pattern, FileFindInfo *info)
{
    VirtualFindRecord *r = (VirtualFindRecord *)MV_ALLOC_ZEROED(sizeof(VirtualFindRecord));
    if (!r) return -1;
    int archive;
    char inner[ArchivePathSize];
    if (FindArchiveForPath(pattern, &archive, nullptr, inner) == 0) {
        r->InArchive = 1;
        r->ArchiveSlot = archive;
        r->ArchiveFind = FindFirstInArchive(&Archives.Cache[archive]->Archive, inner, info);
    } else {
        r->Find = FindFirstPlainFile(pattern, info);
    }
    // A handle is made only when a search started. Otherwise CloseFind frees the record and
    // releases any archive it held, and the caller gets -1.
    const int handle = (r->InArchive ? r->ArchiveFind != nullptr : r->Find != -1) ? MakeAddressHandle(r) : 0;
    if (!handle) {
        CloseFind(r);
        return -1;
    }
    return handle;
}

int FindNextVirtualFile(int find, FileFindInfo *info)
{
    VirtualFindRecord *r = FindRecordOf(find);
    return r->InArchive ? FindNextInArchive(r->ArchiveFind, info) : FindNextPlainFile(r->Find, info);
}

int FindCloseVirtualFile(int find)
{
    VirtualFindRecord *r = FindRecordOf(find);
    // The handle is given back before the record it points to is freed.
    ReleaseAddressHandle(find);
    CloseFind(r);
    return 0;
}
