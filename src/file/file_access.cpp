// The installed file-operation table and its forwarders. No lock: the table is
// written at start only and read-only afterwards.
#include "file/file_access.h"

FileAccessTable InstalledFileAccess;

int OpenDataFile(const char *path, int useCache, int reserved, int async)
{
    return InstalledFileAccess.Open(path, useCache, reserved, async);
}

int CloseDataFile(int file) { return InstalledFileAccess.Close(file); }
int TellDataFile(int file) { return InstalledFileAccess.Tell(file); }
int SeekDataFile(int file, int offset, int origin) { return InstalledFileAccess.Seek(file, offset, origin); }

int ReadDataFile(void *buffer, unsigned size, unsigned count, int file)
{
    return InstalledFileAccess.Read(buffer, size, count, file);
}

int IsDataFileEof(int file) { return InstalledFileAccess.Eof(file); }
int IsDataFileIdle(int file) { return InstalledFileAccess.IdleCheck(file); }
int SetDataFileDir(const char *path) { return InstalledFileAccess.SetDir(path); }
int GetDataFileDir(char *buffer) { return InstalledFileAccess.GetDir(buffer); }
