// What the rest of the library may call of the network (downloads: http.h).
// TCP connections named by NetWorkHandles: 4-byte length-prefixed messages over
// the connection's rings, or raw bytes. Every operation runs under the library
// lock; notifications reach the records through the network window's pump.
#pragma once
#include "network/network_state.h"
#include <stdint.h>

// Closes every connection, the network window and Windows Sockets
// (network_window.cpp; its start, InitNetWork, is there too). 0.
int EndNetWork();

// The socket layer: the pump (closeLost 1 closes lost and failed connections
// first), the notification handler of the network window and of the main
// window, and the two halves of the framing.
int PumpNetWorkWindow(int closeLost);
intptr_t DispatchSocketEvent(void *window, unsigned message, uintptr_t socket, intptr_t event);
int RecvSocket(NetWorkHandle handle);
int SendSocket(NetWorkHandle handle);
// The same, for an operation that has just pumped the window: a second pump
// with nothing in between would only cost another trip to the system.
int RecvSocketAfterPump(NetWorkHandle handle);
int SendSocketAfterPump(NetWorkHandle handle);

// Addresses are 4 bytes in network order, first octet first; ports are host
// order numbers (-1 for 10001).
int ResolveHostAddress(const char *name, uint8_t *address);
NetWorkHandle OpenNetWorkConnection(const uint8_t *address, int port);
// The same without taking over a live connection to the same address and port:
// each download has a connection of its own.
NetWorkHandle OpenNetWorkConnectionAlone(const uint8_t *address, int port);
int AcceptNetWork();
int CloseNetWorkHandle(NetWorkHandle handle);
// Closes every record of the table, the listening slot's included.
int CloseAllNetWorkHandles();
int GetNetWorkAcceptState(NetWorkHandle handle);
int GetNetWorkDataLength(NetWorkHandle handle);
int NetWorkRecv(NetWorkHandle handle, void *buffer, int size);
int NetWorkRecvToPeek(NetWorkHandle handle, void *buffer, int size);
int NetWorkSend(NetWorkHandle handle, const void *data, int length);

int SetNetWorkLengthPrefixMode(int flag);
int GetNetWorkLengthPrefixMode();
int SetNetWorkAutoClose(int flag);
int GetNetWorkAutoClose();
