// The pump of the network window and the socket notifications it delivers.
#include "network/network.h"

int PumpNetWorkWindow(int closeLost)
{
    if (!Net.Window || !Net.Started) return 0;
    if (closeLost == 1) {
        // The successor is taken first: the close unlinks the node.
        for (HandleListNode *n = Net.Head.Next; n && n->Next;) {
            HandleListNode *next = n->Next;
            NetWorkRecord *r = (NetWorkRecord *)n->Record;
            if (r->Used && (r->Error || (!r->Connected && r->LossSeen && r->AutoClose))) CloseNetWorkHandle(n->Handle);
            n = next;
        }
    }
    NetworkCalls->PumpWindow(Net.Window);
    if (Net.PendingCount > 0 && NetworkCalls->OnWindowThread(Net.Window)) ClosePendingNetWorkSockets();
    return 0;
}

intptr_t DispatchSocketEvent(void *window, unsigned message, uintptr_t socket, intptr_t event)
{
    NetWorkRecord *r = FindNetWorkRecordBySocket((NetSocket)socket);
    if (!r) {
        WriteNetWorkLog("通信エラー No.1\n");
        return 0;
    }
    int code = (int)(event & 0xFFFF);
    int error = (int)((event >> 16) & 0xFFFF);
    switch (code) {
    // Notifications come from a pump, which goes on with the rest of the
    // queue after this one: the transfers need no pump of their own.
    case NetEventRead:
        r->MayRead = 1;
        RecvSocketAfterPump(r->Node.Handle);
        break;
    case NetEventWrite:
        SendSocketAfterPump(r->Node.Handle);
        break;
    case NetEventAccept:
        return AcceptNetWork();
    case NetEventConnect:
        // A failed connect leaves the record unconnected: the connect wait runs
        // to its time-out.
        if (error == 0) r->Connected = 1;
        break;
    case NetEventClose:
        r->MayRead = 1;
        r->Connected = 0;
        r->LossSeen = 0;
        break;
    default:
        break;
    }
    return 1;
}
