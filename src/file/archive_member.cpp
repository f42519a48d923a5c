// Archive member streams.
#include "file/archive_member.h"
#include "core/memory.h"
#include "file/archive_open.h"
#include "file/lz_decode.h"
#include "file/plain_file.h"
#include <limits.h>
#include <string.h>

namespace {

uint32_t DataOffsetOf(const ArchiveMemberStream *m)
{
    return m->Archive->Header.DataStart + m->Entry->DataOffset;
}

int SizeOf(const ArchiveMemberStream *m) { return (int)m->Entry->Size; }

// For asynchronous members this polls each millisecond until the pending read completes. Every
// accessor calls it first, so Position, Decoded and the caller's buffer are settled.
void WaitPending(ArchiveMemberStream *m)
{
    while (m->Async == 1 && m->Pending != 0 && CompleteArchiveMemberRead(m) != 1) Sleep(1);
}

// Decodes the descrambled LZ stream into the member's buffer; a stream that
// does not give exactly the entry's size is refused.
int Decode(ArchiveMemberStream *m, const uint8_t *stream)
{
    // The stream is StoredSize bytes long, and the output must be exactly the entry's Size.
    return DecodeArchiveLz(stream, m->Entry->StoredSize, m->Decoded, m->Entry->Size) < 0 ? -1 : 0;
}

}  // namespace

int OpenArchiveMember(ArchiveMemberStream *member, ArchiveObject *archive, const char *path, int async)
{
    WaitArchiveLoaded(archive);
    const ArchiveFileEntry *entry = FindArchiveFileEntry(archive, path);
    if (!entry) return -1;
    // Positions are ints: a member of 2 GB or more is not provided for.
    if (entry->Size > INT_MAX) return -1;
    memset(member, 0, sizeof *member);
    member->Archive = archive;
    member->Entry = entry;
    member->Async = async;
    // A stored member needs no buffer: each read fetches from the image or the file by position.
    if (!IsArchiveEntryCompressed(archive->Header.Version, entry)) return 0;

    const uint32_t stored = entry->StoredSize;
    member->Decoded = (uint8_t *)MV_ALLOC((int)entry->Size);
    // The stored-size check follows the allocation, so that CloseArchiveMember frees Decoded.
    if (!member->Decoded || stored > INT_MAX) {
        CloseArchiveMember(member);
        return -1;
    }
    const uint32_t at = DataOffsetOf(member);
    // An archive held in memory decodes straight from its image, with no copy of the stream.
    if (archive->InMemory) {
        if (Decode(member, archive->Image + at) < 0) {
            CloseArchiveMember(member);
            return -1;
        }
        return 0;
    }

    uint8_t *lz = (uint8_t *)MV_ALLOC((int)stored);
    if (!lz || SeekPlainFile(archive->File, (int)at, 0) < 0) {
        MV_FREE(lz);
        CloseArchiveMember(member);
        return -1;
    }
    member->FileOffset = at;
    // Here the raw stream is read without descrambling. CompleteArchiveMemberRead later
    // descrambles and decodes it (Pending 1), and it stays in Compressed until then.
    if (async) {
        member->Compressed = lz;
        if (ReadPlainFile(lz, 1, stored, archive->File) != (int)stored) {
            CloseArchiveMember(member);
            return -1;
        }
        member->Pending = 1;
        return 0;
    }
    // ReadArchiveData reads and descrambles by the file offset at. A short read fails the open.
    int result = ReadArchiveData(lz, (int)stored, archive->File, archive->Key, (int)at) == (int)stored
                     ? Decode(member, lz)
                     : -1;
    MV_FREE(lz);
    if (result < 0) CloseArchiveMember(member);
    return result;
}

int CloseArchiveMember(ArchiveMemberStream *member)
{
    WaitPending(member);
    MV_FREE(member->Decoded);
    MV_FREE(member->Compressed);
    // Zeroing leaves Async and Pending at 0, so later calls on the closed stream do not wait.
    memset(member, 0, sizeof *member);
    return 0;
}

int ReadArchiveMember(ArchiveMemberStream *member, void *buffer, unsigned length)
{
    WaitPending(member);
    if (member->EndOfFile) return 0;
    const int size = SizeOf(member);
    // Refused is set when an asynchronously read stream failed to decode, and the member then
    // reads as ended.
    if (member->Position >= size || member->Refused) {
        member->EndOfFile = 1;
        return 0;
    }
    // For a size of 100, Position 90 and length 64, n is 10.
    int n = length > (unsigned)(size - member->Position) ? size - member->Position : (int)length;
    ArchiveObject *a = member->Archive;
    if (member->Decoded) {
        memcpy(buffer, member->Decoded + member->Position, n);
    } else if (a->InMemory) {
        memcpy(buffer, a->Image + DataOffsetOf(member) + member->Position, n);
    } else {
        const uint32_t at = DataOffsetOf(member) + (uint32_t)member->Position;
        // Several members of one archive are read in turn: seek only when
        // the file is elsewhere.
        if ((uint32_t)TellPlainFile(a->File) != at) SeekPlainFile(a->File, (int)at, 0);
        member->FileOffset = at;
        if (member->Async) {
            // The bytes land later. Pending 2 has CompleteArchiveMemberRead descramble them in the
            // caller's buffer by FileOffset, so the buffer must stay valid until the next call on
            // this member.
            if (ReadPlainFile(buffer, 1, (unsigned)n, a->File) <= 0) n = 0;
            if (n > 0) {
                member->PendingDest = (uint8_t *)buffer;
                member->PendingLength = n;
                member->Pending = 2;
            }
        } else {
            n = ReadArchiveData(buffer, n, a->File, a->Key, (int)at);
        }
    }
    member->EndOfFile = 0;
    // Position advances by the bytes requested even before an asynchronous read has landed.
    member->Position += n;
    return n;
}

int SeekArchiveMember(ArchiveMemberStream *member, int offset, int origin)
{
    WaitPending(member);
    const long long size = SizeOf(member);
    // Origin 1 counts from Position, 2 from the end and any other value from the start. long long
    // keeps Position + offset from overflowing an int.
    long long target = origin == 1 ? (long long)member->Position + offset : origin == 2 ? size + offset : offset;
    if (target < 0) target = 0;
    if (target > size) target = size;
    member->Position = (int)target;
    member->EndOfFile = 0;
    return 0;
}

int TellArchiveMember(ArchiveMemberStream *member)
{
    WaitPending(member);
    return member->Position;
}

int IsArchiveMemberEof(ArchiveMemberStream *member)
{
    WaitPending(member);
    // End of file is reported as -1, otherwise 0.
    return member->EndOfFile ? -1 : 0;
}

int CompleteArchiveMemberRead(ArchiveMemberStream *member)
{
    // A member with nothing pending counts as complete.
    if (member->Async != 1 || member->Pending == 0) return 1;
    ArchiveObject *a = member->Archive;
    if (IsPlainFileIdle(a->File) != 1) return 0;
    // The bytes read past the start offset are compared with the stored size below to catch a
    // short read.
    const uint32_t arrived = GetPlainFileReadEnd(a->File) - member->FileOffset;
    if (member->Pending == 1) {
        const uint32_t stored = member->Entry->StoredSize;
        ApplyArchiveKey(member->Compressed, stored, member->FileOffset, a->Key);
        // The key is applied by the same file offset the bytes were read from, before decoding.
        if (arrived != stored || Decode(member, member->Compressed) < 0) member->Refused = 1;
        MV_FREE(member->Compressed);
        member->Compressed = nullptr;
    } else {
        ApplyArchiveKey(member->PendingDest, (uint32_t)member->PendingLength, member->FileOffset, a->Key);
    }
    member->Pending = 0;
    return 1;
}
