// Library start and end through the public entries: the steps in their fixed
// orders (seen through the step trace), the settings that leave steps out, the
// refusals, the clean-up of a failed start, and the lock of the public layer.
#include "core/core_state.h"
#include "window_fixture.h"
#include "core/library.h"
#include "graphics/display.h"
#include "morva/morva.h"
#include "window/step_trace.h"
#include "window_calls_override.h"
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Steps;
void RecordStep(const char *step) { Steps.push_back(step); }

const std::vector<std::string> StartSteps = {
    "BuildYuvToRgbTables", "InitArchives",   "InstallFileAccessTable", "GetDataFileDir",     "StartLogFile",
    "LogSystemInfo",       "FillStreamTables", "RegisterGraphRestoreHandler", "InitCom",         "InitSystem",
    "InitHttp",            "InitInput",      "OpenSoundDevice",        "StartGraphics",      "InitCharInput",
    "SetVSyncWait",        "InitScreenLog",  "SelectDrawScreen",       "SelectDrawScreen",   "WarmUpGraphics"};
const std::vector<std::string> EndSteps = {
    "EndScreenLog", "EndHttp", "EndNetWork", "ReleaseSingleShotHandle", "StopGraphics", "EndInput", "CloseSoundDevice",
    "EndSystem",    "EndCom",  "EndLogFile", "SetDataFileDir",          "EndArchives",  "DumpTrackedMemory"};

std::vector<std::string> Without(std::vector<std::string> steps, std::vector<std::string> gone)
{
    for (const std::string &g : gone) steps.erase(std::remove(steps.begin(), steps.end(), g), steps.end());
    return steps;
}

int DesktopBits = 32;
// The desktop as one plane of DesktopBits bits per pixel.
int WINAPI FakeDeviceCaps(HDC, int index) { return index == BITSPIXEL ? DesktopBits : 1; }
const char *FailingStep = nullptr;
int FailNamedStep(const char *step) { return FailingStep && std::string(step) == FailingStep; }

std::string LogFile()
{
    std::ifstream f("Log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The library's own steps; the window procedure's hand-overs (the window's
// deactivation while it is destroyed) are left out.
std::vector<std::string> LibrarySteps()
{
    std::vector<std::string> out;
    for (const std::string &s : Steps)
        if (std::find(StartSteps.begin(), StartSteps.end(), s) != StartSteps.end() ||
            std::find(EndSteps.begin(), EndSteps.end(), s) != EndSteps.end() || s == "ForceForegroundWindow")
            out.push_back(s);
    return out;
}

struct LibraryTest : testing::Test {
    void SetUp() override
    {
        ResetSystemSettings();
        Sys.WindowMode = 1;
        Steps.clear();
        StepTraceHook = RecordStep;
    }
    void TearDown() override
    {
        StepTraceHook = nullptr;
        StartStepFailureHook = nullptr;
        ApiEndLibrary();
    }
};

}  // namespace

TEST_F(LibraryTest, StartAndEndRunTheirStepsInOrder)
{
    ASSERT_EQ(ApiInitLibrary(), 0);
    EXPECT_EQ(LibrarySteps(), StartSteps);
    EXPECT_EQ(Core.LibraryStarted, 1);
    EXPECT_EQ(Core.StartInProgress, 0);
    EXPECT_EQ(GetCurrentDrawScreen(), (int)DrawScreenFront);
    EXPECT_EQ(GetVSyncWait(), 1);

    Steps.clear();
    EXPECT_EQ(ApiInitLibrary(), 0);  // started already: nothing runs
    EXPECT_TRUE(Steps.empty());

    EXPECT_EQ(ApiEndLibrary(), 0);
    EXPECT_EQ(LibrarySteps(), EndSteps);
    EXPECT_EQ(Core.LibraryStarted, 0);
    EXPECT_EQ(Core.ComStarted, 0);
    EXPECT_EQ(LockState.Ready, 0);  // the lock's resources are released
    EXPECT_EQ(FindWindowA("M552604V", nullptr), nullptr);

    std::string log = LogFile();
    size_t report = log.find("システムの情報を出力します"), com = log.find("ＣＯＭの初期化... 成功しました\r\n");
    size_t system = log.find("ウインドウクラスを登録します"), endCom = log.find("ＣＯＭを終了... 完了\r\n");
    size_t dump = log.find("Alloc memory dump");
    EXPECT_LT(report, com);
    EXPECT_LT(com, system);
    EXPECT_LT(system, endCom);
    EXPECT_LT(endCom, dump);
    EXPECT_NE(dump, std::string::npos);

    Steps.clear();
    EXPECT_EQ(ApiEndLibrary(), 0);  // ended already: nothing runs
    EXPECT_TRUE(Steps.empty());
}

TEST_F(LibraryTest, FullScreenBringsTheWindowToTheFront)
{
    Sys.WindowMode = 0;
    ASSERT_EQ(ApiInitLibrary(), 0);
    std::vector<std::string> want = StartSteps;
    want.insert(std::find(want.begin(), want.end(), "InitScreenLog"), "ForceForegroundWindow");
    EXPECT_EQ(LibrarySteps(), want);
    EXPECT_EQ(GetWindowLongA(Sys.MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
}

TEST_F(LibraryTest, SettingsLeaveOutExactlyTheirSteps)
{
    struct Case {
        int SystemState::*Setting;
        std::vector<std::string> Gone;
    } cases[] = {
        {&SystemState::NoInput, {"InitInput"}},
        {&SystemState::NoSound, {"OpenSoundDevice"}},
        {&SystemState::NoGraphics, {"StartGraphics", "WarmUpGraphics"}},
        {&SystemState::NoWindow, {}},
    };
    for (const Case &k : cases) {
        ResetSystemSettings();
        Sys.WindowMode = 1;
        Sys.*k.Setting = 1;
        Steps.clear();
        ASSERT_EQ(ApiInitLibrary(), 0);
        EXPECT_EQ(LibrarySteps(), Without(StartSteps, k.Gone));
        Steps.clear();
        EXPECT_EQ(ApiEndLibrary(), 0);
        EXPECT_EQ(LibrarySteps(), EndSteps);  // every end step runs whatever the settings say
    }
    // Without a window there is no window, yet the message thread ran and ended.
    EXPECT_EQ(Sys.MessageThreadEnded, 1);
}

TEST_F(LibraryTest, StartEndAndStartAgain)
{
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(ApiInitLibrary(), 0) << round;
        EXPECT_TRUE(IsWindow(Sys.MainWindow));
        EXPECT_EQ(ApiProcessMessage(), 0);
        EXPECT_EQ(ApiEndLibrary(), 0);
        EXPECT_EQ(Sys.QuitRequested, 1);
    }
}

// End holds the library lock while it waits for the message thread, which may be
// queued for that lock: end wakes it. Its own quit check is made two minutes
// long here, so an end that waited for the check would take two minutes; the
// bound of one minute leaves any loaded machine room for end's own work.
TEST_F(LibraryTest, EndWakesTheMessageThreadWaitingForTheLock)
{
    ASSERT_EQ(ApiInitLibrary(), 0);
    LibraryLockQuitCheckMs = 120000;
    EnterLibraryLock();
    // The message thread wakes every few milliseconds: it is soon in the queue.
    for (int i = 0; i < 2000 && LockState.Waiters == 0; i++) Sleep(5);
    EXPECT_EQ(LockState.Waiters, 1);
    // As the public end does, with the message thread surely queued.
    DWORD start = GetTickCount();
    EXPECT_EQ(EndLibrary(), 0);
    DWORD took = GetTickCount() - start;
    LeaveLibraryLock();
    ReleaseLibraryLockResources();
    LibraryLockQuitCheckMs = 1000;
    EXPECT_LT(took, 60000u);
    EXPECT_EQ(Sys.MessageThreadEnded, 1);
}

TEST_F(LibraryTest, ATwentyFourBitDesktopIsRefusedInWindowModeOnly)
{
    WindowCallsOverride calls;
    calls.Calls.GetDeviceCaps = FakeDeviceCaps;
    DesktopBits = 24;
    EXPECT_EQ(ApiInitLibrary(), -1);
    EXPECT_EQ(Core.StartInProgress, 0);
    EXPECT_EQ(Core.LibraryStarted, 0);
    EXPECT_EQ(Core.ComStarted, 0);
    EXPECT_NE(LogFile().find("ＭＶライブラリは２４ビットカラーモードに対応していません\r\n"), std::string::npos);
    EXPECT_EQ(std::find(Steps.begin(), Steps.end(), "InitCom"), Steps.end());

    Sys.WindowMode = 0;
    EXPECT_EQ(ApiInitLibrary(), 0);
    EXPECT_EQ(ApiEndLibrary(), 0);
}

TEST_F(LibraryTest, AFailedStartEndsWhatItStartedAndALaterStartWorks)
{
    StartStepFailureHook = FailNamedStep;
    FailingStep = "StartGraphics";
    EXPECT_EQ(ApiInitLibrary(), -1);
    EXPECT_EQ(Core.LibraryStarted, 0);
    EXPECT_EQ(Core.StartInProgress, 0);
    EXPECT_EQ(Core.ComStarted, 0);
    EXPECT_EQ(Sys.MessageThreadEnded, 1);
    EXPECT_EQ(FindWindowA("M552604V", nullptr), nullptr);
    std::vector<std::string> steps = LibrarySteps(), tail(steps.end() - 7, steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"EndHttp", "EndNetWork", "StopGraphics", "EndInput", "CloseSoundDevice",
                                               "EndSystem", "EndCom"}));

    FailingStep = "InitCom";
    EXPECT_EQ(ApiInitLibrary(), -1);
    EXPECT_EQ(FindWindowA("M552604V", nullptr), nullptr);

    FailingStep = nullptr;
    ResetSystemSettings();
    Sys.WindowMode = 1;
    EXPECT_EQ(ApiInitLibrary(), 0);
    EXPECT_TRUE(IsWindow(Sys.MainWindow));
}

TEST_F(LibraryTest, PublicEntriesTakeTheLockExceptThePureOnes)
{
    EnterLibraryLock();
    std::atomic<int> locked{0}, pure{0};
    std::thread a([&] {
        ApiGetMillisecondCount(0);
        locked = 1;
    });
    std::thread b([&] {
        RECT r = {-5, -5, 50, 50}, clip = {0, 0, 10, 10};
        ApiClipRectByRect(&r, &clip);
        EXPECT_EQ(r.right, 10);
        pure = 1;
    });
    b.join();
    Sleep(200);
    EXPECT_EQ(pure, 1);
    EXPECT_EQ(locked, 0);  // waits for the lock
    LeaveLibraryLock();
    a.join();
    EXPECT_EQ(locked, 1);
}
