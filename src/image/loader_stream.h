// What the loaders share about their input stream.
#pragma once
#include "file/stream.h"

// Bytes from the stream's position to its end (Tell; Seek to the end; Tell;
// Seek back), or -1 when the stream cannot say.
int StreamBytesFromHere(DataStream *stream);

// Moves the stream by offset from origin (0 start, 1 current, 2 end): 0 or -1.
int SeekStream(DataStream *stream, int offset, int origin);
