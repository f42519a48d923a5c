// The real DirectInput of the platform, through library start and end: the
// start's report, the devices given back at the end, start after end, and the
// keyboard and mouse devices fed by SendInput. Run once more with DirectInput 7
// disabled (the test entry "input_dinput8_tests"), start takes DirectInput 8.
#include "core/core_state.h"
#include "core/lock.h"
#include "core/memory.h"
#include "input/input.h"
#include "input/input_state.h"
#include "log_capture.h"
#include "log_text.h"
#include "morva/morva.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>

using std::string;

namespace {

bool Version7Disabled()
{
    const char *overrides = getenv("WINEDLLOVERRIDES");
    return overrides && strstr(overrides, "dinput=d") && !strstr(overrides, "dinput8=d");
}

void Pump(int ms)
{
    DWORD end = GetTickCount() + ms;
    do {
        ProcessMessage();
        Sleep(1);
    } while ((int)(end - GetTickCount()) > 0);
}

void SendKey(WORD vk, WORD scan, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

// Waits, pumping, until the event is signalled; false after ms.
bool WaitPumping(HANDLE event, int ms)
{
    DWORD end = GetTickCount() + ms;
    while (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) {
        if ((int)(end - GetTickCount()) <= 0) return false;
        ProcessMessage();
        Sleep(2);
    }
    return true;
}

struct RealInput : testing::Test {
    std::unique_ptr<LogCapture> log;
    bool started = false;

    void SetUp() override
    {
        Sys = SystemState{};
        Core = CoreState{};
        Sys.WindowMode = 1;
        Sys.NoSound = 1;     // nothing here listens or draws
        Sys.NoGraphics = 1;
        Sys.AlwaysRun = 1;   // the step must not park while another window is in front
        memset(&Input, 0, sizeof Input);
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        End();
        log.reset();
    }
    void Start()
    {
        ASSERT_EQ(ApiInitLibrary(), 0);
        started = true;
        EnterLibraryLock();
        SetForegroundWindow(Sys.MainWindow);
        Pump(50);
    }
    void End()
    {
        if (!started) return;
        started = false;
        LeaveLibraryLock();
        ApiEndLibrary();
    }

    // Z pressed and released through SendInput reaches the keyboard's state,
    // its buffer and its event.
    void ExpectKeyboardSeesZ()
    {
        IDirectInputDevice7A *keyboard = Input.Keyboard;
        ASSERT_NE(keyboard, nullptr);
        DIDEVICEOBJECTDATA data[32];
        DWORD n = 32;
        keyboard->GetDeviceData(sizeof data[0], data, &n, 0);  // whatever came before
        ResetEvent(Input.KeyboardEvent);

        SendKey('Z', 0x2C, false);
        ASSERT_TRUE(WaitPumping(Input.KeyboardEvent, 3000)) << "the keyboard event was not signalled";
        BYTE keys[256] = {};
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_TRUE(keys[DIK_Z] & 0x80);
        n = 32;
        ASSERT_EQ(keyboard->GetDeviceData(sizeof data[0], data, &n, 0), DI_OK);
        bool down = false;
        for (DWORD i = 0; i < n; i++) down |= data[i].dwOfs == 0x2C && (data[i].dwData & 0x80);
        EXPECT_TRUE(down) << n << " buffered entries, none for Z down";

        SendKey('Z', 0x2C, true);
        DWORD end = GetTickCount() + 3000;
        do {
            Pump(5);
            keyboard->GetDeviceState(sizeof keys, keys);
        } while ((keys[DIK_Z] & 0x80) && (int)(end - GetTickCount()) > 0);
        EXPECT_FALSE(keys[DIK_Z] & 0x80);
    }
};

const std::vector<string> StartReport = {
    "DirectInput関係初期化処理\r\n", "DirectInput7 の取得中... 成功\r\n", "引き続き初期化処理... 初期化成功\r\n",
    "ジョイパッドの初期化... \r\n", "ジョイパッドの初期化は正常に終了しました\r\n", "マウスデバイスの初期化... 初期化成功\r\n",
    "キーボードデバイスの初期化... 初期化成功\r\n", "DirectInput 関連の初期化は正常に終了しました\r\n"};

}  // namespace

TEST_F(RealInput, StartsOnDirectInput7AndGivesEverythingBackAtTheEnd)
{
    if (Version7Disabled()) GTEST_SKIP() << "DirectInput 7 is disabled in this run";
    Start();
    string text = log->File();
    EXPECT_TRUE(InOrder(text, StartReport)) << text;
    EXPECT_EQ(Input.DirectInput8, 0);
    EXPECT_EQ(Input.PadCount, 0);  // no game controller here
    ASSERT_NE(Input.Mouse, nullptr);
    ASSERT_NE(Input.Keyboard, nullptr);
    EXPECT_NE(Input.KeyboardEvent, nullptr);

    // Started already: nothing more is done or written.
    EXPECT_EQ(InitInput(), 0);
    EXPECT_EQ(log->File(), text);

    // Our own references outlive the end's; each must then be the last one.
    IUnknown *object = Input.DirectInput;
    IDirectInputDevice7A *mouse = Input.Mouse, *keyboard = Input.Keyboard;
    object->AddRef();
    mouse->AddRef();
    keyboard->AddRef();
    End();
    EXPECT_EQ(Input.DirectInput, nullptr);
    EXPECT_EQ(keyboard->Release(), 0u);
    EXPECT_EQ(mouse->Release(), 0u);
    EXPECT_EQ(object->Release(), 0u);
    text = log->File();
    EXPECT_NE(text.find("DirectInput 関連の終了処理... 完了\r\n"), string::npos);
    EXPECT_NE(text.find("Alloc num:0\r\n"), string::npos) << text;

    // Start, end, start.
    log->Clear();
    Start();
    EXPECT_TRUE(InOrder(log->File(), StartReport));
    EXPECT_NE(Input.Keyboard, nullptr);
}

TEST_F(RealInput, KeyboardDeviceSeesSendInputAlsoAfterReactivation)
{
    Start();
    ASSERT_EQ(Sys.WindowActive, 1);
    ExpectKeyboardSeesZ();

    // Another window takes the foreground and gives it back.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    Pump(100);
    EXPECT_EQ(Sys.WindowActive, 0);
    SetForegroundWindow(Sys.MainWindow);
    Pump(100);
    EXPECT_EQ(Sys.WindowActive, 1);
    DestroyWindow(other);
    Pump(50);
    ExpectKeyboardSeesZ();
}

TEST_F(RealInput, MouseDeviceSeesSendInputMoves)
{
    Start();
    IDirectInputDevice7A *mouse = Input.Mouse;
    ASSERT_NE(mouse, nullptr);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIMOUSESTATE2 state;
    mouse->GetDeviceState(sizeof state, &state);  // counts are relative: start from here

    // A move away from the nearer edges (at an edge it would be clamped to
    // nothing; the device counts what the cursor did).
    POINT at;
    GetCursorPos(&at);
    int dx = at.x < GetSystemMetrics(SM_CXSCREEN) / 2 ? 20 : -20;
    int dy = at.y < GetSystemMetrics(SM_CYSCREEN) / 2 ? 10 : -10;
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = dx;
    in.mi.dy = dy;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    LONG x = 0, y = 0;
    DWORD end = GetTickCount() + 3000;
    // Sent again now and then: the device may begin to listen a moment after
    // it was acquired.
    for (int i = 0; (x * dx <= 0 || y * dy <= 0) && (int)(end - GetTickCount()) > 0; i++) {
        if (i % 20 == 0) SendInput(1, &in, sizeof in);
        Pump(5);
        ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
        x += state.lX;
        y += state.lY;
    }
    // The system may scale the counts; the direction is what holds.
    EXPECT_GT(x * dx, 0) << x;
    EXPECT_GT(y * dy, 0) << y;
    mouse->Unacquire();
}

TEST_F(RealInput, DirectInput8TakesOverWhenVersion7IsRefused)
{
    if (!Version7Disabled()) GTEST_SKIP() << "runs as input_dinput8_tests, with DirectInput 7 disabled";
    Start();
    string text = log->File();
    EXPECT_TRUE(InOrder(text, {"DirectInput関係初期化処理\r\n", "DirectInput7 の取得中... 取得に失敗。\r\n",
                               "エラーコード 0x80070005\r\n", "DirectInput8 の取得を試みます...成功\r\n",
                               "引き続き初期化処理... 初期化成功\r\n", "マウスデバイスの初期化... 初期化成功\r\n",
                               "キーボードデバイスの初期化... 初期化成功\r\n",
                               "DirectInput 関連の初期化は正常に終了しました\r\n"}))
        << text;
    EXPECT_EQ(Input.DirectInput8, 1);
    EXPECT_EQ(Input.PadCount, 0);
    EXPECT_NE(Input.Mouse, nullptr);
    EXPECT_NE(Input.Keyboard, nullptr);  // the keyboard and mouse tests run on them in the same run
    End();
    EXPECT_NE(log->File().find("DirectInput 関連の終了処理... 完了\r\n"), string::npos);
}
