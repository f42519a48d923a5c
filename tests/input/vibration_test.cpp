// Vibration: the power that lets the sine join the constant force, every
// effect stopped while the window is inactive and restarted when it is active
// again, the timers on the test's clock, a vibration that times out while the
// window is inactive, and the two flags of the window's private messages.
#include "input_fixture.h"
#include "log_text.h"
#include "later_activation.h"
#include <thread>

using std::string;
using Calls = std::vector<string>;

namespace {

Calls CallsSince(size_t from) { return Calls(Fake.Calls.begin() + from, Fake.Calls.end()); }

}  // namespace

TEST_F(FakeInputTest, ThePowerDecidesWhetherTheSineJoinsTheConstantForce)
{
    ASSERT_EQ(StartWith(1), 0);
    const JoypadRecord &pad = Input.Pads[0];
    struct {
        int Power;
        bool Sine;
    } cases[] = {{0, false}, {5000, false}, {5001, true}, {10000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Power);
        size_t before = Fake.Calls.size();
        StartJoypadVibration(1, c.Power, -1);
        Calls want = {"pad1.constant.Start 1 0"};
        if (c.Sine) want.push_back("pad1.sine.Start 1 0");
        EXPECT_EQ(CallsSince(before), want);
        EXPECT_EQ(pad.ConstantPlaying, 1);
        EXPECT_EQ(pad.SinePlaying, c.Sine ? 1 : 0);

        // Applying again asks nothing new of the effects.
        before = Fake.Calls.size();
        ApplyJoypadVibration();
        EXPECT_EQ(CallsSince(before), Calls{});

        EndJoypadVibration(1);
        want = {"pad1.constant.Stop"};
        if (c.Sine) want.push_back("pad1.sine.Stop");
        EXPECT_EQ(CallsSince(before), want);
        EXPECT_EQ(pad.ConstantPlaying + pad.SinePlaying, 0);
    }
}

TEST_F(FakeInputTest, AnInactiveWindowPausesEveryVibration)
{
    ASSERT_EQ(StartWith(2), 0);
    StartJoypadVibration(1, 10000, -1);
    StartJoypadVibration(2, 3000, -1);

    size_t before = Fake.Calls.size();
    Activate(false);
    Calls calls = CallsSince(before);
    // The pads are taken back in the background, then every playing effect stops.
    for (const char *pad : {"pad1", "pad2"}) {
        string p = pad;
        int at = Fake.Find(p + ".Unacquire", (int)before);
        EXPECT_GE(at, 0);
        EXPECT_EQ(Fake.Find(p + ".SetCooperativeLevel 10", at), at + 1);
        EXPECT_EQ(Fake.Find(p + ".Acquire", at), at + 2);
    }
    EXPECT_GE(Fake.Find("keyboard.Unacquire", (int)before), 0);
    EXPECT_GE(Fake.Find("keyboard.Acquire", (int)before), 0);
    EXPECT_FALSE(Fake.Called("mouse.Unacquire"));
    Calls effects;
    for (const string &c : calls)
        if (c.find(".constant.") != string::npos || c.find(".sine.") != string::npos) effects.push_back(c);
    EXPECT_EQ(effects, (Calls{"pad1.constant.Stop", "pad1.sine.Stop", "pad2.constant.Stop"}));
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Input.Pads[i].ConstantPlaying + Input.Pads[i].SinePlaying, 0);
        EXPECT_EQ(Input.Pads[i].VibrationRequested, 1);  // the requests stay
    }
    before = Fake.Calls.size();
    ApplyJoypadVibration();  // still inactive: nothing starts
    EXPECT_EQ(CallsSince(before), Calls{});

    Activate(true);
    effects.clear();
    for (const string &c : CallsSince(before))
        if (c.find(".constant.") != string::npos || c.find(".sine.") != string::npos) effects.push_back(c);
    EXPECT_EQ(effects, (Calls{"pad1.constant.Start 1 0", "pad1.sine.Start 1 0", "pad2.constant.Start 1 0"}));
    EXPECT_GE(Fake.Find("pad1.SetCooperativeLevel 5", (int)before), 0);
    EXPECT_GE(Fake.Find("pad2.SetCooperativeLevel 5", (int)before), 0);
}

TEST_F(FakeInputTest, TimersCountOnlyForwardAndEndTheVibration)
{
    ASSERT_EQ(StartWith(2), 0);
    const JoypadRecord &pad = Input.Pads[0], &endless = Input.Pads[1];
    FakeNow = 1000;
    StartJoypadVibration(1, 10000, 100);
    StartJoypadVibration(2, 10000, -1);

    struct {
        int Now, Elapsed, Requested;
    } steps[] = {
        {1050, 50, 1},
        {900, 50, 1},   // backwards: nothing is added, counting goes on from here
        {949, 99, 1},
        {950, 100, 0},  // the duration is reached
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.Now);
        FakeNow = s.Now;
        EXPECT_EQ(UpdateJoypadVibrationTimers(), 0);
        EXPECT_EQ(pad.VibrationElapsed, s.Elapsed);
        EXPECT_EQ(pad.VibrationRequested, s.Requested);
        EXPECT_EQ(pad.LastTimerTime, s.Now);
    }
    EXPECT_EQ(pad.VibrationPower, 10000);
    EXPECT_EQ(pad.ConstantPlaying + pad.SinePlaying, 0);
    EXPECT_TRUE(Fake.Called("pad1.constant.Stop"));
    // An endless vibration is never counted.
    EXPECT_EQ(endless.VibrationRequested, 1);
    EXPECT_EQ(endless.VibrationElapsed, 0);
    EXPECT_FALSE(Fake.Called("pad2.constant.Stop"));

    // Duration 0 ends at the first millisecond that differs from the start's.
    StartJoypadVibration(1, 10000, 0);
    UpdateJoypadVibrationTimers();
    EXPECT_EQ(pad.VibrationRequested, 1);
    FakeNow++;
    UpdateJoypadVibrationTimers();
    EXPECT_EQ(pad.VibrationRequested, 0);
}

TEST_F(FakeInputTest, AVibrationTimingOutWhileInactiveEndsWithoutWaiting)
{
    ASSERT_EQ(StartWith(1), 0);
    StartJoypadVibration(1, 10000, 10);
    Activate(false);
    FakeNow += 20;

    // One step on another thread, as the message thread runs it. Neither it
    // nor the timers below wait for the window: each returns before a rescue
    // that re-activates the window after 10 s, far longer than a step takes
    // on a machine at full load.
    int result = 1;
    {
        LaterActivation rescue(Sys.MainWindow, 10000);
        std::thread([&] { result = ProcessMessage(); }).join();
        EXPECT_FALSE(rescue.Sent()) << "the step waited for the window";
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Input.Pads[0].VibrationRequested, 0);
    EXPECT_EQ(Input.Pads[0].VibrationPower, 10000);

    // The timers on the application thread, outside a step, do not wait either.
    StartJoypadVibration(1, 10000, 10);
    FakeNow += 20;
    {
        LaterActivation rescue(Sys.MainWindow, 10000);
        UpdateJoypadVibrationTimers();
        EXPECT_FALSE(rescue.Sent()) << "the timers waited for the window";
    }
    EXPECT_EQ(Input.Pads[0].VibrationRequested, 0);
    Activate(true);
}

TEST_F(FakeInputTest, PrivateMessagesSetAndClearTheFlags)
{
    struct {
        UINT Message;
        WPARAM W;
        int Flag1, Flag2;
    } steps[] = {{WM_USER + 111, 1, 1, 0}, {WM_USER + 112, 1, 1, 1}, {WM_USER + 111, 2, 0, 1}, {WM_USER + 112, 0, 0, 0}};
    for (const auto &s : steps) {
        SendMessageA(Sys.MainWindow, s.Message, s.W, 0);
        EXPECT_EQ(GetInputHookFlag1(), s.Flag1);
        EXPECT_EQ(GetInputHookFlag2(), s.Flag2);
    }
}
