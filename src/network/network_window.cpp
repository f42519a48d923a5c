/*
 * Starts Windows Sockets 1.1, records the host's first IPv4 address, and makes a hidden child
 * window whose procedure hands the socket notification message to DispatchSocketEvent. InitNetWork
 * fills the shared Net record in order: address, Started, parent, then window; a failed window
 * step undoes the class and Winsock. EndNetWork closes every handle, has the window destroy itself
 * through a posted WM_CLOSE, then resets Net and releases Winsock and the class. The static checks
 * tie the module's own constant names to Winsock's values.
 */
#include "network/network_window.h"
#include "network/network.h"
#include "core/log.h"
#include "window/message_step.h"
#include <winsock.h>

// The rest of the module uses its own names for these values; the build stops here if any of them
// differs from Winsock's.
static_assert(FD_READ == NetEventRead && FD_WRITE == NetEventWrite && FD_ACCEPT == NetEventAccept &&
                  FD_CONNECT == NetEventConnect && FD_CLOSE == NetEventClose,
              "the event codes are Winsock's");
static_assert(WSAEWOULDBLOCK == NetWouldBlock && MSG_PEEK == NetRecvPeek && AF_INET == NetAddressFamilyInet &&
                  WM_USER + 261 == NetSocketMessage && INADDR_NONE == NetAddressNone,
              "the Winsock values are Winsock's");
static_assert(sizeof(SOCKET) == sizeof(NetSocket) && INVALID_SOCKET == NetInvalidSocket, "a socket is a handle");

int (*NetWorkStartFailureHook)(const char *call);

static const char NetWorkClass[] = "WinSockProc";

// With no hook set every step proceeds; a non-zero answer makes the named step act as if its
// system call had failed.
static bool StepFails(const char *call) { return NetWorkStartFailureHook && NetWorkStartFailureHook(call); }

// A failed window step ends what the start made, so that the next lookup or
// connect tries again.
static int FailStart(const char *text, bool classRegistered)
{
    // False when RegisterClassA itself failed, so only a class that was registered is
    // unregistered.
    if (classRegistered) UnregisterClassA(NetWorkClass, GetModuleHandleA(nullptr));
    ResetNetWorkState(true);
    WSACleanup();
    WriteNetWorkLog(text);
    DecreaseNetWorkLogIndent();
    return -1;
}

int InitNetWork(HWND parent)
{
    // A second call while started returns 0 and keeps the first call's parent and window.
    if (Net.Started) return 0;
    WriteNetWorkLog("ネットワーク関連を初期化します\n");
    IncreaseNetWorkLogIndent();
    WSADATA data;
    // 0x0101 asks for version 1.1: low byte major, high byte minor.
    if (WSAStartup(0x0101, &data) != 0) {
        WriteNetWorkLog("WinSock.DLLが導入されていません\n");
        DecreaseNetWorkLogIndent();
        return -1;
    }
    // A DLL that cannot give exactly 1.1 is released again before the failure is reported.
    if (data.wVersion != 0x0101) {
        WSACleanup();
        WriteNetWorkLog("Winsock.DLLのバージョンが違います\n");
        DecreaseNetWorkLogIndent();
        return -1;
    }
    // The own address stays all zero when the host name or its lookup fails; only the first 4-byte
    // address of the list is kept.
    uint8_t own[4] = {};
    char name[256];
    if (gethostname(name, sizeof name) == 0) {
        hostent *h = gethostbyname(name);
        if (h && h->h_addr_list && h->h_addr_list[0] && h->h_length >= 4) CopyMemory(own, h->h_addr_list[0], 4);
    }

    ResetNetWorkState(true);
    CopyMemory(Net.OwnAddress, own, 4);
    Net.Started = 1;
    Net.ParentWindow = parent;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WinSockProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    wc.lpszClassName = NetWorkClass;
    if (StepFails("RegisterClassA") || !RegisterClassA(&wc))
        return FailStart("ネットワーク処理用の子ウインドウクラスの登録に失敗しました\n", false);

    // A WS_CHILD window needs a parent, so the library's main window is used when none was given.
    HWND window = StepFails("CreateWindowExA")
                      ? nullptr
                      : CreateWindowExA(WS_EX_TRANSPARENT, NetWorkClass, NetWorkClass, WS_CHILD | WS_MINIMIZE, 0, 0, 0,
                                        0, parent ? parent : GetMainWindow(), nullptr, instance, nullptr);
    if (!window) return FailStart("ネットワーク処理用の子ウインドウの作成に失敗しました\n", true);
    Net.Window = window;
    Net.WindowDestroyed = 0;
    DecreaseNetWorkLogIndent();
    WriteNetWorkLog("初期化を完了しました \n");
    return 0;
}

int EndNetWork()
{
    if (!Net.Started) return 0;
    WriteNetWorkLog("ネットワーク関連の終了処理を行います \n");
    CloseAllNetWorkHandles();
    if (Net.Window) {
        // WinSockProc answers WM_CLOSE with DestroyWindow; the pump delivers it, and WM_DESTROY
        // then sets WindowDestroyed.
        PostMessageA((HWND)Net.Window, WM_CLOSE, 0, 0);
        if (!Net.WindowDestroyed) PumpNetWorkWindow(0);
    }
    ClosePendingNetWorkSockets();
    ResetNetWorkState();
    WSACleanup();
    UnregisterClassA(NetWorkClass, GetModuleHandleA(nullptr));
    WriteNetWorkLog("ネットワーク関連の終了処理は完了しました\n");
    return 0;
}

LRESULT CALLBACK WinSockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        Net.WindowDestroyed = 1;
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        break;
    case WM_USER + 261:
        return DispatchSocketEvent(window, message, wParam, lParam);
    default:
        break;
    }
    // WM_CLOSE and WM_DESTROY also reach the default procedure after their own step.
    return DefWindowProcA(window, message, wParam, lParam);
}
