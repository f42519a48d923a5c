// Input start and end over the fake DirectInput: the calls that open the
// mouse and keyboard, DirectInput 8 when 7 fails, the multimedia joysticks when
// both fail, the keyboard's non-fatal failures, the default key table, and the
// fatal failures, each in a child process.
#include "input_fixture.h"
#include "launcher_driver.h"
#include "core/log.h"
#include "log_text.h"
#include <stdlib.h>

using std::string;
using Calls = std::vector<string>;

// Shared by every test of the fixture: made in SetUpTestSuite and dropped in TearDownTestSuite, so
// each test clears it instead of making its own.
std::unique_ptr<LogCapture> FakeInputTest::log;
int FakeNow, ClockReads;
// Stands in for the Milliseconds slot. It returns FakeNow as it is, set to 1000 by SetUp, and
// counts each read in ClockReads so that a test can show a path never read the clock.
int FakeClock()
{
    ClockReads++;
    return FakeNow;
}

namespace {

// What opening the mouse and the keyboard asks of them, after the enumeration.
const Calls DeviceCalls = {"mouse.Create",
                           "mouse.SetDataFormat mouse2",
                           "mouse.SetCooperativeLevel 10",
                           "keyboard.Create",
                           "keyboard.SetDataFormat keyboard",
                           "keyboard.SetCooperativeLevel 10",
                           "keyboard.BufferSize.device 100",
                           "keyboard.SetEventNotification set",
                           "keyboard.Acquire"};

// Takes the first list by value so that the copy can be extended and returned; it builds the
// expected calls as a case's object calls followed by DeviceCalls.
Calls Join(Calls a, const Calls &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Faults are applied before the start; ObjectCalls are the calls expected on DI7 or DI8, Report
// the log lines expected in order, and Version8 the expected value of Input.DirectInput8.
struct StartCase {
    const char *Name;
    std::vector<std::pair<const char *, HRESULT>> Faults;
    Calls ObjectCalls;      // up to the enumeration
    std::vector<string> Report;
    int Version8;
};

// In "version 7 refused" no DI7 object is ever made, so there is nothing to release before
// DI8.Create, and the log gives the refusal's code in hex. In "version 7 not initialized" DI7 was
// made, so "DI7.Released" comes between its Initialize and DI8.Create.
const StartCase StartCases[] = {
    {"version 7", {}, {"DI7.Create", "DI7.Initialize 0x700", "DI7.EnumDevices 4 1"},
     {"DirectInput関係初期化処理\r\n", "\tDirectInput7 の取得中... 成功\r\n", "\t\t引き続き初期化処理... 初期化成功\r\n"},
     0},
    {"version 7 refused", {{"DI7.Create", REGDB_E_CLASSNOTREG}},
     {"DI7.Create", "DI8.Create", "DI8.Initialize 0x800", "DI8.EnumDevices 4 1"},
     {"\tDirectInput7 の取得中... 取得に失敗。\r\n", "\tエラーコード 0x80040154\r\n",
      "\tDirectInput8 の取得を試みます...成功\r\n", "\t\t引き続き初期化処理... 初期化成功\r\n"},
     1},
    {"version 7 not initialized", {{"DI7.Initialize", DIERR_OLDDIRECTINPUTVERSION}},
     {"DI7.Create", "DI7.Initialize 0x700", "DI7.Released", "DI8.Create", "DI8.Initialize 0x800",
      "DI8.EnumDevices 4 1"},
     {"\tDirectInput7 の取得中... 成功\r\n", "\t\t引き続き初期化処理... 初期化に失敗。DirectInput8 の取得を試みます...成功\r\n",
      "\t\t引き続き初期化処理... 初期化成功\r\n"},
     1},
};

}  // namespace

TEST_F(FakeInputTest, StartOpensTheMouseAndKeyboardOnVersion7Else8)
{
    for (const StartCase &c : StartCases) {
        SCOPED_TRACE(c.Name);
        // The fixture's SetUp runs once per TEST_F, not once per case, so each case clears Input,
        // the fakes and the log itself.
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        log->Clear();
        // With no count given, Fail makes the call fail on every try.
        for (const auto &f : c.Faults) Fake.Fail(f.first, f.second);
        ASSERT_EQ(StartWith(0), 0);
        // The calls are compared whole, so an extra call or a change in order fails the case.
        EXPECT_EQ(Fake.Calls, Join(c.ObjectCalls, DeviceCalls));
        EXPECT_EQ(Input.DirectInput8, c.Version8);
        EXPECT_EQ(Input.NoDirectInput, 0);
        string text = Log();
        EXPECT_TRUE(InOrder(text, c.Report)) << text;
        EXPECT_TRUE(InOrder(text, {"\tジョイパッドの初期化... \r\n", "\tジョイパッドの初期化は正常に終了しました\r\n",
                                   "\tマウスデバイスの初期化... 初期化成功\r\n",
                                   "\tキーボードデバイスの初期化... 初期化成功\r\n",
                                   "DirectInput 関連の初期化は正常に終了しました\r\n"}))
            << text;
        // The closing line sits at the heading's depth only if every level the start opened was
        // closed again.
        EXPECT_EQ(IndentOf(text, "DirectInput 関連の初期化は正常に終了しました"), IndentOf(text, "DirectInput関係"));
        // SetupTime comes from the fake clock, so it equals the 1000 that SetUp put in FakeNow.
        EXPECT_EQ(Input.SetupTime, FakeNow);

        // Started: a second start does nothing.
        size_t calls = Fake.Calls.size();
        // A second start returns 0 and adds no call, so the start checks whether input is already
        // running before it does anything.
        EXPECT_EQ(InitInput(), 0);
        EXPECT_EQ(Fake.Calls.size(), calls);

        // Devices are let go of in the reverse of their making: the keyboard before the mouse,
        // each unacquired before it is released, and the DirectInput object of whichever version
        // was used last.
        string object = c.Version8 ? "DI8" : "DI7";
        EXPECT_EQ(EndInput(), 0);
        EXPECT_EQ(Calls(Fake.Calls.begin() + calls, Fake.Calls.end()),
                  (Calls{"keyboard.Unacquire", "keyboard.Released", "mouse.Unacquire", "mouse.Released",
                         object + ".Released"}));
        EXPECT_EQ(Fake.Live(), Calls{});
        EXPECT_EQ(Input.DirectInput, nullptr);
        EXPECT_TRUE(Has(Log(), "DirectInput 関連の終了処理... 完了\r\n"));
        // Ending twice is harmless and still returns 0.
        EXPECT_EQ(EndInput(), 0);  // ended already
    }
}

TEST_F(FakeInputTest, OnlyPadOneHasDefaultKeys)
{
    ASSERT_EQ(StartWith(0), 0);
    // The first fourteen entries of pad 0 as Key1 and Key2 pairs; -1 marks no second key.
    const int keys[14][2] = {{0x50, 0xD0}, {0x4B, 0xCB}, {0x4D, 0xCD}, {0x48, 0xC8}, {0x2C, -1},
                             {0x2D, -1},   {0x2E, -1},   {0x1E, -1},   {0x1F, -1},   {0x20, -1},
                             {0x10, -1},   {0x11, -1},   {0x01, -1},   {0x39, -1}};
    for (int pad = 0; pad < MaxJoypads; pad++)
        for (int e = 0; e < KeyTableEntries; e++) {
            const KeyPadEntry &k = Input.KeyTable[pad][e];
            // All other entries, and every entry of pads 2 and up, must hold -1 in both keys.
            bool keyed = pad == 0 && e < 14;
            EXPECT_EQ(k.Key1, keyed ? keys[e][0] : -1) << pad << " " << e;
            EXPECT_EQ(k.Key2, keyed ? keys[e][1] : -1) << pad << " " << e;
            EXPECT_EQ(k.Unused1 | k.Unused2, 0);
        }
}

TEST_F(FakeInputTest, KeyboardEventAndPropertyFailuresAreNotFatal)
{
    // Times of -1 fails every try and 1 only the first; Result is the start's expected result and
    // Acquires the number of keyboard Acquire calls.
    struct {
        const char *Call;
        HRESULT Answer;
        int Times;
        int Result;
        int Acquires;
        const char *Text;
    } cases[] = {
        {"keyboard.SetEventNotification", E_FAIL, -1, 1, 0, "キーボードイベントのセットアップが失敗しました\r\n"},
        {"keyboard.SetEventNotification", DI_POLLEDDEVICE, -1, 0, 1, nullptr},
        {"keyboard.BufferSize.device", E_FAIL, -1, 0, 1, "キーボードのプロパティ設定に失敗しました\r\n"},
        {"keyboard.Acquire", DIERR_OTHERAPPHASPRIO, 1, 0, 2, nullptr},  // a second try succeeds
    };
    // E_FAIL from the notification gives 1 and no Acquire; DI_POLLEDDEVICE is a success code, so
    // the start gives 0 and acquires once; an Acquire refused once is tried again, which makes two
    // calls.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Call);
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        log->Clear();
        Fake.Fail(c.Call, c.Answer, c.Times);
        EXPECT_EQ(StartWith(0), c.Result);
        EXPECT_EQ(Fake.Count("keyboard.Acquire"), c.Acquires);
        string text = Log();
        if (c.Text) {
            EXPECT_TRUE(Has(text, c.Text)) << text;
        }
        // The report ends well only without the event's failure, and the keys
        // are filled only then; the log's levels are closed either way.
        EXPECT_EQ(Has(text, "DirectInput 関連の初期化は正常に終了しました"), c.Result == 0);
        // The key table is filled only when the start returns 0; otherwise it still holds the
        // memset's zeros.
        EXPECT_EQ(Input.KeyTable[0][0].Key1, c.Result == 0 ? 0x50 : 0);
        // A line written after the start lands at the heading's depth, which shows the start
        // closed its log levels even on the failing path.
        WriteLogText("next\n");
        EXPECT_EQ(IndentOf(Log(), "next"), IndentOf(text, "DirectInput関係初期化処理"));
        // The keyboard event still exists when its notification fails, so EndInput is what frees
        // it.
        EXPECT_NE(Input.KeyboardEvent, nullptr);
        EndInput();
        // Checked per case because the fixture's TearDown checks only after the last one.
        EXPECT_EQ(Fake.Live(), Calls{});
    }
}

// Both versions refused: the start turns to the multimedia joysticks and asks the fakes nothing.
// It logs 0 pads, yet PadCount becomes 8.
TEST_F(FakeInputTest, WithoutDirectInputTheMultimediaJoysticksAreCounted)
{
    Fake.Fail("DI7.Create", REGDB_E_CLASSNOTREG);
    Fake.Fail("DI8.Create", REGDB_E_CLASSNOTREG);
    ASSERT_EQ(StartWith(1), 0);  // the real joystick query: nothing answers here
    string text = Log();
    EXPECT_TRUE(InOrder(text, {"DirectInput関係初期化処理\r\n", "\tDirectInput7 の取得中... 取得に失敗。\r\n",
                               "\tエラーコード 0x80040154\r\n",
                               "\tDirectInput8 の取得を試みます...取得に失敗。DirectInput を使用しません。\r\n",
                               "\tパッドの数は 0 個です\r\n", "入力関連の初期化をしました\r\n"}))
        << text;
    EXPECT_EQ(IndentOf(text, "入力関連の初期化をしました"), IndentOf(text, "DirectInput関係"));
    EXPECT_EQ(Input.DirectInput, MultimediaJoystickMark);
    EXPECT_EQ(Input.PadCount, 8);
    EXPECT_EQ(Input.NoDirectInput, 1);
    // The default key table is filled on this path too.
    EXPECT_EQ(Input.KeyTable[0][4].Key1, 0x2C);

    // The activation and vibration operations touch nothing.
    size_t calls = Fake.Calls.size();
    // With a vibration requested, none of these make a fake call or read the clock; the end leaves
    // the flag set, and SetupJoypads and ReleaseJoypads return -1.
    Input.Pads[0].VibrationRequested = 1;
    EXPECT_EQ(UpdateJoypadVibrationTimers(), 0);
    EXPECT_EQ(ApplyJoypadVibration(), 0);
    EXPECT_EQ(ReacquireInputDevices(), 0);
    Activate(false);
    Activate(true);
    EXPECT_EQ(ClockReads, 0);
    EXPECT_EQ(EndJoypadVibration(1), 0);
    EXPECT_EQ(Input.Pads[0].VibrationRequested, 1);
    EXPECT_EQ(SetupJoypads(), -1);
    EXPECT_EQ(ReleaseJoypads(), -1);
    EXPECT_EQ(Fake.Calls.size(), calls);

    // The end keeps the flag: the next start goes straight to the joysticks.
    EXPECT_EQ(EndInput(), 0);
    EXPECT_TRUE(Has(Log(), "入力関連の終了処理... 完了\r\n"));
    EXPECT_EQ(Input.DirectInput, nullptr);
    log->Clear();
    EXPECT_EQ(InitInput(), 0);
    EXPECT_EQ(Fake.Calls.size(), calls);
    text = Log();
    EXPECT_FALSE(Has(text, "DirectInput関係初期化処理"));
    EXPECT_TRUE(InOrder(text, {"\tパッドの数は 0 個です\r\n", "入力関連の初期化をしました\r\n"})) << text;
    EXPECT_EQ(IndentOf(text, "入力関連の初期化をしました"), IndentOf(text, "パッドの数は") - 1);
    EXPECT_EQ(Input.PadCount, 8);
}

namespace {
// Three joysticks answer, the fourth does not; the first and third have both
// a Z and an R axis.
std::vector<UINT> JoysticksAsked;
// Records every id asked. Ids 0 to 2 answer with the caps in axes, and any higher id answers
// unplugged; id 2 also has U, id 1 lacks R.
MMRESULT ThreeJoysticks(UINT id, JOYCAPSA *caps)
{
    JoysticksAsked.push_back(id);
    const UINT axes[3] = {JOYCAPS_HASZ | JOYCAPS_HASR, JOYCAPS_HASZ, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU};
    if (id >= 3) return JOYERR_UNPLUGGED;
    caps->wCaps = axes[id];
    return JOYERR_NOERROR;
}
}  // namespace

// Setting NoDirectInput before the start goes straight to the multimedia query. Ids 0 to 3 are
// asked, three answer, and HasZAndR comes out 1, 0, 1: the U of id 2 makes no difference. PadCount
// is still 8, and no fake is called.
TEST_F(FakeInputTest, TheMultimediaModeNotesWhichJoysticksHaveZAndR)
{
    Input.NoDirectInput = 1;
    JoysticksAsked.clear();
    calls.Calls.JoystickCaps = ThreeJoysticks;
    ASSERT_EQ(InitInput(), 0);
    EXPECT_EQ(JoysticksAsked, (std::vector<UINT>{0, 1, 2, 3}));
    EXPECT_TRUE(Has(Log(), "パッドの数は 3 個です\r\n"));
    EXPECT_EQ(Input.PadCount, 8);  // whatever answered
    const int expected[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(Input.Pads[i].HasZAndR, expected[i]) << i;
    EXPECT_EQ(Fake.Calls, Calls{});
}

// The fatal failures of the mouse and keyboard end the process; the child
// runs this with MORVA_INPUT_FATAL naming the call that fails.
TEST(FatalInput, Child)
{
    // Does its work only when the parent passes a call name; under a plain run it skips.
    const char *call = getenv("MORVA_INPUT_FATAL");
    if (!call) GTEST_SKIP() << "runs only as the child of FatalDeviceFailuresEndTheProcess";
    LogCapture log;
    Fake.Reset();
    // Each release writes a log line, so the parent can check the order of releases in the child's
    // log.
    Fake.LogReleases = true;
    Fake.Fail(call);
    // One controller, so pad1 and its two effects exist before the mouse and keyboard are opened.
    Fake.Controllers = 1;
    InputCallsInPlace calls;
    calls.Calls.CreateObject = CreateFakeDirectInput;
    // The start is meant to end the process here; coming back counts as a failure.
    InitInput();
    ADD_FAILURE() << "the start came back";
}

// For each failing call, runs this same program filtered to FatalInput.Child, expects exit code
// 0xFFFFFFFF, and reads the child's log.
TEST(FatalInput, FatalDeviceFailuresEndTheProcess)
{
    struct {
        const char *Call;
        const char *Text;
        bool MouseMade, KeyboardMade;
    } cases[] = {
        {"mouse.Create", "マウスデバイスの取得に失敗しました\r\n", false, false},
        {"mouse.SetDataFormat", "マウスデバイスのデータ形式の設定に失敗しました\r\n", true, false},
        {"mouse.SetCooperativeLevel", "マウスデバイスの協調レベルの設定に失敗しました\r\n", true, false},
        {"keyboard.Create", "キーボードデバイスの取得に失敗しました\r\n", true, false},
        {"keyboard.SetDataFormat", "キーボードデバイスのデータ形式の設定に失敗しました\r\n", true, true},
        {"keyboard.SetCooperativeLevel", "キーボードデバイスの協調レベルの設定に失敗しました\r\n", true, true},
        {"keyboard.Acquire", "キーボードデバイスの取得に失敗しました\r\n", true, true},
    };
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The path is quoted so that a path with spaces stays one argument.
    const string command = string("\"") + exe + "\" --gtest_filter=FatalInput.Child";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Call);
        // Set only for the launch and cleared right after, so the next case and this process do
        // not inherit it.
        SetEnvironmentVariableA("MORVA_INPUT_FATAL", c.Call);
        // Each call gets its own run directory, so each child's log stays apart.
        Launched child = StartLauncher(command.c_str(), RunDir((string("fatal-") + c.Call).c_str()));
        SetEnvironmentVariableA("MORVA_INPUT_FATAL", nullptr);
        EXPECT_EQ(WaitForExit(child, 60000), 0xFFFFFFFFu);
        string text = ReadLog(child);
        // Everything made is given back before the text is written.
        size_t fatal = text.find(c.Text);
        ASSERT_NE(fatal, string::npos) << text;
        // The pad's constant, sine and device are released first, then the keyboard and mouse if
        // they were made, and DI7 last. A failed Create means that device was never made, and no
        // keyboard exists yet when the mouse fails.
        Calls released = {"released pad1.constant\r\n", "released pad1.sine\r\n", "released pad1\r\n"};
        if (c.KeyboardMade) released.push_back("released keyboard\r\n");
        if (c.MouseMade) released.push_back("released mouse\r\n");
        released.push_back("released DI7\r\n");
        EXPECT_TRUE(InOrder(text.substr(0, fatal), released)) << text;
    }
}
