/*
 * Stream helpers for the loaders, built on the stream's Seek and Tell.
 */
#include "image/loader_stream.h"

int SeekStream(DataStream *stream, int offset, int origin)
{
    return stream->Functions.Seek(stream->Handle, offset, origin) < 0 ? -1 : 0;
}

int StreamBytesFromHere(DataStream *stream)
{
    int start = stream->Functions.Tell(stream->Handle);
    if (start < 0 || SeekStream(stream, 0, 2) < 0) return -1;
    int end = stream->Functions.Tell(stream->Handle);
    // The seek back runs first, so when end is below start the result is -1 with the position
    // restored.
    if (SeekStream(stream, start, 0) < 0 || end < start) return -1;
    return end - start;
}
