// A 16 MiB download from a server on 127.0.0.1 under Wine: into memory through
// a download stepped by ProcessMessage in a tight loop, beside a plain blocking
// socket that sends the same request and receives the same response into a
// new block, in turn within one run. Each round connects, asks and takes the
// whole response; rates are bytes of body per second.
#include "core/core_state.h"
#include "support/download_entry.h"
#include "support/loopback.h"
#include "compare.h"
#include "core/lock.h"
#include "core/memory.h"
#include "morva/morva.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const int BodySize = 16 << 20;

// Counts the socket receives that the download makes, through the call table.
int (*PlatformRecv)(NetSocket, void *, int, int);
int64_t Receives, Peeks;
int CountingRecv(NetSocket s, void *buffer, int size, int flags)
{
    ++(flags & NetRecvPeek ? Peeks : Receives);
    return PlatformRecv(s, buffer, size, flags);
}

// Serves the response to every connection until stopped: reads the request
// up to its blank line, sends the header and the body, closes.
struct BodyServer {
    PeerWinsock winsock;
    LoopbackPeer peer;
    std::string response;
    std::atomic<bool> stop{false};
    std::thread thread;
    BodyServer()
    {
        response = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(BodySize) + "\r\n\r\n";
        response.resize(response.size() + BodySize, 'd');
        thread = std::thread([this] {
            while (peer.Accept() && !stop) {
                std::string request;
                char b[512];
                int k;
                while (request.find("\r\n\r\n") == std::string::npos && (k = recv(peer.Conn, b, sizeof b, 0)) > 0)
                    request.append(b, k);
                SendAll(peer.Conn, response.data(), (int)response.size());
                peer.Close();
            }
        });
    }
    ~BodyServer()
    {
        stop = true;
        SOCKET wake = ConnectLoopback(peer.Port);
        thread.join();
        if (wake != INVALID_SOCKET) closesocket(wake);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(peer.Port) + "/body"; }
};

// One plain download: connect, ask, take the whole response into a new block,
// as a memory download makes one for its caller (first touching 16 MiB is a
// large part of the time under Wine); the bytes taken.
int PlainDownload(int port, const std::string &request)
{
    char *fresh = (char *)HeapAlloc(GetProcessHeap(), 0, BodySize + 4096);
    SOCKET s = ConnectLoopback(port);
    SendAll(s, request.data(), (int)request.size());
    int got = 0, k;
    while ((k = recv(s, fresh + got, BodySize + 4096 - got, 0)) > 0) got += k;
    closesocket(s);
    HeapFree(GetProcessHeap(), 0, fresh);
    return got;
}

void BM_Download(benchmark::State &state)
{
    Sys = SystemState{};
    Core = CoreState{};
    Sys.WindowMode = 1;
    Sys.NoSound = 1;
    Sys.AlwaysRun = 1;
    Core.Log.LogOff = 1;
    if (ApiInitLibrary() != 0) return state.SkipWithError("the library did not start");
    {
        BodyServer server;
        EnterLibraryLock();
        const std::string url = server.Url();
        const std::string request = "GET /body HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.peer.Port) +
                                    "\r\nConnection: close\r\n\r\n";
        const NetworkCallTable *kept = NetworkCalls;
        NetworkCallTable counting = *kept;
        PlatformRecv = counting.Recv;
        counting.Recv = CountingRecv;
        NetworkCalls = &counting;
        Receives = Peeks = 0;
        int64_t steps = 0, downloads = 0;
        bool failed = false;
        benchcompare::RunSides(state,
                               {{"morva",
                                 [&] {
                                     void *body = nullptr;
                                     int i = StartTestDownload(url.c_str(), HttpGet, nullptr, &body);
                                     if (i < 0) {
                                         failed = true;
                                         return;
                                     }
                                     for (; Http.Slots[i]->Result == -1; steps++) ProcessMessage();
                                     failed |= Http.Slots[i]->Result != 0;
                                     DeleteDownload(i);
                                     MV_FREE(body);
                                     downloads++;
                                 }},
                                {"plain_winsock",
                                 [&] { failed |= PlainDownload(server.peer.Port, request) < BodySize; }}},
                               BodySize);
        NetworkCalls = kept;
        LeaveLibraryLock();
        if (failed) state.SkipWithError("a download failed");
        // Where Morva's time goes: message steps, receives and peeks per download.
        const double n = (double)std::max<int64_t>(1, downloads);
        state.counters["steps"] = (double)steps / n;
        state.counters["receives"] = (double)Receives / n;
        state.counters["peeks"] = (double)Peeks / n;
    }
    ApiEndLibrary();
}

}  // namespace

BENCHMARK(BM_Download)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
