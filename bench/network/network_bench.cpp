// Messages over 127.0.0.1 under Wine, through Morva (NetWorkSend and
// NetWorkRecv, the message step serving the notifications) and through a plain
// blocking Winsock socket moving the same framed bytes to the same peer:
// - Send: messages to a peer that drains them;
// - Recv: messages from a peer that sends them as fast as it can;
// - Echo: one message each way per round (the round trip).
// A last pair runs one message each way on each of 4000 live connections and
// on one.
#include "support/loopback.h"
#include "core/lock.h"
#include "morva/morva.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <string.h>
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
        Sys.WindowMode = 1;
        Sys.NoSound = 1;
        Sys.AlwaysRun = 1;
        Sys.Log.LogOff = 1;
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

void BM_EchoMorva(benchmark::State &state)
{
    const int size = (int)state.range(0);
    MorvaConnection c;
    if (c.h == -1) return state.SkipWithError("no connection");
    std::thread echo(EchoFramed, c.peer.Conn);
    std::vector<char> msg(size, 'm'), back(size);
    for (auto _ : state) {
        NetWorkSend(c.h, msg.data(), size);
        while (GetNetWorkDataLength(c.h) < size) ProcessMessage();
        NetWorkRecv(c.h, back.data(), size);
    }
    Counters(state, state.iterations() * 2, state.iterations() * 2 * (int64_t)size);
    CloseNetWorkHandle(c.h);
    echo.join();
}

void BM_EchoPlainWinsock(benchmark::State &state)
{
    const int size = (int)state.range(0);
    PlainConnection c;
    if (!c.ok) return state.SkipWithError("no connection");
    std::thread echo(EchoFramed, c.peer.Conn);
    std::vector<char> msg(4 + size, 'm'), back(4 + size);
    memcpy(msg.data(), &size, 4);
    for (auto _ : state) {
        SendAll(c.c, msg.data(), 4 + size);
        RecvAll(c.c, back.data(), 4 + size);
    }
    Counters(state, state.iterations() * 2, state.iterations() * 2 * (int64_t)size);
    closesocket(c.c);
    c.c = INVALID_SOCKET;
    echo.join();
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

void BM_SendMorva(benchmark::State &state)
{
    const int size = (int)state.range(0);
    MorvaConnection c;
    if (c.h == -1) return state.SkipWithError("no connection");
    Drain drain(c.peer.Conn);
    std::vector<char> msg(size, 's');
    NetWorkRecord *r = GetNetWorkRecord(c.h);
    const int queued = std::max(4 << 20, 4 * size);  // how far the program may run ahead
    for (auto _ : state) {
        NetWorkSend(c.h, msg.data(), size);
        while (r->SendRing.Stored > queued) ProcessMessage();
    }
    const int64_t total = state.iterations() * (int64_t)size;
    while (r->SendRing.Stored > 0) ProcessMessage();
    while (drain.bytes < total) Sleep(0);  // the words on top are not counted
    Counters(state, state.iterations(), total);
    shutdown(c.peer.Conn, SD_BOTH);
    drain.thread.join();
}

void BM_SendPlainWinsock(benchmark::State &state)
{
    const int size = (int)state.range(0);
    PlainConnection c;
    if (!c.ok) return state.SkipWithError("no connection");
    Drain drain(c.peer.Conn);
    std::vector<char> msg(4 + size, 's');
    memcpy(msg.data(), &size, 4);
    for (auto _ : state) SendAll(c.c, msg.data(), 4 + size);
    const int64_t total = state.iterations() * (int64_t)size;
    while (drain.bytes < total) Sleep(0);
    Counters(state, state.iterations(), total);
    closesocket(c.c);
    c.c = INVALID_SOCKET;
    drain.thread.join();
}

void BM_RecvMorva(benchmark::State &state)
{
    const int size = (int)state.range(0);
    MorvaConnection c;
    if (c.h == -1) return state.SkipWithError("no connection");
    Feed feed(c.peer.Conn, size);
    std::vector<char> msg(size);
    for (auto _ : state) {
        while (GetNetWorkDataLength(c.h) < size) ProcessMessage();
        NetWorkRecv(c.h, msg.data(), size);
        feed.taken++;
    }
    Counters(state, state.iterations(), state.iterations() * (int64_t)size);
    feed.End(c.peer.Conn);
}

void BM_RecvPlainWinsock(benchmark::State &state)
{
    const int size = (int)state.range(0);
    PlainConnection c;
    if (!c.ok) return state.SkipWithError("no connection");
    Feed feed(c.peer.Conn, size);
    std::vector<char> msg(size);
    for (auto _ : state) {
        int32_t n;
        RecvAll(c.c, &n, 4);
        RecvAll(c.c, msg.data(), n);
        feed.taken++;
    }
    Counters(state, state.iterations(), state.iterations() * (int64_t)size);
    feed.End(c.peer.Conn);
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
BENCHMARK(BM_SendMorva) MESSAGE_SIZES;
BENCHMARK(BM_SendPlainWinsock) MESSAGE_SIZES;
BENCHMARK(BM_RecvMorva) MESSAGE_SIZES;
BENCHMARK(BM_RecvPlainWinsock) MESSAGE_SIZES;
BENCHMARK(BM_EchoMorva)->Arg(16)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_EchoPlainWinsock)->Arg(16)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RoundOnConnections)->Arg(1)->Arg(4000)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
