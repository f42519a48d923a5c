// Streams: decoders read their input through a DataStream, which hides whether
// the bytes come from a data file (through the installed file-operation table)
// or from a block of memory.
#pragma once
#include <stdint.h>

// Six slots in this order. The handle is the stream's own: a data-file handle
// for the file table, a MemoryStream for the memory table. Eof is non-zero at
// the end (-1 from files, 1 from memory): test for non-zero.
struct StreamFunctions {
    int (*Tell)(void *handle);
    int (*Seek)(void *handle, int offset, int origin);
    int (*Read)(void *buffer, unsigned size, unsigned count, void *handle);
    int (*Eof)(void *handle);
    int (*IdleCheck)(void *handle);
    int (*Close)(void *handle);
};

// A copy of one of the two tables and the stream's handle, built by whoever
// opens the file or memory stream and closed through its Close slot.
struct DataStream {
    StreamFunctions Functions;
    void *Handle;
};

// Start fills both tables in slot order; until then they are empty.
void FillStreamTables();
StreamFunctions *GetFileStreamTable();
StreamFunctions *GetMemoryStreamTable();

// A data-file handle as the handle of a file DataStream.
inline void *FileStreamHandle(int file) { return (void *)(intptr_t)file; }

// Reads exactly n bytes (element size 1, so plain files, memory streams and
// archive members all count bytes): 0 when all n arrived, else -1.
int ReadExact(DataStream *stream, void *buffer, unsigned n);
