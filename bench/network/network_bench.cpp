// Messages over 127.0.0.1 under Wine, through Morva (NetWorkSend and
// NetWorkRecv, the message step serving the notifications) beside two plain
// Winsock loops moving the same framed bytes to the same kind of peer, in turn
// within one run (bench/compare.h); rates are messages per second,
// "<side>_MB/s" the bytes of their bodies:
// - winsock_floor: the floor Morva is held to. A socket whose notifications
//   go to a window of its own (WSAAsyncSelect, so it does not block, as
//   Morva's), the window's messages pumped only while it waits for a
//   notification (data to read, or room to send once a send would block), as
//   a program's message step must; one send per message (more only when the
//   socket would block), one receive per notification taking all that waits,
//   whole messages cut from it;
// - plain_winsock: a blocking socket, no window at all.
// The operations:
// - Send: messages to a peer that drains them;
// - Recv: messages from a peer that sends them as fast as it can;
// - Echo: one message each way per round (the round trip).
// A last pair runs one message each way on each of 4000 live connections and
// on one.
#include "core/core_state.h"
#include "support/loopback.h"
#include "compare.h"
#include "core/lock.h"
#include "morva/morva.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A peer that echoes every framed message of one connection until it closes.
void EchoFramed(SOCKET s)
{
    std::vector<char> body;
    for (;;) {
        int32_t n;
        if (RecvAll(s, &n, 4) != 4) return;
        body.resize(n);
        if (RecvAll(s, body.data(), n) != n || !SendAll(s, &n, 4) || !SendAll(s, body.data(), n)) return;
    }
}

// Morva started as a program starts it, the library lock held while the
// benchmark calls the network operations.
struct Library {
    bool ok;
    Library()
    {
        Sys = SystemState{};
        Core = CoreState{};
        Sys.WindowMode = 1;
        Sys.NoSound = 1;
        Sys.AlwaysRun = 1;
        Core.Log.LogOff = 1;
        ok = ApiInitLibrary() == 0;
        if (ok) EnterLibraryLock();
    }
    ~Library()
    {
        if (!ok) return;
        LeaveLibraryLock();
        ApiEndLibrary();
    }
};

void Counters(benchmark::State &state, int64_t messages, int64_t bytes)
{
    state.counters["msg/s"] = benchmark::Counter((double)messages, benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
}

// Morva with a connection to a peer of its own; the peer's socket.
struct MorvaConnection {
    PeerWinsock winsock;
    Library lib;
    LoopbackPeer peer;
    NetWorkHandle h = -1;
    MorvaConnection()
    {
        const uint8_t local[4] = {127, 0, 0, 1};
        if (lib.ok) h = OpenNetWorkConnection(local, peer.Port);
        if (h != -1 && !peer.Accept()) h = -1;
    }
};

// A plain blocking client socket connected to a peer of its own.
struct PlainConnection {
    PeerWinsock winsock;
    LoopbackPeer peer;
    SOCKET c = ConnectLoopback(peer.Port);
    bool ok = c != INVALID_SOCKET && peer.Accept();
    ~PlainConnection()
    {
        if (c != INVALID_SOCKET) closesocket(c);
    }
};

// The floor's socket: non-blocking through WSAAsyncSelect, its notifications
// to a hidden window of its own; what arrived waits in a buffer until whole
// messages are taken from it.
const UINT FloorMessage = WM_USER + 300;

struct FloorConnection {
    PeerWinsock winsock;
    LoopbackPeer peer;
    SOCKET c = INVALID_SOCKET;
    HWND window = nullptr;
    bool readable = false, writable = true, ok = false;
    std::vector<char> in;  // bytes received and not yet taken
    size_t taken = 0;

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m != FloorMessage) return DefWindowProcA(w, m, wp, lp);
        FloorConnection *f = (FloorConnection *)GetWindowLongPtrA(w, GWLP_USERDATA);
        if (WSAGETSELECTEVENT(lp) & (FD_READ | FD_CLOSE)) f->readable = true;
        if (WSAGETSELECTEVENT(lp) & FD_WRITE) f->writable = true;
        return 0;
    }

    FloorConnection()
    {
        static ATOM windowClass = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "MorvaFloorSocket";
            return RegisterClassA(&wc);
        }();
        window = CreateWindowA((LPCSTR)(uintptr_t)windowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        if (!window) return;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)this);
        c = ConnectLoopback(peer.Port);
        ok = c != INVALID_SOCKET && peer.Accept() &&
             WSAAsyncSelect(c, window, FloorMessage, FD_READ | FD_WRITE | FD_CLOSE) == 0;
        in.reserve(1 << 20);
    }
    ~FloorConnection()
    {
        if (c != INVALID_SOCKET) closesocket(c);
        if (window) DestroyWindow(window);
    }

    // The window's waiting messages, as a message step dispatches them.
    void Pump()
    {
        MSG m;
        while (PeekMessageA(&m, window, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    // One framed message out: one send, more only when the socket would block.
    void Send(const char *data, int n)
    {
        while (n > 0) {
            int k = send(c, data, n, 0);
            if (k > 0) {
                data += k, n -= k;
                continue;
            }
            if (WSAGetLastError() != WSAEWOULDBLOCK) return;
            for (writable = false; !writable;) Pump();
        }
    }
    // The body of the next whole message into body (its length), waiting with
    // the pump until it is there; -1 when the connection ended.
    int Recv(char *body)
    {
        for (;;) {
            size_t have = in.size() - taken;
            int32_t n;
            if (have >= 4) {
                memcpy(&n, in.data() + taken, 4);
                if (have >= 4 + (size_t)n) {
                    memcpy(body, in.data() + taken + 4, n);
                    taken += 4 + n;
                    if (taken == in.size()) in.clear(), taken = 0;
                    return n;
                }
            }
            Pump();
            if (!readable) continue;
            readable = false;
            if (taken > 0) in.erase(in.begin(), in.begin() + taken), taken = 0;
            size_t at = in.size();
            in.resize(at + (64 << 10));
            int k = recv(c, in.data() + at, 64 << 10, 0);
            in.resize(at + (k > 0 ? k : 0));
            if (k == 0 || (k < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) return -1;
        }
    }
};

// Each comparison holds the three connections, Morva's and the floor's and the
// plain socket's, each with a peer of its own, and times passes of up to 256
// KiB and 512 messages (at least 4) on each in turn, so that even the small
// messages give many passes. A pass ends when its work is done: for Send, when
// the peer has taken every byte of its messages.
int MessagesPerPass(int size) { return std::max(4, std::min(512, (256 << 10) / size)); }
int RoundsPerPass(int size) { return std::max(4, std::min(256, (1 << 20) / size)); }

// Beside each side's messages per second, the bytes of their bodies.
void BodyRates(benchmark::State &state, int size)
{
    for (const char *side : {"morva", "winsock_floor", "plain_winsock"})
        state.counters[std::string(side) + "_MB/s"] = state.counters[side] * size / 1e6;
}

void BM_Echo(benchmark::State &state)
{
    const int size = (int)state.range(0), rounds = RoundsPerPass(size);
    MorvaConnection m;
    FloorConnection f;
    PlainConnection p;
    if (m.h == -1 || !f.ok || !p.ok) return state.SkipWithError("no connection");
    std::thread echoMorva(EchoFramed, m.peer.Conn), echoFloor(EchoFramed, f.peer.Conn),
        echoPlain(EchoFramed, p.peer.Conn);
    std::vector<char> msg(size, 'm'), back(size), framed(4 + size, 'm'), framedBack(4 + size);
    memcpy(framed.data(), &size, 4);
    benchcompare::RunSides(state,
                           {{"morva",
                             [&] {
                                 for (int i = 0; i < rounds; i++) {
                                     NetWorkSend(m.h, msg.data(), size);
                                     while (GetNetWorkDataLength(m.h) < size) ProcessMessage();
                                     NetWorkRecv(m.h, back.data(), size);
                                 }
                             }},
                            {"winsock_floor",
                             [&] {
                                 for (int i = 0; i < rounds; i++) {
                                     f.Send(framed.data(), 4 + size);
                                     f.Recv(back.data());
                                 }
                             }},
                            {"plain_winsock",
                             [&] {
                                 for (int i = 0; i < rounds; i++) {
                                     SendAll(p.c, framed.data(), 4 + size);
                                     RecvAll(p.c, framedBack.data(), 4 + size);
                                 }
                             }}},
                           2.0 * rounds);
    BodyRates(state, size);
    CloseNetWorkHandle(m.h);
    closesocket(f.c);
    f.c = INVALID_SOCKET;
    closesocket(p.c);
    p.c = INVALID_SOCKET;
    echoMorva.join();
    echoFloor.join();
    echoPlain.join();
}

// A peer that takes everything and counts it.
struct Drain {
    std::atomic<int64_t> bytes{0};
    std::thread thread;
    explicit Drain(SOCKET s)
        : thread([this, s] {
              std::vector<char> b(1 << 16);
              int k;
              while ((k = recv(s, b.data(), (int)b.size(), 0)) > 0) bytes += k;
          })
    {
    }
};

// A peer that sends framed messages of one size in batches of about 256 KiB,
// each once the program has taken the one before, as a peer with something to
// say (not a flood) does.
struct Feed {
    std::atomic<int64_t> taken{0};
    std::atomic<bool> stop{false};
    std::thread thread;
    Feed(SOCKET s, int size)
        : thread([this, s, size] {
              const int batch = std::max(1, (256 << 10) / size);
              std::vector<char> m((size_t)batch * (4 + size), 'f');
              for (int i = 0; i < batch; i++) memcpy(&m[(size_t)i * (4 + size)], &size, 4);
              for (int64_t sent = 0; !stop;) {
                  if (!SendAll(s, m.data(), (int)m.size())) return;
                  sent += batch;
                  while (taken < sent && !stop) Sleep(0);
              }
          })
    {
    }
    void End(SOCKET s)
    {
        stop = true;
        shutdown(s, SD_BOTH);
        thread.join();
    }
};

void BM_Send(benchmark::State &state)
{
    const int size = (int)state.range(0), count = MessagesPerPass(size);
    MorvaConnection m;
    FloorConnection f;
    PlainConnection p;
    if (m.h == -1 || !f.ok || !p.ok) return state.SkipWithError("no connection");
    Drain drainMorva(m.peer.Conn), drainFloor(f.peer.Conn), drainPlain(p.peer.Conn);
    std::vector<char> msg(size, 's'), framed(4 + size, 's');
    memcpy(framed.data(), &size, 4);
    NetWorkRecord *r = GetNetWorkRecord(m.h);
    const int queued = std::max(4 << 20, 4 * size);  // how far the program may run ahead
    const int64_t passBytes = (int64_t)count * (4 + size);  // as the peer gets them, length words included
    int64_t morvaSent = 0, floorSent = 0, plainSent = 0;
    benchcompare::RunSides(state,
                           {{"morva",
                             [&] {
                                 for (int i = 0; i < count; i++) {
                                     NetWorkSend(m.h, msg.data(), size);
                                     while (r->SendRing.Stored > queued) ProcessMessage();
                                 }
                                 while (r->SendRing.Stored > 0) ProcessMessage();
                                 morvaSent += passBytes;
                                 while (drainMorva.bytes < morvaSent) Sleep(0);
                             }},
                            {"winsock_floor",
                             [&] {
                                 for (int i = 0; i < count; i++) f.Send(framed.data(), 4 + size);
                                 floorSent += passBytes;
                                 while (drainFloor.bytes < floorSent) Sleep(0);
                             }},
                            {"plain_winsock",
                             [&] {
                                 for (int i = 0; i < count; i++) SendAll(p.c, framed.data(), 4 + size);
                                 plainSent += passBytes;
                                 while (drainPlain.bytes < plainSent) Sleep(0);
                             }}},
                           count);
    BodyRates(state, size);
    shutdown(m.peer.Conn, SD_BOTH);
    closesocket(f.c);
    f.c = INVALID_SOCKET;
    closesocket(p.c);
    p.c = INVALID_SOCKET;
    drainMorva.thread.join();
    drainFloor.thread.join();
    drainPlain.thread.join();
}

void BM_Recv(benchmark::State &state)
{
    const int size = (int)state.range(0), count = MessagesPerPass(size);
    MorvaConnection m;
    FloorConnection f;
    PlainConnection p;
    if (m.h == -1 || !f.ok || !p.ok) return state.SkipWithError("no connection");
    Feed feedMorva(m.peer.Conn, size), feedFloor(f.peer.Conn, size), feedPlain(p.peer.Conn, size);
    std::vector<char> msg(size);
    benchcompare::RunSides(state,
                           {{"morva",
                             [&] {
                                 for (int i = 0; i < count; i++) {
                                     while (GetNetWorkDataLength(m.h) < size) ProcessMessage();
                                     NetWorkRecv(m.h, msg.data(), size);
                                     feedMorva.taken++;
                                 }
                             }},
                            {"winsock_floor",
                             [&] {
                                 for (int i = 0; i < count; i++) {
                                     f.Recv(msg.data());
                                     feedFloor.taken++;
                                 }
                             }},
                            {"plain_winsock",
                             [&] {
                                 for (int i = 0; i < count; i++) {
                                     int32_t n;
                                     RecvAll(p.c, &n, 4);
                                     RecvAll(p.c, msg.data(), n);
                                     feedPlain.taken++;
                                 }
                             }}},
                           count);
    BodyRates(state, size);
    feedMorva.End(m.peer.Conn);
    feedFloor.End(f.peer.Conn);
    feedPlain.End(p.peer.Conn);
}

// One message each way on each of n connections accepted on a listening record.
void BM_RoundOnConnections(benchmark::State &state)
{
    const int n = (int)state.range(0);
    const int size = 16;
    PeerWinsock winsock;
    Library lib;
    uint8_t a[4];
    if (!lib.ok || ResolveHostAddress("127.0.0.1", a) != 0) {
        state.SkipWithError("no network");
        return;
    }
    LoopbackPeer probe;  // a free port for the listening record
    int port = probe.Port;
    closesocket(probe.Listener);
    probe.Listener = INVALID_SOCKET;
    if (MakeLoopbackListenRecord(port) == -1) {
        state.SkipWithError("no listening record");
        return;
    }
    std::vector<SOCKET> clients(n, INVALID_SOCKET);
    std::atomic<bool> failed{false};
    std::thread connector([&] {
        for (int i = 0; i < n && !failed; i++) failed = (clients[i] = ConnectLoopback(port)) == INVALID_SOCKET;
    });
    auto accepted = [] {
        int k = 0;
        for (int i = 0; i < NetWorkSlots; i++) k += Net.Table[i] != nullptr;
        return k;
    };
    StepUntil([&] { return accepted() >= n || failed; }, 120000);
    connector.join();
    if (accepted() < n) {
        state.SkipWithError("could not make the connections (descriptors: raise ulimit -n)");
        for (SOCKET s : clients)
            if (s != INVALID_SOCKET) closesocket(s);
        return;
    }
    // Accepted records in slot order, and the peers in connect order: the
    // peer echoes on every socket, so any pairing works.
    std::vector<NetWorkHandle> handles;
    for (int i = 0; i < NetWorkSlots && (int)handles.size() < n; i++)
        if (Net.Table[i]) handles.push_back(Net.Table[i]->Node.Handle);
    std::atomic<bool> stop{false}, peerDone{false};
    std::thread peer([&] {
        std::vector<char> buf(4 + size);
        while (!stop) {
            for (SOCKET s : clients) {
                if (RecvAll(s, buf.data(), 4 + size) != 4 + size || !SendAll(s, buf.data(), 4 + size)) break;
            }
        }
        peerDone = true;
    });
    std::vector<char> msg(size, 'q'), back(size);
    std::vector<char> done(n);
    for (auto _ : state) {
        for (NetWorkHandle h : handles) NetWorkSend(h, msg.data(), size);
        std::fill(done.begin(), done.end(), 0);
        for (int left = n; left > 0;) {
            ProcessMessage();
            for (int i = 0; i < n; i++) {
                if (done[i] || GetNetWorkDataLength(handles[i]) < size) continue;
                NetWorkRecv(handles[i], back.data(), size);
                done[i] = 1;
                left--;
            }
        }
    }
    Counters(state, state.iterations() * 2 * (int64_t)n, state.iterations() * 2 * (int64_t)n * size);
    // One more round lets the peer see the stop.
    stop = true;
    for (NetWorkHandle h : handles) NetWorkSend(h, msg.data(), size);
    while (!StepUntil([&] { return false; }, 1) && !peerDone) {
    }
    peer.join();
    for (SOCKET s : clients) closesocket(s);
}

}  // namespace

#define MESSAGE_SIZES ->Arg(16)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime()->MinTime(1.0)
BENCHMARK(BM_Send) MESSAGE_SIZES;
BENCHMARK(BM_Recv) MESSAGE_SIZES;
BENCHMARK(BM_Echo) MESSAGE_SIZES;
BENCHMARK(BM_RoundOnConnections)->Arg(1)->Arg(4000)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
