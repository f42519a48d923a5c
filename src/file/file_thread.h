// The file-access thread of a threaded plain file: it opens the file for its
// owner (without sharing), reads ahead into the cache while the owner is busy
// elsewhere, carries out asynchronous reads, and closes the file at exit.
//
// Commands follow a handshake over two events: the owner writes command fields
// only after it has seen the done event signalled and before it sets the
// command event; the thread touches them only between the two. So a signalled
// done event means that no command is in progress.
//
// Synchronous reads and seeks need no thread: the owner carries them out
// itself, with the same steps as the thread would, once no command is in
// progress. A round trip through two events costs a few hundred microseconds
// under Wine, more than reading a megabyte. The block's lock keeps the
// thread's read-ahead from running at the same time as the owner's read or seek.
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
    DWORD CachePosition;   // the file position of the first cached byte
    DWORD CacheFill;       // cached bytes
    DWORD CacheStart;      // where in Cache the first cached byte lies
    DWORD FilePointer;     // where the thread's handle stands, so that a sequential read needs no seek
    CRITICAL_SECTION Lock; // held by whoever touches the file pointer or the cache
    int CommandOutstanding;  // the owner's own note: a command was started and not yet seen done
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

// A read or a seek as the thread would carry it out, on the owner's thread,
// with the arguments in the block. No command may be in progress.
void ReadWithoutThread(FileThreadBlock *b);
void SeekWithoutThread(FileThreadBlock *b);

// Every ReadFile of the plain files goes through this pointer, so that tests
// can make a read fail.
extern BOOL (WINAPI *PlainReadFileCall)(HANDLE file, void *buffer, DWORD length, DWORD *done,
                                       OVERLAPPED *overlapped);
