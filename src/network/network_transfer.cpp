// Asking a connection's state and moving data: receive, peek, send, and the
// two settings that new connections copy.
#include "network/network.h"
#include "core/log.h"

namespace {

// The checks of the operations that log: not started or an invalid handle fail
// quietly; a record not used, or in error, fails with the operation's line.
NetWorkRecord *CheckRecord(NetWorkHandle handle, const char *name)
{
    NetWorkRecord *r = GetNetWorkRecord(handle);
    if (!Net.Started || !r) return nullptr;
    if (!r->Used) {
        WriteLogFormat("有効なネットワークハンドルではありません in %s", name);
        return nullptr;
    }
    if (r->Error) {
        WriteLogFormat("このネットワークハンドルにはエラーが発生しています in %s", name);
        return nullptr;
    }
    return r;
}

int Receive(NetWorkHandle handle, void *buffer, int size, bool peek, const char *name)
{
    if (size < 0 || !Net.Started || !GetNetWorkRecord(handle)) return -1;
    PumpNetWorkWindow(0);
    NetWorkRecord *r = CheckRecord(handle, name);
    if (!r) return -1;
    if (RecvSocketAfterPump(handle) == -1) return -1;
    if (!r->LengthPrefixed) return NetworkCalls->Recv(r->Socket, buffer, size, peek ? NetRecvPeek : 0);
    if (r->Completed < size) return -1;
    ReadRingBuffer(&r->Recv, buffer, size, peek);
    if (!peek) {
        r->Completed -= size;
        RecvSocketAfterPump(handle);  // takes in what the socket still holds
    }
    return 0;
}

}  // namespace

int GetNetWorkAcceptState(NetWorkHandle handle)
{
    if (!Net.Started) return -1;
    PumpNetWorkWindow(0);
    // The typo of this line is the log's own.
    NetWorkRecord *r = CheckRecord(handle, "GetNetWorkAcceptStateh");
    if (!r) return -1;
    if (!r->Connected && !r->LossSeen) r->LossSeen = 1;
    return r->Connected ? 1 : 0;
}

int GetNetWorkDataLength(NetWorkHandle handle)
{
    if (!Net.Started) return -1;
    PumpNetWorkWindow(0);
    RecvSocketAfterPump(handle);
    SendSocketAfterPump(handle);
    NetWorkRecord *r = CheckRecord(handle, "GetNetWorkDataLength");
    if (!r) return -1;
    if (r->LengthPrefixed) return r->Completed;
    char byte;
    int n = NetWorkRecvToPeek(handle, &byte, 1);
    if (n < 0) return n;
    return n == 1 ? 1 : 0;
}

int NetWorkRecv(NetWorkHandle handle, void *buffer, int size) { return Receive(handle, buffer, size, false, "NetWorkRecv"); }

int NetWorkRecvToPeek(NetWorkHandle handle, void *buffer, int size)
{
    return Receive(handle, buffer, size, true, "NetWorkRecvToPeek");
}

int NetWorkSend(NetWorkHandle handle, const void *data, int length)
{
    if (!Net.Started || !GetNetWorkRecord(handle)) return -1;
    PumpNetWorkWindow(0);
    NetWorkRecord *r = CheckRecord(handle, "NetWorkSend");
    if (!r || !r->Connected) return -1;
    // The typo of this line is the log's own.
    const char *notQueued = "送信データ %d byte の追加に失敗しました in NewWorkSend";
    if (length < 0) return r->LengthPrefixed ? WriteLogFormat(notQueued, length) : -1;
    SendSocketAfterPump(handle);  // bytes queued earlier go first
    if (!r->LengthPrefixed) return NetworkCalls->Send(r->Socket, data, length);
    if (WriteRingBuffer(&r->SendRing, data, length) < 0) return WriteLogFormat(notQueued, length);
    SendSocketAfterPump(handle);
    return 0;
}

int SetNetWorkLengthPrefixMode(int flag)
{
    Net.LengthPrefixMode = flag != 0;
    return 0;
}

int GetNetWorkLengthPrefixMode() { return Net.LengthPrefixMode; }

int SetNetWorkAutoClose(int flag)
{
    Net.AutoCloseMode = flag != 0;
    return 0;
}

int GetNetWorkAutoClose() { return Net.AutoCloseMode; }
