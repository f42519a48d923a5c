// Host form of the network's call table: no sockets, no window and no files. Native tests
// and fuzz targets put a table of scripted calls in place.
#include "network/network_calls.h"

namespace {
NetSocket NoSocket() { return NetInvalidSocket; }
int Fail() { return -1; }
int FailConnect(NetSocket, const uint8_t *, uint16_t) { return -1; }
int FailRecv(NetSocket, void *, int, int) { return -1; }
int FailSend(NetSocket, const void *, int) { return -1; }
int FailSelect(NetSocket, void *, unsigned, long) { return -1; }
NetSocket FailAccept(NetSocket, uint8_t *, uint16_t *) { return NetInvalidSocket; }
int CloseNothing(NetSocket) { return 0; }
int NoError() { return 0; }
uint32_t NotDotted(const char *) { return NetAddressNone; }
int NoHostByName(const char *, NetHostEntry *) { return -1; }
int NoHostByAddr(const uint8_t *, NetHostEntry *) { return -1; }
int NoWindow(void *) { return 0; }
int OnlyThread(void *) { return 1; }
int NoTime() { return 0; }
int NotClosing() { return 0; }
int CodePage932() { return 1; }
int NoWrite(void *, const void *, int) { return -1; }
int NoClose(void *) { return -1; }
}  // namespace

static const NetworkCallTable HostNetworkCalls = {
    NoSocket,
    FailConnect,
    FailRecv,
    FailSend,
    FailSelect,
    FailAccept,
    CloseNothing,
    NoError,
    NotDotted,
    NoHostByName,
    NoHostByAddr,
    Fail,
    NoWindow,
    OnlyThread,
    NoTime,
    NotClosing,
    CodePage932,
    NoWrite,
    NoClose,
};

const NetworkCallTable *NetworkCalls = &HostNetworkCalls;
