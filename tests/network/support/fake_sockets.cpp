#include "fake_sockets.h"
#include <algorithm>
#include <stdio.h>
#include <string.h>

// Set by the scope's constructor and cleared by its destructor; the fake calls use it without a
// check.
FakeNetwork *CurrentFake;

namespace {

FakeNetwork &F() { return *CurrentFake; }

// Stores the error for LastError and returns the socket error result.
int Fail(int error)
{
    F().Error = error;
    return NetSocketError;
}

NetSocket Socket() { return F().SocketFails ? (F().Error = 10024, NetInvalidSocket) : F().MakeSocket(); }

// Apart from FailAtOnce, the connect always reports would-block; the outcome comes later as queued
// events, which Silent never queues.
int Connect(NetSocket s, const uint8_t *address, uint16_t portNet)
{
    FakeSocket &k = F().At(s);
    memcpy(k.Address, address, 4);
    k.PortNet = portNet;
    switch (F().ConnectAnswer) {
    case FakeConnect::FailAtOnce:
        return Fail(10061);
    case FakeConnect::Accept:
        F().Post(s, NetEventConnect);
        F().Post(s, NetEventWrite);
        break;
    case FakeConnect::Refuse:
        F().Post(s, NetEventConnect, 10061);
        break;
    case FakeConnect::Silent:
        break;
    }
    return Fail(NetWouldBlock);
}

int Recv(NetSocket s, void *buffer, int size, int flags)
{
    FakeSocket &k = F().At(s);
    // The hook sees each attempt before any cap or reset applies.
    if (F().OnTransfer) F().OnTransfer(s, buffer, size);
    if (k.Reset) return Fail(10054);
    bool peek = (flags & NetRecvPeek) != 0;
    int n = (int)std::min<size_t>((size_t)size, k.In.size());
    // A read no larger than the last peek is not cut by a cap. For example, a peek of 4 that got 4
    // bytes sets Peeked to 4, and the read of 4 that follows skips the cap and gets the same
    // bytes.
    bool shown = !peek && size <= k.Peeked;
    // Any call clears the peek, so only the call right after a peek counts as shown.
    k.Peeked = 0;
    if (!peek && !shown && !k.RecvCaps.empty()) {
        int cap = k.RecvCaps.front();
        k.RecvCaps.pop_front();
        // A negative cap gives one would-block without taking any data.
        if (cap < 0) {
            F().ArmRead(s);
            return Fail(NetWouldBlock);
        }
        n = std::min(n, cap);
    }
    if (peek) k.Peeked = n;
    // With nothing to give, the call blocks while the peer is open and returns 0 once it has
    // closed.
    if (n == 0 && size > 0) {
        F().ArmRead(s);
        if (!k.PeerClosed) return Fail(NetWouldBlock);
        if (F().CloseAfterReads) F().PostClose(s);
        return 0;
    }
    std::copy(k.In.begin(), k.In.begin() + n, (uint8_t *)buffer);
    if (!peek) k.In.erase(k.In.begin(), k.In.begin() + n);
    // The read that drains the last bytes after the peer's close queues the close when
    // CloseAfterReads is set.
    if (k.In.empty() && k.PeerClosed && F().CloseAfterReads) F().PostClose(s);
    // Arming again after each read posts a new read event at once while bytes remain.
    F().ArmRead(s);
    return n;
}

int Send(NetSocket s, const void *data, int size)
{
    FakeSocket &k = F().At(s);
    if (F().OnTransfer) F().OnTransfer(s, data, size);
    int64_t n = size;
    if (!k.SendCaps.empty()) {
        int cap = k.SendCaps.front();
        k.SendCaps.pop_front();
        if (cap < 0) {
            k.WriteArmed = true;
            return Fail(NetWouldBlock);
        }
        n = std::min<int64_t>(n, cap);
    }
    // A budget of -1 means no limit; any other budget caps the bytes accepted.
    if (k.SendBudget >= 0) n = std::min(n, k.SendBudget);
    // A send that can take nothing arms the write event that AllowSend posts later.
    if (n == 0 && size > 0) {
        k.WriteArmed = true;
        return Fail(NetWouldBlock);
    }
    if (k.SendBudget >= 0) k.SendBudget -= n;
    k.Out.insert(k.Out.end(), (const uint8_t *)data, (const uint8_t *)data + n);
    return (int)n;
}

int AsyncSelect(NetSocket s, void *, unsigned, long events)
{
    // Only calls that select events fail; a call with 0 that clears them still succeeds.
    if (F().SelectFails && events != 0) return Fail(10022);
    F().At(s).Events = events;
    return 0;
}

// Winsock arms FD_ACCEPT again at every accept and posts it at once while
// connections still wait.
void ArmAccept(NetSocket listener)
{
    FakeSocket &k = F().At(listener);
    k.AcceptArmed = true;
    if (!F().Backlog.empty() && (k.Events & NetEventAccept)) {
        k.AcceptArmed = false;
        F().Post(listener, NetEventAccept);
    }
}

NetSocket Accept(NetSocket listener, uint8_t *address, uint16_t *portNet)
{
    // An empty backlog arms the accept event and reports would-block.
    if (F().Backlog.empty()) {
        ArmAccept(listener);
        return (F().Error = NetWouldBlock, NetInvalidSocket);
    }
    NetSocket s = F().Backlog.front();
    F().Backlog.pop_front();
    ArmAccept(listener);
    FakeSocket &k = F().At(s);
    // Only the first and last address bytes are set, to 127 and 1.
    k.Address[0] = 127, k.Address[3] = 1;
    k.PortNet = 0x3930;
    memcpy(address, k.Address, 4);
    *portNet = k.PortNet;
    return s;
}

int CloseSocket(NetSocket s)
{
    auto it = F().Sockets.find(s);
    // An unknown value, such as one already closed, fails.
    if (it == F().Sockets.end()) return Fail(10038);
    F().Sockets.erase(it);
    return 0;
}

int LastError() { return F().Error; }

uint32_t InetAddr(const char *text)
{
    unsigned a, b, c, d;
    char end;
    if (sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &end) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return NetAddressNone;
    uint8_t o[4] = {(uint8_t)a, (uint8_t)b, (uint8_t)c, (uint8_t)d};
    uint32_t v;
    memcpy(&v, o, 4);
    return v;
}

int Lookup(const std::string &key, NetHostEntry *entry)
{
    auto it = F().Hosts.find(key);
    if (it == F().Hosts.end()) return -1;
    *entry = it->second;
    return 0;
}

// Lookups by name and by the dotted text of an address use the same Hosts map.
int HostByName(const char *name, NetHostEntry *entry) { return Lookup(name, entry); }
int HostByAddr(const uint8_t *a, NetHostEntry *entry)
{
    char text[32];
    snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    return Lookup(text, entry);
}

int Start()
{
    Net.Started = 1;
    // Net.Window points at the fake, so it is not null, though there is no real window.
    Net.Window = (void *)&F();
    return 0;
}

// A pump retrieves only the messages of windows that belong to the calling
// thread, until the queue is empty. Where the platform's pump would never find
// it empty, this one gives up and counts a runaway pump.
int PumpWindow(void *)
{
    // A pump away from the window thread finds none of the window's messages and does nothing.
    if (!F().WindowThread) return 0;
    for (int dispatched = 0; !F().Queue.empty(); dispatched++) {
        if (dispatched == FakeNetwork::RunawayDispatches) {
            fprintf(stderr, "fake sockets: a pump never found the queue empty\n");
            F().RunawayPumps++;
            return 0;
        }
        auto e = F().Queue.front();
        F().Queue.pop_front();
        // Handlers may post more events during a dispatch, and this loop takes those too.
        DispatchSocketEvent(Net.Window, NetSocketMessage, e.first, e.second);
    }
    return 0;
}

int OnWindowThread(void *) { return F().WindowThread; }
// Each reading moves the clock on by ClockStep, so a wait ends after a fixed number of readings:
// with a step of 100, a 2000 ms limit passes on the 20th reading.
int Milliseconds() { return F().Clock += F().ClockStep; }
int WindowClosing() { return 0; }
int Charset() { return F().Charset; }

int WriteFile(void *file, const void *data, int size)
{
    FakeFile *f = (FakeFile *)file;
    f->Bytes.insert(f->Bytes.end(), (const uint8_t *)data, (const uint8_t *)data + size);
    return size;
}

int CloseFile(void *file)
{
    ((FakeFile *)file)->Closes++;
    return 0;
}

const NetworkCallTable FakeCalls = {
    Socket, Connect, Recv, Send, AsyncSelect, Accept, CloseSocket, LastError, InetAddr, HostByName,
    HostByAddr, Start, PumpWindow, OnWindowThread, Milliseconds, WindowClosing, Charset,
    WriteFile, CloseFile,
};

}  // namespace

// The error goes in the bits from 16 up, above the event bits.
void FakeNetwork::Post(NetSocket s, long event, int error) { Queue.push_back({s, (intptr_t)(event | (long)error << 16)}); }

void FakeNetwork::ArmRead(NetSocket s)
{
    FakeSocket &k = At(s);
    k.ReadArmed = true;
    // If bytes already wait, the event is posted at once; otherwise the socket stays armed for
    // Deliver.
    if (!k.In.empty() && (k.Events & NetEventRead)) {
        k.ReadArmed = false;
        Post(s, NetEventRead);
    }
}

void FakeNetwork::Deliver(NetSocket s, const void *data, size_t n)
{
    FakeSocket &k = At(s);
    k.In.insert(k.In.end(), (const uint8_t *)data, (const uint8_t *)data + n);
    // A second delivery before any read posts nothing, because the first one used the arm.
    if (n > 0 && k.ReadArmed && (k.Events & NetEventRead)) {
        k.ReadArmed = false;
        Post(s, NetEventRead);
    }
}

void FakeNetwork::ClosePeer(NetSocket s)
{
    FakeSocket &k = At(s);
    k.PeerClosed = true;
    // With CloseAfterReads and bytes still unread, the close waits until Recv has taken them.
    if (!CloseAfterReads || k.In.empty()) PostClose(s);
}

void FakeNetwork::PostClose(NetSocket s)
{
    FakeSocket &k = At(s);
    // A close is posted at most once per socket, and only when close events are selected.
    if (k.ClosePosted || !(k.Events & NetEventClose)) return;
    k.ClosePosted = true;
    Post(s, NetEventClose);
}

void FakeNetwork::ResetPeer(NetSocket s)
{
    FakeSocket &k = At(s);
    k.Reset = true;
    k.In.clear();
    // The reset drops unread bytes and posts its close with an error, whether or not a close was
    // already posted.
    if (k.Events & NetEventClose) Post(s, NetEventClose, 10054);
}

void FakeNetwork::AllowSend(NetSocket s, int64_t bytes)
{
    FakeSocket &k = At(s);
    // A negative amount lifts the limit; otherwise the amount is added to the budget, counting
    // from 0 when there was no limit: -1, then AllowSend(10) gives 10, then AllowSend(5) gives 15.
    k.SendBudget = bytes < 0 ? -1 : (k.SendBudget < 0 ? 0 : k.SendBudget) + bytes;
    if (k.WriteArmed && (k.Events & NetEventWrite)) {
        k.WriteArmed = false;
        Post(s, NetEventWrite);
    }
}

NetSocket FakeNetwork::MakeSocket()
{
    NetSocket s = NextValue;
    // With ReuseValues the lowest free value from 0x100 in steps of 4 is taken, so a closed
    // socket's value comes back; otherwise values only rise and are never given again.
    if (ReuseValues) {
        s = 0x100;
        while (Sockets.count(s)) s += 4;
    } else {
        NextValue += 4;
    }
    Sockets[s] = FakeSocket{};
    return s;
}

NetSocket FakeNetwork::Incoming(NetSocket listener)
{
    NetSocket s = MakeSocket();
    Backlog.push_back(s);
    FakeSocket &k = At(listener);
    // The accept event is posted only when armed; otherwise the next Accept sees the backlog when
    // it arms again.
    if (k.AcceptArmed && (k.Events & NetEventAccept)) {
        k.AcceptArmed = false;
        Post(listener, NetEventAccept);
    }
    return s;
}

FakeNetworkScope::FakeNetworkScope()
{
    CurrentFake = &Fake;
    // The state is reset before the fake calls are installed, so nothing carries over from an
    // earlier test.
    ResetNetWorkState();
    Kept = NetworkCalls;
    NetworkCalls = &FakeCalls;
    Start();
}

void FakeNetworkScope::End()
{
    // Does nothing when the network was never started or has already ended.
    if (!Net.Started) return;
    CloseAllNetWorkHandles();
    // Queued events are pumped after the handles are closed and before pending sockets are closed.
    PumpNetWorkWindow(0);
    ClosePendingNetWorkSockets();
    ResetNetWorkState();
}

FakeNetworkScope::~FakeNetworkScope()
{
    End();
    NetworkCalls = Kept;
    CurrentFake = nullptr;
}

std::vector<uint8_t> LengthWord(int32_t length)
{
    std::vector<uint8_t> w(4);
    memcpy(w.data(), &length, 4);  // the machine's order, little-endian
    return w;
}

std::vector<uint8_t> FrameMessage(const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> m(4 + body.size());
    int32_t length = (int32_t)body.size();
    memcpy(m.data(), &length, 4);
    std::copy(body.begin(), body.end(), m.begin() + 4);
    return m;
}

bool ParseMessages(const std::vector<uint8_t> &stream, std::vector<std::vector<uint8_t>> *bodies)
{
    size_t at = 0;
    while (at < stream.size()) {
        // A tail too short for a length word makes the stream invalid.
        if (stream.size() - at < 4) return false;
        int32_t n;
        memcpy(&n, &stream[at], 4);
        at += 4;
        // A negative word, one over the maximum, or a body longer than the bytes left all reject
        // the stream: a word of 10 with 6 bytes after it fails.
        if (n < 0 || n > NetWorkMaxMessage || stream.size() - at < (size_t)n) return false;
        bodies->emplace_back(stream.begin() + at, stream.begin() + at + n);
        at += n;
    }
    return true;
}
