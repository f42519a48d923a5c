// Every call that the connections and downloads make outside their own records
// goes through this table: the Windows Sockets calls, the lookups, and the few
// services of the network window, of the library and of files. The framing and the operations hold
// no Windows header, so they also build natively, where tests and fuzz targets
// fill the table with scripted sockets.
#pragma once
#include <stdint.h>

typedef uintptr_t NetSocket;
const NetSocket NetInvalidSocket = ~(NetSocket)0;

// The Windows Sockets values the network code relies on.
const int NetSocketError = -1;
const int NetWouldBlock = 10035;        // WSAEWOULDBLOCK
const int NetRecvPeek = 2;              // MSG_PEEK
const int NetAddressFamilyInet = 2;     // AF_INET
const uint32_t NetAddressNone = 0xFFFFFFFFu;  // INADDR_NONE, as inet_addr answers a text it refuses
const long NetEventRead = 1, NetEventWrite = 2, NetEventAccept = 8, NetEventConnect = 16, NetEventClose = 32;

// The notification message posted to the network window.
const unsigned NetSocketMessage = 0x0400 + 261;  // WM_USER + 261

// What a host lookup answered: the entry's address type and length and its
// first address (the first 4 bytes of it).
struct NetHostEntry {
    int AddressType;
    int AddressLength;
    uint8_t First[4];
};

struct NetworkCallTable {
    // Windows Sockets. Recv and Send answer the byte count or NetSocketError;
    // LastError is then the reason.
    NetSocket (*Socket)();  // a TCP socket
    int (*Connect)(NetSocket s, const uint8_t *address, uint16_t portNet);
    int (*Recv)(NetSocket s, void *buffer, int size, int flags);
    int (*Send)(NetSocket s, const void *data, int size);
    int (*AsyncSelect)(NetSocket s, void *window, unsigned message, long events);
    NetSocket (*Accept)(NetSocket listener, uint8_t *address, uint16_t *portNet);
    int (*CloseSocket)(NetSocket s);
    int (*LastError)();
    // Lookups: InetAddr answers NetAddressNone for a text that is not a dotted
    // address; the host lookups answer 0 with an entry, -1 when none is found.
    uint32_t (*InetAddr)(const char *text);
    int (*HostByName)(const char *name, NetHostEntry *entry);
    int (*HostByAddr)(const uint8_t *address, NetHostEntry *entry);
    // The network window and the library around it.
    int (*Start)();                          // the lazy start: InitNetWork with no parent
    int (*PumpWindow)(void *window);         // dispatches every waiting message of the window
    int (*OnWindowThread)(void *window);     // 1 on the thread that pumps the window
    int (*Milliseconds)();
    int (*WindowClosing)();                  // 1 once the main window is closing
    int (*CharsetIndex)();                   // 2 when every byte from 0x80 up leads a character
    // The file a download writes its body to.
    int (*WriteFile)(void *file, const void *data, int size);
    int (*CloseFile)(void *file);
};

// The table in use: at first the platform's own (the real calls on Windows; on
// the host, calls that fail until a test puts a table of its own in place).
extern const NetworkCallTable *NetworkCalls;
