// The byte rings of a connection: received bytes waiting to be read, and bytes
// queued for sending. The stored bytes run from the read position forward and
// wrap from the end of the storage to its start. A read or write position equal
// to the capacity stands for 0; every operation that reads, writes or grows the
// ring first makes it 0.
#pragma once

struct RingBuffer {
    unsigned char *Storage;  // tracked memory owned by the ring; null until the first growth
    int ReadPos;
    int WritePos;
    int Stored;
    int Capacity;
};

int InitRingBuffer(RingBuffer *ring);
int FreeRingBuffer(RingBuffer *ring);
// Makes room for n more bytes, growing to stored + n + 1000 or to twice the
// capacity, whichever is more; -1 when the growth fails, the content then kept
// as it was.
int ReserveRingBuffer(RingBuffer *ring, int n);
int WriteRingBuffer(RingBuffer *ring, const void *data, int n);
// -1 and nothing changes when fewer than n bytes are stored; a peek leaves the
// positions and the count as they were.
int ReadRingBuffer(RingBuffer *ring, void *destination, int n, int peek);
int GetRingBufferDataLength(const RingBuffer *ring);
int GetRingBufferFreeSize(const RingBuffer *ring);
RingBuffer *WrapRingBufferPositions(RingBuffer *ring);
