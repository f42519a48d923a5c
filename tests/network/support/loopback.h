// The peer of the loopback tests and benchmarks: plain blocking Winsock on
// 127.0.0.1, used from the test thread or a thread of its own.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include "network/network.h"
#include <functional>
#include <stdint.h>
#include <string>
#include <vector>

struct LoopbackPeer {
    SOCKET Listener = INVALID_SOCKET;
    SOCKET Conn = INVALID_SOCKET;
    int Port = 0;

    // Listens on 127.0.0.1 (port 0: any free port).
    explicit LoopbackPeer(int port = 0);
    ~LoopbackPeer();
    // Takes the next connection (blocking), with TCP_NODELAY so that each send
    // leaves as a segment of its own.
    bool Accept();
    void Send(const void *data, int n);
    void Send(const std::vector<uint8_t> &bytes) { Send(bytes.data(), (int)bytes.size()); }
    // Exactly n bytes, or fewer when the connection ends or 10 s pass.
    std::vector<uint8_t> Recv(int n);
    // 1 when the other side closed (recv answers 0 within the time given).
    bool SeesClose(int ms = 10000);
    void Close();
    // Ends the connection with a reset: SO_LINGER with time 0, then closesocket.
    void Reset();
};

// Blocking transfers of exactly n bytes: false, or the bytes got, when the
// connection ends first.
bool SendAll(SOCKET s, const void *data, int n);
int RecvAll(SOCKET s, void *buffer, int n);

// A blocking client socket connected to 127.0.0.1:port, TCP_NODELAY.
SOCKET ConnectLoopback(int port);
void SetReceiveTimeout(SOCKET s, int ms);

// Runs the message step until the condition holds or the time passes; the
// condition's last answer.
bool StepUntil(const std::function<bool()> &done, int ms = 10000);

// Ends the program when a call it watches has not returned within the bound,
// naming the call: a hang would otherwise hold the program until its time-out
// and leave nothing that says where it stopped. The program then leaves no
// results, which fails the run.
struct HangWatch {
    explicit HangWatch(int seconds);
    ~HangWatch();
    void Run(const char *what, const std::function<void()> &call);

  private:
    struct State;
    State *S;
};

// Runs the message step, each call watched, for the time given.
void StepWatched(HangWatch &watch, int ms);

// Test-only: a listening socket on 127.0.0.1:port whose FD_ACCEPT reaches the
// network window, in the listening slot. The module must be started.
NetWorkHandle MakeLoopbackListenRecord(int port);

// Winsock for the peer's own use, beside the module's start and end.
struct PeerWinsock {
    PeerWinsock();
    ~PeerWinsock();
};
