// Archive objects over files and in memory.
#include "file/archive_open.h"
#include "core/memory.h"
#include "file/plain_file.h"
#include <limits.h>
#include <string.h>

namespace {

// The bytes of one read of the plain file, complete when it returns.
int ReadRaw(void *dest, int length, int file)
{
    if (length <= 0) return 0;
    int got = ReadPlainFileWaited(dest, 1, (unsigned)length, file);
    return got > 0 ? got : 0;
}

// The file's size, by seeking to its end; the position goes back to 0.
int FileSizeOf(int file)
{
    if (SeekPlainFile(file, 0, 2) < 0) return -1;
    int size = TellPlainFile(file);
    SeekPlainFile(file, 0, 0);
    return size;
}

// Reads and accepts the header and the directory block of an open file.
int ReadDirectory(ArchiveObject *archive, int file, int fileSize, const char *keyString)
{
    uint8_t raw[sizeof(ArchiveHeader)];
    if (fileSize < (int)sizeof raw || ReadRaw(raw, sizeof raw, file) != (int)sizeof raw) return -1;
    if (AcceptArchiveHeader(raw, keyString, &archive->Header, archive->Key) < 0) return -1;

    // The block must lie in the file before anything is allocated for it.
    const ArchiveHeader &h = archive->Header;
    if ((uint64_t)h.DirOffset + h.DirSize > (uint64_t)fileSize) return -1;
    archive->Block = (uint8_t *)MV_ALLOC((int)h.DirSize);
    if (!archive->Block) return -1;
    if (SeekPlainFile(file, (int)h.DirOffset, 0) < 0 ||
        ReadArchiveData(archive->Block, (int)h.DirSize, file, archive->Key, (int)h.DirOffset) != (int)h.DirSize)
        return -1;
    return AcceptArchiveBlock(archive, (uint64_t)fileSize);
}

void FreeDirectory(ArchiveObject *archive)
{
    MV_FREE(archive->Block);
    archive->Block = nullptr;
}

}  // namespace

int ReadArchiveData(void *dest, int length, int file, const uint8_t key[ArchiveKeySize], int fileOffset)
{
    if (fileOffset == -1) fileOffset = TellPlainFile(file);
    int got = ReadRaw(dest, length, file);
    ApplyArchiveKey(dest, (uint32_t)got, (uint32_t)fileOffset, key);
    return got;
}

int ReadInvertedBytes(void *dest, int length, int file)
{
    int got = ReadRaw(dest, length, file);
    InvertBytes(dest, (uint32_t)got);
    return got;
}

int OpenArchive(ArchiveObject *archive, const char *path, const char *keyString)
{
    if (archive->File || archive->Image) return -1;
    // Threaded and asynchronous, without a read-ahead cache.
    int file = OpenPlainFile(path, 0, 1, 1);
    if (!file) return -1;
    if (ReadDirectory(archive, file, FileSizeOf(file), keyString) < 0) {
        ClosePlainFile(file);
        FreeDirectory(archive);
        return -1;
    }
    archive->File = file;
    archive->InMemory = 0;
    archive->LentImage = 0;
    return 0;
}

int OpenArchiveInMemory(ArchiveObject *archive, const char *path, const char *keyString, int async)
{
    if (archive->File || archive->Image) return -1;
    int file = OpenPlainFile(path, 0, 1, 1);
    if (!file) return -1;
    int size = FileSizeOf(file);
    // Zeroed, so that a short read leaves known bytes behind.
    uint8_t *image = size >= 0 ? (uint8_t *)MV_ALLOC_ZEROED(size) : nullptr;
    if (!image || ReadDirectory(archive, file, size, keyString) < 0 || SeekPlainFile(file, 0, 0) < 0) {
        ClosePlainFile(file);
        MV_FREE(image);
        FreeDirectory(archive);
        archive->Loading = 0;
        return -1;
    }
    archive->Image = image;
    archive->ImageSize = size;
    archive->InMemory = 1;
    archive->LentImage = 0;
    archive->LoadingFile = file;
    archive->Loading = 1;
    if (size == 0 || ReadPlainFile(image, 1, (unsigned)size, file) <= 0) {
        // Nothing to wait for.
        archive->Loading = 0;
        archive->LoadingFile = 0;
        ClosePlainFile(file);
        ApplyArchiveKey(image, (uint32_t)size, 0, archive->Key);
        return 0;
    }
    if (!async) WaitArchiveLoaded(archive);
    return 0;
}

int CheckArchiveLoaded(ArchiveObject *archive)
{
    if (archive->Loading != 1) return 1;
    if (IsPlainFileIdle(archive->LoadingFile) != 1) return 0;
    ClosePlainFile(archive->LoadingFile);
    archive->LoadingFile = 0;
    ApplyArchiveKey(archive->Image, (uint32_t)archive->ImageSize, 0, archive->Key);
    archive->Loading = 0;
    return 1;
}

void WaitArchiveLoaded(ArchiveObject *archive)
{
    while (archive->Loading == 1 && CheckArchiveLoaded(archive) != 1) Sleep(0);
}

int CloseArchive(ArchiveObject *archive)
{
    if (!archive->File && !archive->Image) return 0;
    WaitArchiveLoaded(archive);
    if (archive->File) {
        ClosePlainFile(archive->File);
    } else if (archive->LentImage) {
        // The lender gets its bytes back as they were.
        ApplyArchiveKey(archive->Image, (uint32_t)archive->ImageSize, 0, archive->Key);
    } else {
        MV_FREE(archive->Image);
    }
    MV_FREE(archive->Block);
    ClearArchiveObject(archive);
    return 0;
}

void ClearArchiveObject(ArchiveObject *archive) { memset(archive, 0, sizeof *archive); }

void DisposeArchiveObject(ArchiveObject *archive)
{
    CloseArchive(archive);
    ClearArchiveObject(archive);
}
