// The platform's calls behind the network's call table.
#include "network/network_calls.h"
#include "network/network_window.h"
#include "core/clock.h"
#include "window/message_step.h"
#include <windows.h>
#include <winsock.h>

namespace {

// The framing sends a length word and its body as two sends; with Nagle's
// algorithm the body would wait for the peer's delayed acknowledgement, tens of
// milliseconds a message. Morva's sockets send at once.
void SendAtOnce(SOCKET s)
{
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char *)&on, sizeof on);
}

// Returns an IPv4 stream socket with Nagle's algorithm off; an invalid socket is returned
// unchanged, without the option.
NetSocket TcpSocket()
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) SendAtOnce(s);
    return s;
}

// The port already comes in network byte order and the address as four raw octets, so neither is
// converted; on a socket under WSAAsyncSelect the call usually fails with WSAEWOULDBLOCK and
// finishes later through FD_CONNECT.
int ConnectTo(NetSocket s, const uint8_t *address, uint16_t portNet)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = portNet;
    CopyMemory(&a.sin_addr, address, 4);
    return connect(s, (sockaddr *)&a, sizeof a);
}

int Receive(NetSocket s, void *buffer, int size, int flags) { return recv(s, (char *)buffer, size, flags); }
int Send(NetSocket s, const void *data, int size) { return send(s, (const char *)data, size, 0); }

// WSAAsyncSelect makes the socket non-blocking and posts the message to the window for the chosen
// events; an event mask of 0 cancels the notifications.
int AsyncSelect(NetSocket s, void *window, unsigned message, long events)
{
    return WSAAsyncSelect(s, (HWND)window, message, events);
}

NetSocket AcceptFrom(NetSocket listener, uint8_t *address, uint16_t *portNet)
{
    sockaddr_in a = {};
    int length = sizeof a;
    SOCKET s = accept(listener, (sockaddr *)&a, &length);
    if (s != INVALID_SOCKET) SendAtOnce(s);
    // The address and port are copied even when accept fails, from the zero-initialised structure
    // unless accept wrote to it.
    CopyMemory(address, &a.sin_addr, 4);
    *portNet = a.sin_port;
    return s;
}

int CloseSocket(NetSocket s) { return closesocket(s); }
int LastError() { return WSAGetLastError(); }
uint32_t InetAddr(const char *text) { return inet_addr(text); }

int Entry(const hostent *h, NetHostEntry *entry)
{
    if (!h) return -1;
    *entry = NetHostEntry{h->h_addrtype, h->h_length, {}};
    // At most four bytes of the first address are copied; the type and length pass through, so the
    // caller can refuse anything but a 4-byte IPv4 entry, and an entry with no addresses leaves
    // First zeroed.
    if (h->h_addr_list && h->h_addr_list[0]) CopyMemory(entry->First, h->h_addr_list[0], h->h_length < 4 ? h->h_length : 4);
    return 0;
}

int HostByName(const char *name, NetHostEntry *entry) { return Entry(gethostbyname(name), entry); }
int HostByAddr(const uint8_t *address, NetHostEntry *entry)
{
    return Entry(gethostbyaddr((const char *)address, 4, AF_INET), entry);
}

int Start() { return InitNetWork(nullptr); }

int PumpWindow(void *window)
{
    // Right after a message pass that emptied the queue, a look would find it
    // empty again.
    if (TakeEmptiedQueueMark()) return 0;
    MSG m;
    // Only messages for this window and its children are removed; the loop also takes messages
    // that the dispatched handlers post, and ends when none is left.
    while (PeekMessageA(&m, (HWND)window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}

int OnWindowThread(void *window) { return GetWindowThreadProcessId((HWND)window, nullptr) == GetCurrentThreadId(); }
int Milliseconds() { return GetMillisecondCount(); }
int WindowClosing() { return IsWindowClosing(); }
int CharsetIndex() { return GetCharsetMode(); }

int WriteToFile(void *file, const void *data, int size)
{
    DWORD written = 0;
    return WriteFile((HANDLE)file, data, (DWORD)size, &written, nullptr) ? (int)written : -1;
}

int CloseFile(void *file) { return CloseHandle((HANDLE)file) ? 0 : -1; }

}  // namespace

// Positional initialisation: the order must match the fields of NetworkCallTable, so that
// NetworkCalls->Connect reaches ConnectTo.
static const NetworkCallTable PlatformNetworkCalls = {
    TcpSocket,
    ConnectTo,
    Receive,
    Send,
    AsyncSelect,
    AcceptFrom,
    CloseSocket,
    LastError,
    InetAddr,
    HostByName,
    HostByAddr,
    Start,
    PumpWindow,
    OnWindowThread,
    Milliseconds,
    WindowClosing,
    CharsetIndex,
    WriteToFile,
    CloseFile,
};

const NetworkCallTable *NetworkCalls = &PlatformNetworkCalls;
