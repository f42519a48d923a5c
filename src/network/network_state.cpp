/*
 * Keeps the module's single state, Net, and the bookkeeping for connection records: a fixed slot
 * table, a live handle list, and a hashed socket index that notifications use to find their
 * record. A record is put into a free slot and onto the list, its socket is then indexed, and it
 * is sealed with the counter its handle carries. It leaves through ShutNetWorkSocket and then
 * DestroyNetWorkRecord, which undo the list entry, the index entry and the slot. A socket shut off
 * the window's thread is queued and closed later by ClosePendingNetWorkSockets.
 */
#include "network/network_state.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"
#include <stdarg.h>

NetWorkState Net = [] {
    NetWorkState s = {};
    s.LengthPrefixMode = 1;
    s.AutoCloseMode = 1;
    return s;
}();

int NetWorkIndexDisabled = 0;

// Net is overwritten whole, so Head and Tail are relinked afterwards; without keepSettings both
// modes go back to 1 and the time-out to 0, which a connect reads as 2000 ms.
void ResetNetWorkState(bool keepSettings)
{
    int lengthPrefix = keepSettings ? Net.LengthPrefixMode : 1;
    int autoClose = keepSettings ? Net.AutoCloseMode : 1;
    int timeout = keepSettings ? Net.ConnectTimeout : 0;
    Net = NetWorkState{};
    InitHandleList(&Net.Head, &Net.Tail);
    Net.LengthPrefixMode = lengthPrefix;
    Net.AutoCloseMode = autoClose;
    Net.ConnectTimeout = timeout;
}

NetWorkHandle MakeNetWorkHandle(int slot, int counter) { return MakeResourceHandle(slot, counter, HandleKindNetWork); }

NetWorkRecord *GetNetWorkRecord(NetWorkHandle handle)
{
    int slot = InlineHandleSlot(handle, HandleKindNetWork, NetWorkTableSize);
    if (slot < 0) return nullptr;
    NetWorkRecord *r = Net.Table[slot];
    if (!r || !HandleCounterMatches(handle, r->CheckValue)) return nullptr;
    return r;
}

int FindFreeNetWorkSlot()
{
    // Only connection slots 0 to 4095 are searched, never the listening slot 4096; the lowest free
    // slot is reused first.
    for (int i = 0; i < NetWorkSlots; i++)
        if (!Net.Table[i]) return i;
    return -1;
}

NetWorkRecord *CreateNetWorkRecord(int slot)
{
    // Zeroed, with both rings empty, whatever the mode: every close frees both.
    NetWorkRecord *r = (NetWorkRecord *)MV_ALLOC_ZEROED(sizeof(NetWorkRecord));
    if (!r) return nullptr;
    r->Used = 1;
    r->LengthPrefixed = Net.LengthPrefixMode;
    r->AutoClose = Net.AutoCloseMode;
    r->Socket = NetInvalidSocket;
    r->MayRead = 1;
    InitRingBuffer(&r->Recv);
    InitRingBuffer(&r->SendRing);
    if (!Net.Head.Next) InitHandleList(&Net.Head, &Net.Tail);
    // The handle carries the current counter, which advances only in EstablishNetWorkRecord, so
    // after a failed attempt the next one gets the same value.
    AddHandleListEntry(&Net.Head, &r->Node, MakeNetWorkHandle(slot, Net.Counter), r);
    Net.Table[slot] = r;
    return r;
}

NetWorkHandle EstablishNetWorkRecord(NetWorkRecord *r)
{
    // CheckValue is taken from the handle's bits from 16 up, masked to the counter's range; the
    // counter then wraps modulo HandleCounterLimit.
    r->CheckValue = (r->Node.Handle >> 16) & (HandleCounterLimit - 1);
    Net.Counter = (Net.Counter + 1) % HandleCounterLimit;
    return r->Node.Handle;
}

static unsigned IndexBucket(NetSocket socket)
{
    // Socket values are handles, multiples of 4 on Windows.
    uint32_t v = (uint32_t)(socket >> 2) * 2654435761u;
    // Multiplicative hashing: the shift drops the two low bits that are always zero, and the top
    // 13 bits of the product pick one of 8192 buckets; socket 4 gives 2654435761 >> 19 = 5062.
    return v >> (32 - 13);
}
static_assert(NetWorkIndexBuckets == 1 << 13, "the bucket hash gives 13 bits");

void IndexNetWorkSocket(NetWorkRecord *r, NetSocket socket)
{
    r->Socket = socket;
    // A new record's socket goes in front of the bucket: the first match is the
    // newest record, as a walk of the live list finds it.
    unsigned b = IndexBucket(socket);
    r->IndexNext = Net.Index[b];
    Net.Index[b] = r;
    r->Indexed = 1;
}

static void UnindexNetWorkRecord(NetWorkRecord *r)
{
    if (!r->Indexed) return;
    // The walk keeps a pointer to the link itself, so the record is spliced out without a previous
    // node; a record that is not found leaves the bucket unchanged.
    NetWorkRecord **p = &Net.Index[IndexBucket(r->Socket)];
    while (*p && *p != r) p = &(*p)->IndexNext;
    if (*p) *p = r->IndexNext;
    r->Indexed = 0;
    r->IndexNext = nullptr;
}

NetWorkRecord *FindNetWorkRecordBySocket(NetSocket socket)
{
    if (NetWorkIndexDisabled) {
        if (!Net.Head.Next) return nullptr;
        for (HandleListNode *n = Net.Head.Next; n->Next; n = n->Next) {
            NetWorkRecord *r = (NetWorkRecord *)n->Record;
            if (r->Socket == socket) return r;
        }
        return nullptr;
    }
    for (NetWorkRecord *r = Net.Index[IndexBucket(socket)]; r; r = r->IndexNext)
        if (r->Socket == socket) return r;
    return nullptr;
}

void DestroyNetWorkRecord(NetWorkRecord *r)
{
    // The slot is read before the node is unlinked, and the slot is cleared only while it still
    // holds this record; the record is freed last, so no caller may use it afterwards.
    int slot = HandleSlot(r->Node.Handle);
    FreeRingBuffer(&r->Recv);
    FreeRingBuffer(&r->SendRing);
    r->Used = 0;
    r->Connected = 0;
    r->LossSeen = 1;
    UnindexNetWorkRecord(r);
    RemoveHandleListEntry(&r->Node);
    if (Net.Table[slot] == r) Net.Table[slot] = nullptr;
    MV_FREE(r);
}

void ClosePendingNetWorkSockets()
{
    for (int i = 0; i < Net.PendingCount; i++) NetworkCalls->CloseSocket(Net.PendingClose[i]);
    Net.PendingCount = 0;
}

void ShutNetWorkSocket(NetWorkRecord *r)
{
    if (r->Socket == NetInvalidSocket) return;
    NetworkCalls->AsyncSelect(r->Socket, Net.Window, NetSocketMessage, 0);
    // When the pending array is full, the close happens at once even off the window's thread, so
    // the array never overruns.
    if (NetworkCalls->OnWindowThread(Net.Window) || Net.PendingCount == NetWorkPendingLimit) {
        // Notifications queued before the cancel reach this record, still listed.
        NetworkCalls->PumpWindow(Net.Window);
        NetworkCalls->CloseSocket(r->Socket);
    } else {
        Net.PendingClose[Net.PendingCount++] = r->Socket;
    }
}

int LogNetWorkError(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    FormatStringV(text, sizeof text, format, args);
    va_end(args);
    return WriteLogFormat("ネットワークログ。%s[%d]", text, NetworkCalls->LastError());
}

int WriteNetWorkLog(const char *text) { return WriteLogText(text); }
int IncreaseNetWorkLogIndent() { return IncreaseLogIndent(); }
int DecreaseNetWorkLogIndent() { return DecreaseLogIndent(); }

int EnsureNetWorkStarted()
{
    if (Net.Started) return 1;
    if (NetworkCalls->WindowClosing()) return 0;
    // Start's own result is ignored: the answer is whatever Net.Started holds after it runs.
    NetworkCalls->Start();
    return Net.Started;
}

// Unsigned subtraction gets through the clock's wrap: a start of -16 (0xFFFFFFF0) and a reading of
// 16 give 32.
int NetWorkElapsed(int start) { return (int)((unsigned)NetworkCalls->Milliseconds() - (unsigned)start); }
