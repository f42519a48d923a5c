// Plain files, direct and threaded. The record keeps the position: an
// asynchronous read moves it at once, although the thread reads later.
#include "file/plain_file.h"
#include "core/address_handle.h"
#include "core/log.h"
#include "core/memory.h"
#include "file/file_thread.h"
#include <limits.h>
#include <stdint.h>
#include <string.h>

namespace {

struct PlainFileRecord {
    HANDLE File;      // a direct file's handle; null for a threaded file
    int Threaded;
    int UseCache;
    int Async;
    int EndOfFile;
    int Position;
    DWORD FileSize;   // taken once at open
    FileThreadBlock Thread;
};

// The record's address is the file handle (through the address table in the
// 64-bit build).
PlainFileRecord *RecordOf(int file) { return (PlainFileRecord *)AddressOfHandle(file); }
int HandleOf(PlainFileRecord *r);
int CloseRecord(PlainFileRecord *r);

HANDLE OpenForReading(const char *path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool SetFilePosition(HANDLE file, DWORD position)
{
    LONG high = 0;
    return SetFilePointer(file, (LONG)position, &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
           GetLastError() == NO_ERROR;
}

// The events and the lock; the thread has ended or never started.
void CloseThreadObjects(FileThreadBlock *b)
{
    if (b->CommandEvent) CloseHandle(b->CommandEvent);
    if (b->DoneEvent) CloseHandle(b->DoneEvent);
    DeleteCriticalSection(&b->Lock);
}

// Starts the file's thread and has it open the file. The record is freed on
// failure.
int StartFileThread(PlainFileRecord *r, const char *path)
{
    FileThreadBlock *b = &r->Thread;
    if (r->UseCache) {
        b->Cache = (unsigned char *)MV_ALLOC(FileCacheSize);
        if (!b->Cache) {
            MV_FREE(r);
            WriteLogText("ファイル読み込みキャッシュ用メモリの確保に失敗しました\n");
            return 0;
        }
    }
    InitializeCriticalSection(&b->Lock);
    b->CommandEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    b->DoneEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    if (b->CommandEvent && b->DoneEvent) b->Thread = CreateThread(nullptr, 0, FileThreadProc, b, 0, &b->ThreadId);
    if (!b->Thread) {
        if (b->Cache) MV_FREE(b->Cache);
        CloseThreadObjects(b);
        MV_FREE(r);
        WriteLogText("ファイルアクセス専用スレッドの作成に失敗しました\n");
        return 0;
    }

    WaitFileCommandDone(b);
    strcpy(b->Name, path);
    StartFileCommand(b, FileCommandOpen);
    WaitFileCommandDone(b);
    if (b->OpenFailed) {
        WaitFileThreadEnded(b);
        CloseHandle(b->Thread);
        if (b->Cache) MV_FREE(b->Cache);
        CloseThreadObjects(b);
        MV_FREE(r);
        WriteLogText("ファイルのオープンに失敗しました\n");
        return 0;
    }
    return HandleOf(r);
}

}  // namespace

int OpenPlainFile(const char *path, int useCache, int reserved, int async)
{
    // The thread's name holds 260 bytes with the terminator; so do Windows' paths.
    if (!path || strlen(path) >= sizeof(FileThreadBlock{}.Name)) return 0;
    PlainFileRecord *r = (PlainFileRecord *)MV_ALLOC_ZEROED(sizeof(PlainFileRecord));
    if (!r) return 0;
    r->UseCache = useCache;
    r->Async = async;
    r->Threaded = useCache != 0 || async != 0;

    // A threaded file is first opened here as a probe, so that a missing file
    // costs no thread.
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        MV_FREE(r);
        return 0;
    }
    r->FileSize = GetFileSize(h, nullptr);
    if (!r->Threaded) {
        r->File = h;
        return HandleOf(r);
    }
    CloseHandle(h);
    return StartFileThread(r, path);
}

int ClosePlainFile(int file)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return -1;
    ReleaseAddressHandle(file);
    return CloseRecord(r);
}

namespace {

int CloseRecord(PlainFileRecord *r)
{
    if (!r->Threaded) {
        BOOL closed = CloseHandle(r->File);
        MV_FREE(r);
        return closed ? 0 : -1;
    }
    FileThreadBlock *b = &r->Thread;
    WaitFileCommandDone(b);
    StartFileCommand(b, FileCommandExit);
    WaitFileCommandDone(b);
    WaitFileThreadEnded(b);
    if (b->Cache) MV_FREE(b->Cache);
    CloseHandle(b->Thread);
    CloseThreadObjects(b);
    MV_FREE(r);
    return 0;
}

// The handle of an open record; a record that cannot have one is closed.
int HandleOf(PlainFileRecord *r)
{
    const int handle = MakeAddressHandle(r);
    if (!handle) CloseRecord(r);
    return handle;
}

}  // namespace

int TellPlainFile(int file)
{
    PlainFileRecord *r = RecordOf(file);
    return r ? r->Position : -1;
}

int SeekPlainFile(int file, int offset, int origin)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return -1;
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = (long long)r->Position + offset; break;
    case 2: target = (long long)r->FileSize + offset; break;
    default: return -1;
    }
    // The target is not checked against the file size; only a position the
    // record cannot hold is refused.
    if (target < 0 || target > INT_MAX) return -1;

    if (r->Threaded) {
        FileThreadBlock *b = &r->Thread;
        WaitFileCommandDone(b);
        b->SeekPosition = (DWORD)target;
        SeekWithoutThread(b);
    } else if (!SetFilePosition(r->File, (DWORD)target)) {
        return -1;
    }
    r->Position = (int)target;
    r->EndOfFile = 0;
    return 0;
}

int ReadPlainFile(void *buffer, unsigned size, unsigned count, int file)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return -1;
    if (size == 0) return 0;
    if ((DWORD)r->Position >= r->FileSize) {
        r->EndOfFile = 1;
        return 0;
    }
    // Only whole elements that the file still holds; comparing with
    // remaining / size keeps size × count from wrapping.
    DWORD remaining = r->FileSize - (DWORD)r->Position;
    if (count > remaining / size) {
        count = remaining / size;
        if (count == 0) {
            r->EndOfFile = 1;
            return 0;
        }
    }
    if (count == 0) return 0;
    DWORD bytes = count * size;

    DWORD delivered;
    if (r->Threaded) {
        FileThreadBlock *b = &r->Thread;
        WaitFileCommandDone(b);
        b->ReadDestination = (unsigned char *)buffer;
        b->ReadPosition = (DWORD)r->Position;
        b->ReadLength = bytes;
        if (r->Async) {
            // Whether the bytes arrived is learnt through IsPlainFileIdle.
            StartFileCommand(b, FileCommandRead);
            r->Position += (int)bytes;
            return (int)count;
        }
        ReadWithoutThread(b);
        delivered = b->ReadPosition - (DWORD)r->Position + b->ReadLength;  // from the cache, then the file
    } else {
        delivered = 0;
        if (!PlainReadFileCall(r->File, buffer, bytes, &delivered, nullptr)) {
            // Whatever a failed read did to the file pointer, it goes back to
            // the record's position, which moves by nothing.
            delivered = 0;
            SetFilePosition(r->File, (DWORD)r->Position);
        }
    }
    // Record and file stay together: the position moves by what arrived.
    r->Position += (int)delivered;
    return (int)(delivered / size);
}

int ReadPlainFileWaited(void *buffer, unsigned size, unsigned count, int file)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return -1;
    const int async = r->Async;
    r->Async = 0;
    int n = ReadPlainFile(buffer, size, count, file);
    r->Async = async;
    return n;
}

unsigned GetPlainFileReadEnd(int file)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return 0;
    if (!r->Threaded) return (unsigned)r->Position;
    // The read position moved past the cached part; the length became what
    // the direct part delivered.
    return r->Thread.ReadPosition + r->Thread.ReadLength;
}

int IsPlainFileEof(int file)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return -1;
    return r->EndOfFile ? -1 : 0;
}

int IsPlainFileIdle(int file)
{
    PlainFileRecord *r = RecordOf(file);
    if (!r) return -1;
    if (!r->Threaded) return 1;
    return WaitForSingleObject(r->Thread.DoneEvent, 0) == WAIT_OBJECT_0 ? 1 : 0;
}
