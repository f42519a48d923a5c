// The file-operation table: every reader of data files (images, sounds, movies,
// graph restore, the log's directory switching) calls the data-file operations
// below, which forward to whichever set of twelve operations start installed:
// plain files only, the archive-aware set, or a caller's own table. So plain
// files and archive members look alike above this layer.
#pragma once
#include "core/clock.h"

// The result record of every find operation.
struct FileFindInfo {
    char Name[260];
    int Directory;          // 1 for a directory
    unsigned SizeLow;
    unsigned SizeHigh;
    DateTimeFields CreationTime;
    DateTimeFields LastWriteTime;
};

// Twelve slots in this fixed order. A file handle is an int, 0 for a failed
// open; find handles are -1 for none. Read follows fread: element size and
// count, whole elements read (bytes for archive members).
struct FileAccessTable {
    int (*Open)(const char *path, int useCache, int reserved, int async);
    int (*Close)(int file);
    int (*Tell)(int file);
    int (*Seek)(int file, int offset, int origin);
    int (*Read)(void *buffer, unsigned size, unsigned count, int file);
    int (*Eof)(int file);
    int (*IdleCheck)(int file);
    int (*SetDir)(const char *path);
    int (*GetDir)(char *buffer);   // the buffer holds 260 bytes
    int (*FindFirst)(const char *pattern, FileFindInfo *info);
    int (*FindNext)(int find, FileFindInfo *info);
    int (*FindClose)(int find);
};

// The one installed table, empty until start installs it. The movie player is
// handed it and calls its slots directly; the find slots have no forwarders.
extern FileAccessTable InstalledFileAccess;

// With a table: copies its twelve slots. With null: the plain set when the
// UsePlainFileAccess setting is 1, else the default set. Returns 0.
int InstallFileAccessTable(const FileAccessTable *table);

int OpenDataFile(const char *path, int useCache, int reserved, int async);
int CloseDataFile(int file);
int TellDataFile(int file);
int SeekDataFile(int file, int offset, int origin);
int ReadDataFile(void *buffer, unsigned size, unsigned count, int file);
int IsDataFileEof(int file);
int IsDataFileIdle(int file);
int SetDataFileDir(const char *path);
int GetDataFileDir(char *buffer);
