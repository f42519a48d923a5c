// Archive members read as files. A stored member is read on demand from the
// archive file and descrambled by its file offset; a compressed one is read
// whole at open and decoded into memory, so that its reads and seeks are copies.
#pragma once
#include "file/archive_dir.h"

struct ArchiveMemberStream {
    ArchiveObject *Archive;              // the cached object
    const ArchiveFileEntry *Entry;       // in the archive's directory block
    uint8_t *Decoded;                    // a compressed member, whole
    uint8_t *Compressed;                 // its LZ stream while an asynchronous read is pending
    int EndOfFile;
    int Position;                        // 0 to the member's size
    int Async;
    int Pending;                         // 0 none, 1 the LZ stream, 2 member bytes
    uint32_t FileOffset;                 // of the pending or last read
    uint8_t *PendingDest;
    int PendingLength;
    int Refused;                         // 1 when an asynchronously read LZ stream did not decode
};

int OpenArchiveMember(ArchiveMemberStream *member, ArchiveObject *archive, const char *path, int async);
int CloseArchiveMember(ArchiveMemberStream *member);
// Bytes read, never past the member's end; a failed read of the archive file
// gives fewer.
int ReadArchiveMember(ArchiveMemberStream *member, void *buffer, unsigned length);
// The target is clamped to the member; an unknown origin counts as 0.
int SeekArchiveMember(ArchiveMemberStream *member, int offset, int origin);
int TellArchiveMember(ArchiveMemberStream *member);
int IsArchiveMemberEof(ArchiveMemberStream *member);
// 1 when no read is pending (finishing one whose bytes have arrived), 0 while
// the archive file is still reading.
int CompleteArchiveMemberRead(ArchiveMemberStream *member);
