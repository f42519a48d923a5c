// The network entries that start, end, the window procedure and the message
// step call.
#pragma once
#include "network/http.h"
#include "network/network.h"

int EndNetWork();
