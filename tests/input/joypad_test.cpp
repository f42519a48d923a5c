// The joypads over fake controllers: at most eight, what each is set up with,
// its two effects, the set-up failures that skip a controller, the pad numbers
// of the end of a vibration, and input ended by a restore until that end
// starts it again.
#include "input_fixture.h"
#include "graphics/graphics_start.h"
#include "log_text.h"

using std::string;
using Calls = std::vector<string>;

namespace {

// Each call gets the pad's name as a prefix. Order: device, info, format, cooperation, range and
// dead zone on four axes, the sine effect then the constant, the event, and the Acquire.
Calls PadSetupCalls(const string &pad)
{
    Calls c = {".Create", ".GetDeviceInfo 580", ".SetDataFormat joystick", ".SetCooperativeLevel 5",
               ".Range.X -1000 1000", ".Range.Y -1000 1000", ".Range.Z -1000 1000", ".Range.RZ -1000 1000",
               ".DeadZone.X 2500", ".DeadZone.Y 2500", ".DeadZone.Z 2500", ".DeadZone.RZ 2500",
               ".CreateEffect.sine", ".CreateEffect.constant", ".SetEventNotification set", ".Acquire"};
    for (string &s : c) s = pad + s;
    return c;
}

}  // namespace

TEST_F(FakeInputTest, NineControllersGiveEightPadsOnBothVersions)
{
    for (int version8 = 0; version8 <= 1; version8++) {
        SCOPED_TRACE(version8 ? "version 8" : "version 7");
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        log->Clear();
        if (version8) Fake.Fail("DI7.Create", REGDB_E_CLASSNOTREG);
        // Nine controllers give eight pads on either version: the enumeration stops after the
        // eighth callback, so pad9 is never made and its count is -1.
        ASSERT_EQ(StartWith(9), 0);
        EXPECT_EQ(Input.PadCount, 8);
        EXPECT_EQ(Fake.EnumCallbacks, 8);  // the ninth is never offered
        EXPECT_EQ(Fake.Refs("pad9"), -1);

        for (int i = 0; i < 8; i++) {
            const JoypadRecord &pad = Input.Pads[i];
            string name = "pad" + std::to_string(i + 1);
            SCOPED_TRACE(name);
            Calls made;
            // Keeps the calls made on the pad itself and drops those made on its two effects,
            // which begin with the pad's name followed by ".sine" or ".constant".
            for (const string &c : Fake.Calls)
                if (c.rfind(name + ".", 0) == 0 && c.rfind(name + ".sine", 0) != 0 &&
                    c.rfind(name + ".constant", 0) != 0)
                    made.push_back(c);
            EXPECT_EQ(made, PadSetupCalls(name));
            EXPECT_NE(pad.Device, nullptr);
            EXPECT_NE(pad.SineEffect, nullptr);
            EXPECT_NE(pad.ConstantEffect, nullptr);
            EXPECT_NE(pad.Event, nullptr);
            EXPECT_STREQ(pad.InstanceName, ("Fake pad " + std::to_string(i + 1)).c_str());
            EXPECT_STREQ(pad.ProductName, ("Fake vibrating pad " + std::to_string(i + 1)).c_str());
            // Every pad starts with factor 0.25, power 10000 and no vibration requested or
            // playing.
            EXPECT_EQ(pad.Factor, 0.25);
            EXPECT_EQ(pad.VibrationPower, 10000);
            EXPECT_EQ(pad.VibrationRequested | pad.ConstantPlaying | pad.SinePlaying, 0);
        }
        string text = Log();
        EXPECT_TRUE(InOrder(text, {"\tジョイパッドの初期化... \r\n", "\t入力装置を見つけました\r\n",
                                   "\t\tデバイスの登録名:Fake pad 1\r\n", "\t\tデバイスの製品登録名:Fake vibrating pad 1\r\n",
                                   "\tジョイパッドの追加は正常に終了しました\r\n", "デバイスの登録名:Fake pad 8\r\n",
                                   "\tジョイパッドの初期化は正常に終了しました\r\n"}))
            << text;
        EXPECT_FALSE(Has(text, "周期的エフェクト"));

        // The end lets go of every pad, its effects and its event.
        size_t before = Fake.Calls.size();
        EndInput();
        Calls end(Fake.Calls.begin() + before, Fake.Calls.begin() + before + 8);
        EXPECT_EQ(end, (Calls{"pad1.Unacquire", "pad1.SetEventNotification off", "pad1.constant.Stop",
                              "pad1.constant.Released", "pad1.sine.Stop", "pad1.sine.Released", "pad1.Released",
                              "pad2.Unacquire"}));
        EXPECT_EQ(Fake.Live(), Calls{});
        EXPECT_EQ(Input.PadCount, 0);
    }
}

// Both effects share duration, gain, trigger, axes and direction. Only the sine has an envelope
// and periodic data, and the constant has a constant force.
TEST_F(FakeInputTest, EffectsAreMadeAsTheirRecordsSay)
{
    ASSERT_EQ(StartWith(1), 0);
    ASSERT_EQ(Fake.Effects.count("pad1.sine"), 1u);
    ASSERT_EQ(Fake.Effects.count("pad1.constant"), 1u);
    for (const char *name : {"pad1.sine", "pad1.constant"}) {
        SCOPED_TRACE(name);
        const EffectRecord &r = Fake.Effects[name];
        bool sine = string(name) == "pad1.sine";
        EXPECT_EQ(r.Effect.dwSize, sizeof(DIEFFECT));  // with its start delay: 56 bytes in the 32-bit build
        EXPECT_EQ(r.Effect.dwFlags, sine ? 0x22u : 0x12u);
        EXPECT_EQ(r.Effect.dwDuration, INFINITE);
        EXPECT_EQ(r.Effect.dwSamplePeriod, 0u);
        EXPECT_EQ(r.Effect.dwGain, 10000u);
        EXPECT_EQ(r.Effect.dwTriggerButton, DIEB_NOTRIGGER);
        EXPECT_EQ(r.Effect.dwTriggerRepeatInterval, 0u);
        EXPECT_EQ(r.Effect.dwStartDelay, 0u);
        EXPECT_EQ(r.Axes, (std::vector<DWORD>{0, 4}));
        EXPECT_EQ(r.Direction, (std::vector<LONG>{0, 0}));
        EXPECT_EQ(r.HasEnvelope, sine);
        if (sine) {
            EXPECT_EQ(r.Envelope.dwSize, sizeof(DIENVELOPE));
            EXPECT_EQ(r.Envelope.dwAttackLevel, 0u);
            EXPECT_EQ(r.Envelope.dwAttackTime, 500000u);
            EXPECT_EQ(r.Envelope.dwFadeLevel, 0u);
            EXPECT_EQ(r.Envelope.dwFadeTime, 1000000u);
            // TypeSpecific is a byte copy, so its size is checked before memcpy reads the
            // structure out of it.
            ASSERT_EQ(r.TypeSpecific.size(), sizeof(DIPERIODIC));
            DIPERIODIC p;
            memcpy(&p, r.TypeSpecific.data(), sizeof p);
            EXPECT_EQ(p.dwMagnitude, 10000u);
            EXPECT_EQ(p.lOffset, 0);
            EXPECT_EQ(p.dwPhase, 0u);
            EXPECT_EQ(p.dwPeriod, 1500000u);
        } else {
            ASSERT_EQ(r.TypeSpecific.size(), sizeof(DICONSTANTFORCE));
            DICONSTANTFORCE c;
            memcpy(&c, r.TypeSpecific.data(), sizeof c);
            EXPECT_EQ(c.lMagnitude, 10000);
        }
    }
}

// When any of these calls fails, pad1 is dropped and pad2 takes record 0: PadCount is 1, and slot
// 1 stays empty.
TEST_F(FakeInputTest, AFailedSetUpSkipsTheControllerAndTheNextTakesItsRecord)
{
    struct {
        const char *Call;
        const char *Text;
    } fatalToThePad[] = {
        {"pad1.Create", "\t入力装置の取得に失敗しました\r\n"},
        {"pad1.SetDataFormat", "ジョイパッドデバイスではありませんでした、又は設定に失敗しました\r\n"},
        {"pad1.SetCooperativeLevel", "ジョイパッドデバイスの協調レベルの設定に失敗しました\r\n"},
        {"pad1.Range.X", "ジョイパッドデバイスのＸ軸関係の設定に失敗しました\r\n"},
        {"pad1.Range.Y", "ジョイパッドデバイスのＹ軸関係の設定に失敗しました\r\n"},
        {"pad1.DeadZone.X", "ジョイパッドデバイスのＸ軸の無効ゾーンの設定に失敗しました\r\n"},
        {"pad1.DeadZone.Y", "ジョイパッドデバイスのＹ軸の無効ゾーンの設定に失敗しました\r\n"},
        {"pad1.SetEventNotification", "ジョイパッドイベントのセットアップが失敗しました\r\n"},
    };
    for (const auto &c : fatalToThePad) {
        SCOPED_TRACE(c.Call);
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        log->Clear();
        Fake.Fail(c.Call);
        ASSERT_EQ(StartWith(2), 0);
        EXPECT_TRUE(Has(Log(), c.Text)) << Log();
        ASSERT_EQ(Input.PadCount, 1);
        EXPECT_STREQ(Input.Pads[0].InstanceName, "Fake pad 2");
        EXPECT_NE(Input.Pads[0].Device, nullptr);
        EXPECT_EQ(Input.Pads[1].Device, nullptr);
        // Nothing of the skipped controller is held.
        EXPECT_LE(Fake.Refs("pad1"), 0);
        EXPECT_LE(Fake.Refs("pad1.sine"), 0);
        EXPECT_LE(Fake.Refs("pad1.constant"), 0);
        EXPECT_FALSE(Fake.Called("pad1.Acquire"));
        EndInput();
    }

    // A failure on the Z or RZ axis is not fatal: both pads are kept, in order.
    for (const char *optional : {"pad1.Range.Z", "pad1.Range.RZ", "pad1.DeadZone.Z", "pad1.DeadZone.RZ"}) {
        SCOPED_TRACE(optional);
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        Fake.Fail(optional);
        ASSERT_EQ(StartWith(2), 0);
        EXPECT_EQ(Input.PadCount, 2);
        EXPECT_STREQ(Input.Pads[0].InstanceName, "Fake pad 1");
        EndInput();
    }
}

TEST_F(FakeInputTest, APadWithoutTheConstantForceKeepsItsVibration)
{
    struct {
        bool SineFails, ConstantFails, Logged;
    } cases[] = {{true, true, true}, {false, true, true}, {true, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.SineFails << c.ConstantFails);
        memset(&Input, 0, sizeof Input);
        Fake.Reset();
        log->Clear();
        if (c.SineFails) Fake.Fail("pad1.CreateEffect.sine");
        if (c.ConstantFails) Fake.Fail("pad1.CreateEffect.constant");
        ASSERT_EQ(StartWith(1), 0);
        ASSERT_EQ(Input.PadCount, 1);  // kept
        const JoypadRecord &pad = Input.Pads[0];
        EXPECT_EQ(pad.SineEffect == nullptr, c.SineFails);
        EXPECT_EQ(pad.ConstantEffect == nullptr, c.ConstantFails);
        EXPECT_EQ(Has(Log(), "\t周期的エフェクトの作成に失敗しました。\r\n"), c.Logged);

        // Power 7000 is set and a vibration requested. The end clears them back to 0 and 10000
        // only when a constant effect exists.
        StartJoypadVibration(1, 7000, -1);
        EXPECT_EQ(EndJoypadVibration(1), 0);
        // Without the constant force the end has nothing to do.
        EXPECT_EQ(pad.VibrationRequested, c.ConstantFails ? 1 : 0);
        EXPECT_EQ(pad.VibrationPower, c.ConstantFails ? 7000 : 10000);
        EndInput();
    }
}

TEST_F(FakeInputTest, EndOfVibrationTakesPadNumbersOneToEight)
{
    ASSERT_EQ(StartWith(2), 0);
    StartJoypadVibration(1, 8000, -1);
    StartJoypadVibration(2, 8000, -1);
    size_t before = Fake.Calls.size();
    // 9 and -1 lie outside 1 to 8, and 0x1000 with its flag bit ignored is 0, so none of these
    // touches a pad or makes a call.
    for (int number : {0, 9, -1, 0x1000}) {
        EXPECT_EQ(EndJoypadVibration(number), 0) << number;
    }
    EXPECT_EQ(Fake.Calls.size(), before);
    EXPECT_EQ(Input.Pads[0].VibrationRequested + Input.Pads[1].VibrationRequested, 2);

    // Pad 1's end stops the constant effect before the sine and puts the power back to 10000; pad
    // 2 keeps its request.
    EXPECT_EQ(EndJoypadVibration(0x1001), 0);  // the flag bit is ignored: pad 1
    EXPECT_EQ(Input.Pads[0].VibrationRequested, 0);
    EXPECT_EQ(Input.Pads[0].VibrationPower, 10000);
    EXPECT_EQ(Input.Pads[1].VibrationRequested, 1);
    EXPECT_EQ(Calls(Fake.Calls.begin() + before, Fake.Calls.end()),
              (Calls{"pad1.constant.Stop", "pad1.sine.Stop"}));
    EXPECT_EQ(EndJoypadVibration(2), 0);
    EXPECT_EQ(Input.Pads[1].VibrationRequested, 0);
    EXPECT_TRUE(Fake.Called("pad2.constant.Stop"));
}

TEST_F(FakeInputTest, EndOfVibrationStartsInputThatIsNotStarted)
{
    Fake.Controllers = 1;
    // While a close is requested, the end neither starts input nor calls anything.
    Sys.CloseRequested = 1;  // closing: nothing is started
    EXPECT_EQ(EndJoypadVibration(1), 0);
    EXPECT_EQ(Fake.Calls, Calls{});
    Sys.CloseRequested = 0;

    // Otherwise the end starts input that is not running, but does not stop or start any pad's
    // effect.
    EXPECT_EQ(EndJoypadVibration(1), 0);
    EXPECT_NE(Input.DirectInput, nullptr);
    EXPECT_EQ(Input.PadCount, 1);
    EXPECT_FALSE(Fake.Called("pad1.constant.Stop"));  // no pad is touched
    EXPECT_FALSE(Fake.Called("pad1.constant.Start"));

    // The keyboard's event failure comes back as the end's result.
    EndInput();
    Fake.Fail("keyboard.SetEventNotification");
    // The start's result, 1 after the keyboard's event failure, is what the end returns.
    EXPECT_EQ(EndJoypadVibration(1), 1);
}

TEST_F(FakeInputTest, AfterARestoreInputStaysEndedUntilTheEndOfAVibration)
{
    ASSERT_EQ(StartWith(1), 0);
    // NoGraphics is cleared at the end because Sys lasts for the whole suite.
    Sys.NoGraphics = 1;  // the restore then only ends input
    log->Clear();
    EXPECT_EQ(RestoreGraphicsDevice(), 0);
    EXPECT_EQ(Input.DirectInput, nullptr);
    EXPECT_EQ(Fake.Live(), Calls{});

    // Message steps, activation and timers do not bring it back.
    Activate(false);
    Activate(true);
    for (int i = 0; i < 3; i++) ProcessMessage();
    FakeNow += 100;
    UpdateJoypadVibrationTimers();
    EXPECT_EQ(Input.DirectInput, nullptr);
    EXPECT_EQ(Fake.Count("DI7.Create"), 1);
    string text = Log();
    // The end-of-input line appears exactly once, so nothing in between started and ended input
    // again.
    EXPECT_EQ(text.find("DirectInput 関連の終了処理... 完了\r\n"), text.rfind("DirectInput 関連の終了処理... 完了\r\n"));
    EXPECT_TRUE(Has(text, "DirectInput 関連の終了処理... 完了\r\n"));
    EXPECT_FALSE(Has(text, "DirectInput関係初期化処理"));

    // Only the end of a vibration starts input again: a second DI7.Create, and the pad comes back.
    EXPECT_EQ(EndJoypadVibration(1), 0);
    EXPECT_EQ(Fake.Count("DI7.Create"), 2);
    EXPECT_EQ(Input.PadCount, 1);
    Sys.NoGraphics = 0;
}
