/*
 * Holds the blocking Winsock helpers of the loopback peer. They cover a listener with one
 * connection at a time, exact-length transfers, client connects, message stepping until a
 * condition holds, a watchdog thread that kills the process when a watched call hangs, and a
 * listening record that reports FD_ACCEPT to the module's window.
 */
#include "loopback.h"
#include "listen_record.h"
#include "window/message_step.h"
#include <atomic>
#include <stdio.h>
#include <thread>

PeerWinsock::PeerWinsock()
{
    WSADATA d;
    // Requests Winsock 2.2. Startup and cleanup are counted per call, so this pair can nest beside
    // the module's own.
    WSAStartup(0x0202, &d);
}
PeerWinsock::~PeerWinsock() { WSACleanup(); }

static sockaddr_in Loopback(int port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    a.sin_port = htons((u_short)port);
    return a;
}

static void NoDelay(SOCKET s)
{
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char *)&on, sizeof on);
}

void SetReceiveTimeout(SOCKET s, int ms)
{
    DWORD t = (DWORD)ms;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char *)&t, sizeof t);
}

LoopbackPeer::LoopbackPeer(int port)
{
    Listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL on = TRUE;
    setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, (const char *)&on, sizeof on);
    sockaddr_in a = Loopback(port);
    // On failure Port stays 0. The listener stays open until the destructor closes it.
    if (bind(Listener, (sockaddr *)&a, sizeof a) != 0 || listen(Listener, SOMAXCONN) != 0) return;
    int len = sizeof a;
    // Reads back the port the system chose when `port` was 0.
    getsockname(Listener, (sockaddr *)&a, &len);
    Port = ntohs(a.sin_port);
}

LoopbackPeer::~LoopbackPeer()
{
    Close();
    if (Listener != INVALID_SOCKET) closesocket(Listener);
}

bool LoopbackPeer::Accept()
{
    // Drops any previous connection, so the peer holds at most one.
    Close();
    Conn = accept(Listener, nullptr, nullptr);
    if (Conn == INVALID_SOCKET) return false;
    NoDelay(Conn);
    // Receives then give up after 10 s instead of blocking a test for ever.
    SetReceiveTimeout(Conn, 10000);
    return true;
}

bool SendAll(SOCKET s, const void *data, int n)
{
    const char *p = (const char *)data;
    while (n > 0) {
        // A send may take fewer bytes than asked. Zero or an error ends the loop with false.
        int k = send(s, p, n, 0);
        if (k <= 0) return false;
        p += k;
        n -= k;
    }
    return true;
}

int RecvAll(SOCKET s, void *buffer, int n)
{
    int got = 0;
    while (got < n) {
        int k = recv(s, (char *)buffer + got, n - got, 0);
        // Zero (the peer closed) or an error, including a timeout, returns the shorter count.
        if (k <= 0) break;
        got += k;
    }
    return got;
}

void LoopbackPeer::Send(const void *data, int n) { SendAll(Conn, data, n); }

std::vector<uint8_t> LoopbackPeer::Recv(int n)
{
    std::vector<uint8_t> v(n);
    v.resize(RecvAll(Conn, v.data(), n));
    return v;
}

// Drains any bytes still arriving until recv stops. An orderly close (0) or a reset counts as
// closed; a timeout does not. The 10 s timeout is then restored.
bool LoopbackPeer::SeesClose(int ms)
{
    SetReceiveTimeout(Conn, ms);
    char b[256];
    int k;
    while ((k = recv(Conn, b, sizeof b, 0)) > 0) {
    }
    SetReceiveTimeout(Conn, 10000);
    return k == 0 || (k < 0 && WSAGetLastError() == WSAECONNRESET);
}

void LoopbackPeer::Close()
{
    if (Conn != INVALID_SOCKET) closesocket(Conn);
    Conn = INVALID_SOCKET;
}

void LoopbackPeer::Reset()
{
    // A linger on with time 0 makes closesocket abort the connection with a reset instead of a
    // graceful close.
    linger l = {1, 0};
    setsockopt(Conn, SOL_SOCKET, SO_LINGER, (const char *)&l, sizeof l);
    Close();
}

SOCKET ConnectLoopback(int port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Loopback(port);
    if (connect(s, (sockaddr *)&a, sizeof a) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    NoDelay(s);
    return s;
}

bool StepUntil(const std::function<bool()> &done, int ms)
{
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right across a tick-count wrap. After the
        // time runs out the condition is checked once more.
        if (GetTickCount() - start > (DWORD)ms) return done();
        ProcessMessage();
    }
    return true;
}

NetWorkHandle MakeLoopbackListenRecord(int port)
{
    // WSAAsyncSelect needs the module's window to post FD_ACCEPT to.
    if (!Net.Started || !Net.Window) return -1;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Loopback(port);
    if (bind(s, (sockaddr *)&a, sizeof a) != 0 || listen(s, SOMAXCONN) != 0 ||
        WSAAsyncSelect(s, (HWND)Net.Window, NetSocketMessage, FD_ACCEPT) != 0) {
        closesocket(s);
        return -1;
    }
    NetWorkHandle h = MakeNetWorkListenRecord(s);
    // On success the record owns the socket; otherwise it is closed here.
    if (h == -1) closesocket(s);
    return h;
}

struct HangWatch::State {
    int Seconds;
    // Run stores the tick count with its low bit set, so a start at tick 0 still reads as running.
    std::atomic<DWORD> Since{0};  // when the watched call began; 0 while none runs
    std::atomic<const char *> What{""};
    std::atomic<bool> Stop{false};
    std::thread Watcher;
};

HangWatch::HangWatch(int seconds) : S(new State)
{
    S->Seconds = seconds;
    // The thread holds its own copy of the pointer. The destructor joins before deleting, so the
    // state outlives the thread.
    S->Watcher = std::thread([s = S] {
        while (!s->Stop) {
            Sleep(100);
            DWORD since = s->Since;
            // Checked every 100 ms, so a hang is reported up to 100 ms after the bound passes.
            if (since && (int)(GetTickCount() - since) > s->Seconds * 1000) {
                fprintf(stderr, "%s did not return within %d s: it hangs\n", s->What.load(), s->Seconds);
                fflush(stderr);
                // Exit code 3. No destructors or test teardown run.
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    });
}

HangWatch::~HangWatch()
{
    S->Stop = true;
    S->Watcher.join();
    delete S;
}

void HangWatch::Run(const char *what, const std::function<void()> &call)
{
    S->What = what;
    S->Since = GetTickCount() | 1;
    call();
    S->Since = 0;
}

void StepWatched(HangWatch &watch, int ms)
{
    DWORD start = GetTickCount();
    // Runs at least one step even when `ms` is 0.
    do {
        watch.Run("ProcessMessage", [] { ProcessMessage(); });
    } while (GetTickCount() - start < (DWORD)ms);
}
