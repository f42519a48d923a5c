// Test-only entry: nothing in the library makes a listening socket, so tests
// put a listening record into the listening slot over a socket they made, and
// FD_ACCEPT then reaches AcceptNetWork.
#pragma once
#include "network/network.h"

NetWorkHandle MakeNetWorkListenRecord(NetSocket socket);
