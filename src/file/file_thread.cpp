// The file-access thread and the owner's side of its command handshake.
#include "file/file_thread.h"
#include <string.h>

BOOL (WINAPI *PlainReadFileCall)(HANDLE, void *, DWORD, DWORD *, OVERLAPPED *) = ReadFile;

void WaitFileCommandDone(FileThreadBlock *b) { WaitForSingleObject(b->DoneEvent, INFINITE); }

void StartFileCommand(FileThreadBlock *b, int command)
{
    b->Command = command;
    ResetEvent(b->DoneEvent);
    SetEvent(b->CommandEvent);
}

void WaitFileThreadEnded(FileThreadBlock *b)
{
    DWORD code;
    while (GetExitCodeThread(b->Thread, &code) && code == STILL_ACTIVE) Sleep(0);
}

// Positions above 2 GB are unsigned: the high word is given as 0.
static void SetFilePosition(HANDLE file, DWORD position)
{
    LONG high = 0;
    SetFilePointer(file, (LONG)position, &high, FILE_BEGIN);
}

// The bytes that the read delivered; a failed read delivered none.
static DWORD ReadIntoBuffer(HANDLE file, void *buffer, DWORD length)
{
    DWORD got = 0;
    if (!PlainReadFileCall(file, buffer, length, &got, nullptr)) got = 0;
    return got;
}

// Between commands: tops the cache up behind the bytes it holds.
static void ReadAhead(FileThreadBlock *b)
{
    if (b->CacheFill >= FileCacheSize) return;
    SetFilePosition(b->File, b->CachePosition + b->CacheFill);
    b->CacheFill += ReadIntoBuffer(b->File, b->Cache + b->CacheFill, FileCacheSize - b->CacheFill);
}

// A read at the cache position takes the cached bytes first; the rest comes
// straight from the file, after which the cache restarts empty behind it. So a
// read anywhere else discards the cache.
static void ReadCommand(FileThreadBlock *b)
{
    if (b->Cache && b->ReadPosition == b->CachePosition && b->CacheFill != 0) {
        DWORD n = b->ReadLength < b->CacheFill ? b->ReadLength : b->CacheFill;
        memcpy(b->ReadDestination, b->Cache, n);
        b->ReadDestination += n;
        b->ReadPosition += n;
        b->CachePosition += n;
        b->ReadLength -= n;
        b->CacheFill -= n;
        memmove(b->Cache, b->Cache + n, b->CacheFill);
    }
    if (b->ReadLength != 0) {
        SetFilePosition(b->File, b->ReadPosition);
        b->ReadLength = ReadIntoBuffer(b->File, b->ReadDestination, b->ReadLength);
        if (b->Cache) {
            b->CachePosition = b->ReadPosition + b->ReadLength;
            b->CacheFill = 0;
        }
    }
}

DWORD WINAPI FileThreadProc(void *param)
{
    FileThreadBlock *b = (FileThreadBlock *)param;
    for (;;) {
        DWORD wait = WaitForSingleObject(b->CommandEvent, b->Cache ? 100 : INFINITE);
        if (wait == WAIT_TIMEOUT) {
            if (b->File) ReadAhead(b);
            continue;
        }
        // The owner reset the done event before it set the command event.
        ResetEvent(b->CommandEvent);
        switch (b->Command) {
        case FileCommandOpen:
            b->File = CreateFileA(b->Name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
            if (b->File == INVALID_HANDLE_VALUE) {
                b->File = nullptr;
                b->OpenFailed = 1;
                SetEvent(b->DoneEvent);
                b->ThreadEnded = 1;
                return 1;
            }
            break;
        case FileCommandClose:
            CloseHandle(b->File);
            b->File = nullptr;
            break;
        case FileCommandRead:
            ReadCommand(b);
            break;
        case FileCommandSeek:
            SetFilePosition(b->File, b->SeekPosition);
            if (b->Cache) {
                b->CachePosition = b->SeekPosition;
                b->CacheFill = 0;
            }
            break;
        case FileCommandExit:
            if (b->File) CloseHandle(b->File);
            b->File = nullptr;
            SetEvent(b->DoneEvent);
            b->ThreadEnded = 1;
            return 1;
        }
        SetEvent(b->DoneEvent);
    }
}
