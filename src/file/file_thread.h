// The file-access thread of a threaded plain file: it carries out open, close,
// read, seek and exit commands for its owner and, when the file has a cache,
// reads ahead into it while no command is waiting.
//
// The owner and the thread share the FileThreadBlock without a lock: the owner
// writes command fields only after it has seen the done event signalled and
// before it sets the command event; the thread touches them only between the
// command event and the done event. So a signalled done event means that no
// command is in progress.
#pragma once
#include <windows.h>

enum FileThreadCommand {
    FileCommandOpen = 0,
    FileCommandClose = 1,
    FileCommandRead = 2,
    FileCommandSeek = 3,
    FileCommandExit = 4,
};

const DWORD FileCacheSize = 0x20000;  // 128 KB of read-ahead

struct FileThreadBlock {
    DWORD ThreadId;
    HANDLE Thread;
    HANDLE File;           // the thread's own handle, null while no file is open
    HANDLE CommandEvent;   // manual reset, created off
    HANDLE DoneEvent;      // manual reset, created on
    int Command;
    int ThreadEnded;
    int OpenFailed;
    char Name[260];
    unsigned char *ReadDestination;
    DWORD ReadPosition;
    DWORD ReadLength;      // after a read: the bytes its direct part delivered
    DWORD SeekPosition;
    unsigned char *Cache;  // FileCacheSize bytes, or null without a cache
    DWORD CachePosition;   // the file position of the cache's first byte
    DWORD CacheFill;
};

DWORD WINAPI FileThreadProc(void *block);

// The command handshake: WaitFileCommandDone (the previous command has
// finished), then the caller writes the command's arguments into the block,
// then StartFileCommand writes the code, resets the done event and sets the
// command event. WaitFileCommandDone again waits for the command itself.
void WaitFileCommandDone(FileThreadBlock *b);
void StartFileCommand(FileThreadBlock *b, int command);
// Waits until the thread has ended (its exit code is no longer STILL_ACTIVE).
void WaitFileThreadEnded(FileThreadBlock *b);

// Every ReadFile of the plain files goes through this pointer, so that tests
// can make a read fail.
extern BOOL (WINAPI *PlainReadFileCall)(HANDLE file, void *buffer, DWORD length, DWORD *done,
                                       OVERLAPPED *overlapped);
