// The network module's state: the table of connection records that
// NetWorkHandles name, the live list, the check counter, the settings for new
// connections, and the window that receives the socket notifications.
#pragma once
#include "core/handle.h"
#include "network/ring_buffer.h"
#include "network/network_calls.h"
#include <stdint.h>

typedef ResourceHandle NetWorkHandle;

const int NetWorkSlots = 4096;           // slots that connections take
const int NetWorkListenSlot = 4096;      // the slot of a listening socket's record
const int NetWorkTableSize = 4097;
const int NetWorkDefaultPort = 10001;
const int NetWorkDefaultTimeout = 2000;  // ms, what a time-out setting of 0 stands for
const int NetWorkDrainMs = 1000;
// The largest message either side accepts; a longer outgoing queue leaves as
// several messages.
const int NetWorkMaxMessage = 64 * 1024 * 1024;

struct NetWorkRecord {
    int Used;
    int Error;           // the receive ring could not take a message: every operation refuses
    int Connected;
    int LossSeen;
    int ByConnect;
    int ByAccept;
    int LengthPrefixed;
    int AutoClose;
    int CheckValue;
    NetSocket Socket;
    int IncomingLeft;    // 0: a length word comes next
    // The bytes of a length word that has come in part, taken out of the socket
    // all the same (a receive of the rest finishes it).
    uint8_t IncomingWord[4];
    int LengthBytesReceived;
    RingBuffer Recv;     // complete messages, then the part of the current one
    int IncomingLength;
    int Completed;       // bytes of complete messages not yet read
    RingBuffer SendRing;
    int OutgoingLeft;    // the length word is sent from here
    int LengthBytesUnsent;
    uint8_t PeerAddress[4];
    int PeerPort;        // network byte order
    HandleListNode Node;
    // The socket index: the next record in the same bucket, and whether the
    // record is in the index (from its socket's creation until it is unlinked).
    NetWorkRecord *IndexNext;
    int Indexed;
    // 0 once a receive found the socket empty, until the next FD_READ: Winsock
    // posts one after any receive when data arrives, so until then asking the
    // socket again would find nothing.
    int MayRead;
};

const int NetWorkIndexBuckets = 8192;
const int NetWorkPendingLimit = 4097;

struct NetWorkState {
    int Started;
    NetWorkRecord *Table[NetWorkTableSize];
    HandleListNode Head, Tail;
    int Counter;
    int ConnectTimeout;  // 0 stands for NetWorkDefaultTimeout
    uint8_t OwnAddress[4];
    void *ParentWindow;
    void *Window;
    int WindowDestroyed;
    int LengthPrefixMode;
    int AutoCloseMode;
    int RecvBusy;
    int SendBusy;
    // Records by socket, beside the live list, so that a notification finds its
    // record without walking thousands of connections.
    NetWorkRecord *Index[NetWorkIndexBuckets];
    // Sockets closed off the window's thread: closed by that thread's next pump,
    // after the notifications already queued for them, so that no socket value is
    // reused while a notification for it waits.
    NetSocket PendingClose[NetWorkPendingLimit];
    int PendingCount;
};

extern NetWorkState Net;

// Clears the whole state (table, list, counter, time-out, window, pending
// closes) and puts both settings back on; a start keeps the settings and the
// time-out that were there.
void ResetNetWorkState(bool keepSettings = false);

// The record of a valid handle, whatever the started flag says; null otherwise.
NetWorkRecord *GetNetWorkRecord(NetWorkHandle handle);
NetWorkHandle MakeNetWorkHandle(int slot, int counter);
// The first empty slot among the connection slots, or -1.
int FindFreeNetWorkSlot();
// Puts a new zeroed record into the slot and the live list under the handle
// that carries the check counter's current value; both rings empty.
NetWorkRecord *CreateNetWorkRecord(int slot);
// The connection is made: the record keeps the counter its handle carries and
// the counter advances.
NetWorkHandle EstablishNetWorkRecord(NetWorkRecord *record);
// Takes the record out of the list, the index and its slot and frees it.
void DestroyNetWorkRecord(NetWorkRecord *record);
void IndexNetWorkSocket(NetWorkRecord *record, NetSocket socket);
// The newest live record whose socket is the given one, or null.
NetWorkRecord *FindNetWorkRecordBySocket(NetSocket socket);
// Tests: 1 makes the lookup walk the live list as the index's reference.
extern int NetWorkIndexDisabled;

// Stops the notifications and closes the socket: on the window's thread after
// the notifications already queued have reached the record; on another thread
// at the window thread's next pump.
void ShutNetWorkSocket(NetWorkRecord *record);
void ClosePendingNetWorkSockets();

int LogNetWorkError(const char *format, ...);
int WriteNetWorkLog(const char *text);
int IncreaseNetWorkLogIndent();
int DecreaseNetWorkLogIndent();

// Milliseconds since a reading of the clock, across its wrap.
int NetWorkElapsed(int start);

// Starts the module when it is not started (refused while the main window
// closes); 1 when it is started afterwards.
int EnsureNetWorkStarted();
