// The two stream tables and the read-exactly helper.
#include "file/stream.h"
#include "file/file_access.h"
#include "file/memory_stream.h"

static StreamFunctions FileStreamTable;
static StreamFunctions MemoryStreamTable;

// The file table's slots take the stream handle and pass it on as the data-file
// handle it holds.
static int FileHandleOf(void *handle) { return (int)(intptr_t)handle; }
static int TellFileStream(void *h) { return TellDataFile(FileHandleOf(h)); }
static int SeekFileStream(void *h, int offset, int origin) { return SeekDataFile(FileHandleOf(h), offset, origin); }
static int ReadFileStream(void *buffer, unsigned size, unsigned count, void *h)
{
    return ReadDataFile(buffer, size, count, FileHandleOf(h));
}
static int IsFileStreamEof(void *h) { return IsDataFileEof(FileHandleOf(h)); }
static int IsFileStreamIdle(void *h) { return IsDataFileIdle(FileHandleOf(h)); }
static int CloseFileStream(void *h) { return CloseDataFile(FileHandleOf(h)); }

void FillStreamTables()
{
    FileStreamTable.Tell = TellFileStream;
    FileStreamTable.Seek = SeekFileStream;
    FileStreamTable.Read = ReadFileStream;
    FileStreamTable.Eof = IsFileStreamEof;
    FileStreamTable.IdleCheck = IsFileStreamIdle;
    FileStreamTable.Close = CloseFileStream;

    MemoryStreamTable.Tell = TellMemoryStream;
    MemoryStreamTable.Seek = SeekMemoryStream;
    MemoryStreamTable.Read = ReadMemoryStream;
    MemoryStreamTable.Eof = IsMemoryStreamEof;
    MemoryStreamTable.IdleCheck = IsMemoryStreamIdle;
    MemoryStreamTable.Close = CloseMemoryStream;
}

StreamFunctions *GetFileStreamTable() { return &FileStreamTable; }
StreamFunctions *GetMemoryStreamTable() { return &MemoryStreamTable; }

int ReadExact(DataStream *stream, void *buffer, unsigned n)
{
    if (n == 0) return 0;  // nothing to read: no call, so no end flag either
    int got = stream->Functions.Read(buffer, 1, n, stream->Handle);
    return got >= 0 && (unsigned)got == n ? 0 : -1;
}
