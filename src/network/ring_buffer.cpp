#include "network/ring_buffer.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"
#include <limits.h>
#include <stdint.h>

int InitRingBuffer(RingBuffer *ring)
{
    *ring = RingBuffer{};
    return 0;
}

int FreeRingBuffer(RingBuffer *ring)
{
    if (ring->Storage) MV_FREE(ring->Storage);
    *ring = RingBuffer{};
    return 0;
}

RingBuffer *WrapRingBufferPositions(RingBuffer *ring)
{
    if (ring->ReadPos == ring->Capacity) ring->ReadPos = 0;
    if (ring->WritePos == ring->Capacity) ring->WritePos = 0;
    return ring;
}

// Copies n stored bytes from the read position into a flat destination,
// wrapping at the end of the storage.
static void CopyOut(const RingBuffer *ring, unsigned char *destination, int n)
{
    int first = ring->Capacity - ring->ReadPos;
    if (first > n) first = n;
    CopyBytes(destination, ring->Storage + ring->ReadPos, first);
    if (n > first) CopyBytes(destination + first, ring->Storage, n - first);
}

int ReserveRingBuffer(RingBuffer *ring, int n)
{
    WrapRingBufferPositions(ring);
    int64_t need = (int64_t)ring->Stored + n;
    if (need <= ring->Capacity) return 0;
    // At least stored + n + 1000, and at least twice the old capacity: a burst
    // of small messages then copies the ring a few times, not once per message.
    // The new storage is made and filled before the old one goes, so that a
    // failed growth loses nothing: a half-sent message keeps its bytes.
    int64_t capacity = need + 1000;
    if (capacity < 2 * (int64_t)ring->Capacity && 2 * (int64_t)ring->Capacity <= INT_MAX)
        capacity = 2 * (int64_t)ring->Capacity;
    unsigned char *storage = capacity <= INT_MAX ? (unsigned char *)MV_ALLOC((int)capacity) : nullptr;
    if (!storage) {
        WriteLogFormat("リングバッファの再確保に失敗しました(確保しようとしたサイズ %lld byte)", (long long)capacity);
        return -1;
    }
    if (ring->Stored > 0) CopyOut(ring, storage, ring->Stored);
    if (ring->Storage) MV_FREE(ring->Storage);
    ring->Storage = storage;
    ring->Capacity = (int)capacity;
    ring->ReadPos = 0;
    ring->WritePos = ring->Stored;
    return 0;
}

int WriteRingBuffer(RingBuffer *ring, const void *data, int n)
{
    if (n < 0 || ReserveRingBuffer(ring, n) < 0) {
        WriteLogFormat("リングバッファへのデータの追加に失敗しました(追加する長さ %d byte)", n);
        return -1;
    }
    if (n == 0) return 0;
    const unsigned char *bytes = (const unsigned char *)data;
    int first = ring->Capacity - ring->WritePos;
    if (first >= n) {
        CopyBytes(ring->Storage + ring->WritePos, bytes, n);
        ring->WritePos += n;  // may end at the capacity, which stands for 0
    } else {
        CopyBytes(ring->Storage + ring->WritePos, bytes, first);
        CopyBytes(ring->Storage, bytes + first, n - first);
        ring->WritePos = n - first;
    }
    ring->Stored += n;
    return 0;
}

int ReadRingBuffer(RingBuffer *ring, void *destination, int n, int peek)
{
    if (n < 0 || n > ring->Stored) return -1;
    WrapRingBufferPositions(ring);
    if (n == 0) return 0;
    CopyOut(ring, (unsigned char *)destination, n);
    if (!peek) {
        ring->ReadPos += n;
        if (ring->ReadPos >= ring->Capacity) ring->ReadPos -= ring->Capacity;
        ring->Stored -= n;
    }
    return 0;
}

int GetRingBufferDataLength(const RingBuffer *ring) { return ring->Stored; }
int GetRingBufferFreeSize(const RingBuffer *ring) { return ring->Capacity - ring->Stored; }
