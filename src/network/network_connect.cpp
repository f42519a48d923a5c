// Making and ending connections: name lookup, connect, accept and close.
#include "network/network.h"
#include "core/log.h"
#include "core/routines.h"

int ResolveHostAddress(const char *name, uint8_t *address)
{
    if (!EnsureNetWorkStarted()) return -1;
    NetHostEntry entry;
    int found;
    uint32_t dotted = NetworkCalls->InetAddr(name);
    if (dotted != NetAddressNone) {
        uint8_t octets[4];
        CopyBytes(octets, &dotted, 4);
        found = NetworkCalls->HostByAddr(octets, &entry);
    } else {
        found = NetworkCalls->HostByName(name, &entry);
    }
    if (found != 0) return -1;
    if (entry.AddressType != NetAddressFamilyInet || entry.AddressLength != 4) return -2;
    CopyBytes(address, entry.First, 4);
    return 0;
}

static uint16_t PortToNetwork(int port) { return (uint16_t)((port & 0xFF) << 8 | (port >> 8 & 0xFF)); }

// Everything an attempt made goes again: slot, list entry, socket and rings.
static NetWorkHandle UndoNetWorkRecord(NetWorkRecord *r)
{
    ShutNetWorkSocket(r);
    DestroyNetWorkRecord(r);
    return -1;
}

static NetWorkHandle Connect(const uint8_t *address, int port, bool reuse)
{
    if (!EnsureNetWorkStarted()) return -1;
    PumpNetWorkWindow(0);
    uint16_t portNet = PortToNetwork(port == -1 ? NetWorkDefaultPort : port);
    if (reuse) {
        for (HandleListNode *n = Net.Head.Next; n && n->Next; n = n->Next) {
            NetWorkRecord *r = (NetWorkRecord *)n->Record;
            if (r->Used && r->Connected && r->PeerPort == portNet && CompareBytes(r->PeerAddress, address, 4) == 0)
                return n->Handle;
        }
    }
    int slot = FindFreeNetWorkSlot();
    if (slot < 0) return WriteNetWorkLog("ソケットに空きがありません\n");
    NetWorkRecord *r = CreateNetWorkRecord(slot);
    if (!r) return WriteNetWorkLog("ソケット用のメモリの確保に失敗しました\n");
    r->ByConnect = 1;
    CopyBytes(r->PeerAddress, address, 4);
    r->PeerPort = portNet;

    NetSocket s = NetworkCalls->Socket();
    if (s == NetInvalidSocket) {
        LogNetWorkError("WINSOCK.DLLが動作していません、ソケットの作成に失敗しました");
        return UndoNetWorkRecord(r);
    }
    IndexNetWorkSocket(r, s);
    const long events = NetEventRead | NetEventWrite | NetEventConnect | NetEventClose;
    if (NetworkCalls->AsyncSelect(s, Net.Window, NetSocketMessage, events) != 0) {
        LogNetWorkError("WSAAsyncSelectでエラーが発生しました");
        return UndoNetWorkRecord(r);
    }
    const char *failed = "%d.%d.%d.%d への接続に失敗しました。\n";
    if (NetworkCalls->Connect(s, address, portNet) != 0 && NetworkCalls->LastError() != NetWouldBlock) {
        LogNetWorkError(failed, address[0], address[1], address[2], address[3]);
        return UndoNetWorkRecord(r);
    }
    // FD_CONNECT arrives through the pump; the wait does not sleep.
    int start = NetworkCalls->Milliseconds();
    if (Net.ConnectTimeout == 0) Net.ConnectTimeout = NetWorkDefaultTimeout;
    while (NetWorkElapsed(start) < Net.ConnectTimeout && !r->Connected) PumpNetWorkWindow(0);
    if (!r->Connected) {
        LogNetWorkError(failed, address[0], address[1], address[2], address[3]);
        return UndoNetWorkRecord(r);
    }
    return EstablishNetWorkRecord(r);
}

NetWorkHandle OpenNetWorkConnection(const uint8_t *address, int port) { return Connect(address, port, true); }
NetWorkHandle OpenNetWorkConnectionAlone(const uint8_t *address, int port) { return Connect(address, port, false); }

int AcceptNetWork()
{
    if (!Net.Started) return -1;
    PumpNetWorkWindow(0);
    NetWorkRecord *listener = Net.Table[NetWorkListenSlot];
    if (!listener) return -1;
    int slot = FindFreeNetWorkSlot();
    // The waiting connection stays queued on the listening socket.
    if (slot < 0) return WriteNetWorkLog("空きソケットデータがなかったので accept を拒否しました \n");
    NetWorkRecord *r = CreateNetWorkRecord(slot);
    if (!r) return WriteNetWorkLog("ソケット用のメモリの確保に失敗しました\n");
    r->Connected = 1;
    r->ByAccept = 1;
    uint16_t portNet = 0;
    NetSocket s = NetworkCalls->Accept(listener->Socket, r->PeerAddress, &portNet);
    r->PeerPort = portNet;
    if (s == NetInvalidSocket) {
        LogNetWorkError("acceptに失敗しました");
        return UndoNetWorkRecord(r);
    }
    IndexNetWorkSocket(r, s);
    if (NetworkCalls->AsyncSelect(s, Net.Window, NetSocketMessage, NetEventRead | NetEventWrite | NetEventClose) != 0) {
        LogNetWorkError("WSAAsyncSelectのエラー in AcceptNetWork");
        return UndoNetWorkRecord(r);
    }
    EstablishNetWorkRecord(r);
    return 1;
}

int CloseNetWorkHandle(NetWorkHandle handle)
{
    NetWorkRecord *r = GetNetWorkRecord(handle);
    if (!Net.Started || !r || !r->Used) return -1;
    PumpNetWorkWindow(0);
    // What is half received or still queued gets a second each to move; a
    // record in error refuses both, so it has nothing to wait for. Once the
    // peer is gone nothing more can come: one pass takes what has arrived and
    // sends what the socket takes, and the rest is dropped rather than waited
    // for, so that a dead peer does not stall the message step.
    if (r->LengthPrefixed && !r->Error) {
        int start = NetworkCalls->Milliseconds();
        while (r->IncomingLeft != 0 && NetWorkElapsed(start) < NetWorkDrainMs) {
            PumpNetWorkWindow(0);
            RecvSocket(handle);
            if (!r->Connected) break;
        }
        start = NetworkCalls->Milliseconds();
        while (r->SendRing.Stored > 0 && NetWorkElapsed(start) < NetWorkDrainMs) {
            PumpNetWorkWindow(0);
            SendSocket(handle);
            if (!r->Connected) break;
        }
    }
    ShutNetWorkSocket(r);
    DestroyNetWorkRecord(r);
    return 0;
}

int CloseAllNetWorkHandles()
{
    // A close may accept a connection into a slot already passed: go round
    // until the table is empty.
    for (bool any = true; any;) {
        any = false;
        for (int slot = 0; slot < NetWorkTableSize; slot++) {
            NetWorkRecord *r = Net.Table[slot];
            if (!r) continue;
            any = true;
            if (CloseNetWorkHandle(MakeNetWorkHandle(slot, r->CheckValue)) != 0) {
                ShutNetWorkSocket(r);
                DestroyNetWorkRecord(r);
            }
        }
    }
    return 0;
}
