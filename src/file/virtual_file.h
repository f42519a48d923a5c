// The archive-aware set of the file-operation table, the default one: a path
// whose leading part names an MVA archive is opened inside that archive (and
// only there); any other path is opened as a plain file. Handles are the slot
// of the open-file table with 0xF0000000 added: non-zero, negative as an int.
#pragma once
#include "file/archive_member.h"
#include "file/file_access.h"

const unsigned VirtualHandleTag = 0xF0000000u;

struct VirtualFileRecord {
    int InArchive;                 // 1 for a member, 0 for a plain file
    int PlainFile;                 // the plain file, else 0
    int ArchiveSlot;               // the archive's cache slot, for a member
    ArchiveMemberStream Member;
};

int OpenVirtualFile(const char *path, int useCache, int reserved, int async);
int CloseVirtualFile(int file);
int TellVirtualFile(int file);
int SeekVirtualFile(int file, int offset, int origin);
// Whole elements for a plain file, bytes for a member.
int ReadVirtualFile(void *buffer, unsigned size, unsigned count, int file);
int IsVirtualFileEof(int file);
int IsVirtualFileIdle(int file);
// Neither looks into archives. 0, or -1 when Windows refuses (or, for Get,
// when the directory does not fit 256 bytes: the buffer then holds "").
int SetVirtualCurrentDir(const char *path);
int GetVirtualCurrentDir(char *buffer);
int FindFirstVirtualFile(const char *pattern, FileFindInfo *info);
int FindNextVirtualFile(int find, FileFindInfo *info);
int FindCloseVirtualFile(int find);

extern const FileAccessTable VirtualFileAccessSet;

// Finds inside an archive: the name pattern (with '*' and '?') is matched in
// one directory, "." first and ".." (except in the root) second.
struct ArchiveFindRecord {
    ArchiveObject *Archive;
    char Pattern[260];             // upper-cased
    const ArchiveDirRecord *Dir;
    int Index;                     // the next candidate
};

// The find record, or null when nothing matches.
ArchiveFindRecord *FindFirstInArchive(ArchiveObject *archive, const char *pattern, FileFindInfo *info);
int FindNextInArchive(ArchiveFindRecord *find, FileFindInfo *info);
int FindCloseInArchive(ArchiveFindRecord *find);
int NextArchiveFindEntry(ArchiveFindRecord *find, FileFindInfo *info);
