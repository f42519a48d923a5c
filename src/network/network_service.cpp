#include "network/network_service.h"
#include "core/log.h"

int InitHttp() { return 0; }
int EndHttp() { return 0; }
int EndNetWork() { return 0; }
int PumpNetWorkWindow(int) { return 0; }
int StepAllDownloads() { return 0; }

// The main window passes on socket notifications from any sender; with no
// connection open, no socket is known.
LRESULT DispatchSocketEvent(HWND, UINT, WPARAM, LPARAM)
{
    WriteLogText("通信エラー No.1\n");
    return 0;
}
