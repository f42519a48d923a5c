// The network entries that start, end, the window procedure and the message
// step call. Until connections and downloads exist they are empty steps that
// answer as a network that was never started does.
#pragma once
#include <windows.h>

int InitHttp();
int EndHttp();
int EndNetWork();
int PumpNetWorkWindow(int closeLost);
int StepAllDownloads();
LRESULT DispatchSocketEvent(HWND window, UINT message, WPARAM socket, LPARAM event);
