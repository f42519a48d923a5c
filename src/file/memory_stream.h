// A read-only stream over a block of memory that the caller lends: the block is
// neither copied nor freed and must outlive the stream.
#pragma once

struct MemoryStream {
    const unsigned char *Data;
    int Size;
    int Position;   // 0 to Size
    int EndOfFile;  // set by the read after the one that reached the end
};

// The stream functions take the MemoryStream as the stream table's handle.
MemoryStream *OpenMemoryStream(const void *data, int size);
int CloseMemoryStream(void *stream);
int TellMemoryStream(void *stream);
int SeekMemoryStream(void *stream, int offset, int origin);
int ReadMemoryStream(void *buffer, unsigned size, unsigned count, void *stream);
// Copies into the lent block, which must then be writable. Nothing calls it.
int WriteMemoryStream(const void *buffer, unsigned size, unsigned count, void *stream);
int IsMemoryStreamEof(void *stream);
int IsMemoryStreamIdle(void *stream);
