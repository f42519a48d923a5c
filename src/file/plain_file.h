// The plain-file set of the file-operation table: read-only files on disk,
// direct (the Windows file calls on the owner's thread) or threaded (a
// file-access thread of the file's own, with an optional 128 KB read-ahead
// cache). The file handle is the PlainFileRecord's address.
#pragma once
#include <windows.h>
#include "file/file_access.h"

// Threaded when the cache flag or the asynchronous flag is set. The third
// argument is not read. Returns 0 when the file cannot be opened.
int OpenPlainFile(const char *path, int useCache, int reserved, int async);
int ClosePlainFile(int file);
int TellPlainFile(int file);
int SeekPlainFile(int file, int offset, int origin);
// Whole elements read, never more than the file holds from the position; a
// read at or past the end sets the end flag and gives 0.
int ReadPlainFile(void *buffer, unsigned size, unsigned count, int file);
int IsPlainFileEof(int file);
int IsPlainFileIdle(int file);
// The archive reader's two needs: a read that is complete when it returns, also
// on a file opened for asynchronous reads (as ReadPlainFile reads a synchronous
// one); and, once an asynchronous read has finished, where the bytes that it
// delivered end in the file.
int ReadPlainFileWaited(void *buffer, unsigned size, unsigned count, int file);
unsigned GetPlainFileReadEnd(int file);

int SetPlainCurrentDir(const char *path);
int GetPlainCurrentDir(char *buffer);

int FindFirstPlainFile(const char *pattern, FileFindInfo *info);
int FindNextPlainFile(int find, FileFindInfo *info);
int FindClosePlainFile(int find);
void ConvertFindData(const WIN32_FIND_DATAA *data, FileFindInfo *info);
void ConvertFileTime(const FILETIME *time, DateTimeFields *fields);

// A new, empty file in the system's temporary directory, named "tmp…" by
// Windows and opened for writing without sharing; its full name goes into
// name (260 bytes) when given. Null when it cannot be made.
HANDLE CreateTempFile(char *name);
