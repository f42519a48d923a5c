// The file-access thread, the owner's side of its command handshake, and the
// read and seek steps that both sides carry out.
#include "file/file_thread.h"
#include <string.h>

BOOL (WINAPI *PlainReadFileCall)(HANDLE, void *, DWORD, DWORD *, OVERLAPPED *) = ReadFile;

void WaitFileCommandDone(FileThreadBlock *b)
{
    // Only the owner starts commands: with none outstanding the done event is
    // signalled, and asking Windows again would only cost time.
    if (!b->CommandOutstanding) return;
    WaitForSingleObject(b->DoneEvent, INFINITE);
    b->CommandOutstanding = 0;
}

void StartFileCommand(FileThreadBlock *b, int command)
{
    b->Command = command;
    b->CommandOutstanding = 1;
    ResetEvent(b->DoneEvent);
    SetEvent(b->CommandEvent);
}

void WaitFileThreadEnded(FileThreadBlock *b)
{
    DWORD code;
    while (GetExitCodeThread(b->Thread, &code) && code == STILL_ACTIVE) Sleep(0);
}

const DWORD UnknownFilePointer = 0xFFFFFFFF;

// Moves the thread's handle to the position unless it stands there already.
// Positions above 2 GB are unsigned: the high word is given as 0.
static void SetFilePosition(FileThreadBlock *b, DWORD position)
{
    if (b->FilePointer == position) return;
    LONG high = 0;
    SetFilePointer(b->File, (LONG)position, &high, FILE_BEGIN);
    b->FilePointer = position;
}

// The bytes that the read delivered; a failed read delivered none, and leaves
// the file pointer wherever it left it.
static DWORD ReadIntoBuffer(FileThreadBlock *b, void *buffer, DWORD length)
{
    DWORD got = 0;
    if (PlainReadFileCall(b->File, buffer, length, &got, nullptr)) {
        b->FilePointer += got;
        return got;
    }
    b->FilePointer = UnknownFilePointer;
    return 0;
}

static void RestartCache(FileThreadBlock *b, DWORD position)
{
    b->CachePosition = position;
    b->CacheFill = 0;
    b->CacheStart = 0;
}

// Between commands: tops the cache up behind the bytes it holds, which move to
// its front first.
static void ReadAhead(FileThreadBlock *b)
{
    if (b->CacheStart != 0) {
        memmove(b->Cache, b->Cache + b->CacheStart, b->CacheFill);
        b->CacheStart = 0;
    }
    if (b->CacheFill >= FileCacheSize) return;
    SetFilePosition(b, b->CachePosition + b->CacheFill);
    b->CacheFill += ReadIntoBuffer(b, b->Cache + b->CacheFill, FileCacheSize - b->CacheFill);
}

// A read at the cache position takes the cached bytes first; the rest comes
// straight from the file, after which the cache restarts empty behind it. So a
// read anywhere else discards the cache.
static void ReadStep(FileThreadBlock *b)
{
    if (b->Cache && b->ReadPosition == b->CachePosition && b->CacheFill != 0) {
        DWORD n = b->ReadLength < b->CacheFill ? b->ReadLength : b->CacheFill;
        memcpy(b->ReadDestination, b->Cache + b->CacheStart, n);
        b->ReadDestination += n;
        b->ReadPosition += n;
        b->CachePosition += n;
        b->ReadLength -= n;
        b->CacheFill -= n;
        b->CacheStart = b->CacheFill != 0 ? b->CacheStart + n : 0;
    }
    if (b->ReadLength != 0) {
        SetFilePosition(b, b->ReadPosition);
        b->ReadLength = ReadIntoBuffer(b, b->ReadDestination, b->ReadLength);
        if (b->Cache) RestartCache(b, b->ReadPosition + b->ReadLength);
    }
}

static void SeekStep(FileThreadBlock *b)
{
    SetFilePosition(b, b->SeekPosition);
    if (b->Cache) RestartCache(b, b->SeekPosition);
}

void ReadWithoutThread(FileThreadBlock *b)
{
    EnterCriticalSection(&b->Lock);
    ReadStep(b);
    LeaveCriticalSection(&b->Lock);
}

void SeekWithoutThread(FileThreadBlock *b)
{
    EnterCriticalSection(&b->Lock);
    SeekStep(b);
    LeaveCriticalSection(&b->Lock);
}

DWORD WINAPI FileThreadProc(void *param)
{
    FileThreadBlock *b = (FileThreadBlock *)param;
    for (;;) {
        DWORD wait = WaitForSingleObject(b->CommandEvent, b->Cache ? 100 : INFINITE);
        if (wait == WAIT_TIMEOUT) {
            EnterCriticalSection(&b->Lock);
            if (b->File) ReadAhead(b);
            LeaveCriticalSection(&b->Lock);
            continue;
        }
        // The owner reset the done event before it set the command event.
        ResetEvent(b->CommandEvent);
        EnterCriticalSection(&b->Lock);
        int ended = 0;
        switch (b->Command) {
        case FileCommandOpen:
            b->File = CreateFileA(b->Name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
            b->FilePointer = 0;
            if (b->File == INVALID_HANDLE_VALUE) {
                b->File = nullptr;
                b->OpenFailed = 1;
                ended = 1;
            }
            break;
        case FileCommandClose:
            CloseHandle(b->File);
            b->File = nullptr;
            break;
        case FileCommandRead:
            ReadStep(b);
            break;
        case FileCommandSeek:
            SeekStep(b);
            break;
        case FileCommandExit:
            if (b->File) CloseHandle(b->File);
            b->File = nullptr;
            ended = 1;
            break;
        }
        LeaveCriticalSection(&b->Lock);
        SetEvent(b->DoneEvent);
        if (ended) {
            b->ThreadEnded = 1;
            return 1;
        }
    }
}
