// Scripted sockets behind the network's call table: what the peer delivers,
// how much each receive and send may move, when connects answer, and the
// notifications a real Winsock would post, queued and delivered by the pump.
// The framing and the operations run over it natively and under Wine.
#pragma once
#include "network/network.h"
#include <deque>
#include <functional>
#include <map>
#include <stdint.h>
#include <string>
#include <vector>

struct FakeSocket {
    std::deque<uint8_t> In;       // delivered by the peer, not yet received
    std::vector<uint8_t> Out;     // sent by the library
    std::deque<int> RecvCaps;     // per receive: at most this many bytes; -1 fails (would block). Peeks,
                                  // and receives of no more than a peek just showed, take no cap: a
                                  // stream socket gives what it has let the reader see.
    int Peeked = 0;
    std::deque<int> SendCaps;     // per send: at most this many bytes; -1 fails (would block)
    int64_t SendBudget = -1;      // bytes the socket takes before it blocks; -1 unlimited
    long Events = 0;              // what WSAAsyncSelect asked for
    bool ReadArmed = true;        // Winsock posts one FD_READ until the next receive (a peek too),
                                  // which posts the next at once while bytes wait unread
    bool WriteArmed = false;      // a send failed as would-block: FD_WRITE follows more room
                                  // (a send that took only part of its bytes arms nothing)
    bool AcceptArmed = true;      // a listener posts one FD_ACCEPT until the next accept, which
                                  // posts the next at once while connections wait
    bool PeerClosed = false;      // receives of an empty socket then answer 0
    bool ClosePosted = false;
    bool Reset = false;           // receives fail (WSAECONNRESET), whatever is left
    bool Closed = false;
    uint8_t Address[4] = {};
    uint16_t PortNet = 0;
};

enum class FakeConnect { Accept, Refuse, Silent, FailAtOnce };

// A file stand-in for download bodies: its handle is its address.
struct FakeFile {
    std::vector<uint8_t> Bytes;
    int Closes = 0;
    void *Handle() { return this; }
};

struct FakeNetwork {
    std::map<NetSocket, FakeSocket> Sockets;
    std::deque<std::pair<NetSocket, intptr_t>> Queue;  // notifications waiting for the pump
    FakeConnect ConnectAnswer = FakeConnect::Accept;
    bool SocketFails = false;
    bool SelectFails = false;
    bool ReuseValues = false;     // hand out the lowest free socket value, as handle tables do
    bool WindowThread = true;
    NetSocket NextValue = 0x100;
    int Clock = 0;
    int ClockStep = 1;            // ms per reading
    int Error = 0;
    std::deque<NetSocket> Backlog;  // connections waiting on a listening socket
    // Called when the library hands a buffer to a receive or send: for checks.
    std::function<void(NetSocket, const void *, int)> OnTransfer;
    // Host lookups: name or dotted text → entry; absent means no entry.
    std::map<std::string, NetHostEntry> Hosts;
    int Charset = 1;              // 2: every byte from 0x80 up leads a character
    // Wine's sockets post FD_CLOSE only once a receive has found nothing left
    // to read; Windows posts it when the close arrives, bytes unread or not.
    bool CloseAfterReads = false;
    // Pumps that dispatched this many notifications without finding the queue
    // empty: the platform's pump would have gone on for ever.
    static const int RunawayDispatches = 100000;
    int RunawayPumps = 0;

    FakeSocket &At(NetSocket s) { return Sockets.at(s); }
    void Post(NetSocket s, long event, int error = 0);
    // What every receive does to FD_READ: armed again, and posted at once when
    // bytes still wait.
    void ArmRead(NetSocket s);
    // The peer delivers bytes (FD_READ when armed), closes (FD_CLOSE, at once or
    // once read to the end), or makes room for more sends (FD_WRITE when a send
    // had blocked).
    void Deliver(NetSocket s, const void *data, size_t n);
    void Deliver(NetSocket s, const std::vector<uint8_t> &bytes) { Deliver(s, bytes.data(), bytes.size()); }
    void ClosePeer(NetSocket s);
    void PostClose(NetSocket s);  // once per socket
    void ResetPeer(NetSocket s);
    void AllowSend(NetSocket s, int64_t bytes);
    NetSocket MakeSocket();
    // Queues an incoming connection on a listening socket; FD_ACCEPT as Winsock posts it.
    NetSocket Incoming(NetSocket listener);
};

// Installs a fake as the call table and a started module with a window; the
// destructor ends the module (closing what is left) and puts the table that
// was in place back.
struct FakeNetworkScope {
    FakeNetwork Fake;
    const NetworkCallTable *Kept = nullptr;
    FakeNetworkScope();
    ~FakeNetworkScope();
    // Ends the module as EndNetWork does, over the fake.
    void End();
};

extern FakeNetwork *CurrentFake;

// A message in the wire format: signed little-endian length, then the body.
std::vector<uint8_t> FrameMessage(const std::vector<uint8_t> &body);
std::vector<uint8_t> LengthWord(int32_t length);
// Splits a stream in the wire format into bodies; false when it ends inside a
// message or holds a length outside 0 to the largest message.
bool ParseMessages(const std::vector<uint8_t> &stream, std::vector<std::vector<uint8_t>> *bodies);
