// The network entries that start, end, the window procedure and the message
// step call.
#pragma once
#include "network/network.h"

int InitHttp();
int EndHttp();
int EndNetWork();
int StepAllDownloads();
