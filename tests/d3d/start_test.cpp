// Direct3D start, end and restore over the fake, under Wine with no display:
// the report, every failure with its log line, the limits, and release and
// re-acquire around a lost device.
#include "d3d/d3d_batch.h"
#include "d3d/d3d.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_start.h"
#include "fake_d3d.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "log_capture.h"
#include <gtest/gtest.h>
#include <string.h>

using Lines = std::vector<std::string>;

class D3DStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log = new LogCapture();
        InstallFakeDirect3D();
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, 640, 480};
        // Screen is global: the copy is put back in TearDown, so the surfaces and depth set here
        // or changed by a test (the depth-24 case) do not carry into later tests.
        KeptScreen = Screen;
        Screen.PrimarySurface = FakeSurface("front");
        Screen.BackSurface = FakeSurface("back");
        // The target is the back surface, yet a successful start reports the front surface as the
        // device's render target, so the two are kept apart on purpose.
        Screen.TargetSurface = FakeSurface("back");
        Screen.GraphColorDepth = 32;
        DDPixelFormatRecord screen = FakeFormat(PfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        MakePixelFormatFromDDPF(&screen, &Screen.ScreenFormat);
        // One non-T&L device by default; tests that need other limits or a T&L device replace this
        // list before calling G_D3D_InitSystem.
        Fake.Devices = {FakeDeviceDesc(false)};
        // Both Z formats are offered. The failure case that pops the 16-bit one makes the start
        // fail, so a 16-bit Z format must be present.
        Fake.ZFormats = {FakeFormat(PfZBuffer, 24, 0, 0xFFFFFF, 0, 0), FakeFormat(PfZBuffer, 16, 0, 0xFFFF, 0, 0)};
        // Two plain and two alpha formats, each 16- and 32-bit. The report lists them in this
        // order under its two headings, and removing the first (16-bit plain) makes the start
        // fail.
        Fake.TextureFormats = {FakeFormat(PfRgb, 16, 0xF800, 0x7E0, 0x1F, 0),
                               FakeFormat(PfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0),
                               FakeFormat(PfRgb | PfAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000),
                               FakeFormat(PfRgb | PfAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)};
    }
    // Tears down in the reverse order of SetUp. The failure test calls TearDown and SetUp by hand
    // between cases, so both must work when called again on the same fixture.
    void TearDown() override
    {
        RemoveFakeDirect3D();
        Screen = KeptScreen;
        delete Log;
    }
    // Log.txt with plain line ends.
    std::string LogText()
    {
        // Strips every '\r' so expected texts can be written with '\n' alone; "a\r\nb" becomes
        // "a\nb".
        std::string text = Log->File(), lines;
        for (char c : text)
            if (c != '\r') lines += c;
        return lines;
    }
    bool Logged(const char *text) { return LogText().find(text) != std::string::npos; }
    // Nothing of Direct3D is kept.
    void ExpectNothingKept()
    {
        // Checks the fake's live counts as well as the fields, so a reference left on the Direct3D
        // object or on a device fails even if D3D's pointers were cleared.
        EXPECT_EQ(nullptr, D3D.Direct3D);
        EXPECT_EQ(0, Fake.LiveDirect3D);
        EXPECT_EQ(0, Fake.LiveDevices);
        EXPECT_EQ(0, D3D.Started);
        for (const D3DDeviceRecord &d : D3D.Devices) EXPECT_EQ(0, d.InUse);
    }

    LogCapture *Log = nullptr;
    ScreenState KeptScreen;
};

TEST_F(D3DStartTest, StartReportsAndEndReleasesEverything)
{
    // With maximums 2048 × 1024 the kept maximum is 1024, the smaller one. With minimums 8 × 16
    // the kept minimum is 8. The report's size line shows the same pair.
    D3DDeviceDescRecord desc = FakeDeviceDesc(false);
    desc.MaxTextureWidth = 2048;
    desc.MaxTextureHeight = 1024;
    desc.MinTextureWidth = 8;
    desc.MinTextureHeight = 16;
    Fake.Devices = {desc};
    ASSERT_EQ(0, G_D3D_InitSystem());
    EXPECT_EQ(1, D3D.Started);
    EXPECT_EQ(0, D3D.CurrentDevice);
    EXPECT_EQ(1024, D3D.MaxTextureSize);
    EXPECT_EQ(8, D3D.MinTextureSize);
    // The start switches on ending the scene after each draw; a successful EndSystem switches it
    // off again.
    EXPECT_EQ(1, D3D.EndSceneAfterDrawFlag);
    EXPECT_EQ(0, D3D.NotRenderable);
    EXPECT_EQ(-1, D3D.CaptureMethod[0]);
    EXPECT_EQ(-1, D3D.CaptureMethod[1]);
    EXPECT_EQ(FakeSurface("front"), D3D.Devices[0].RenderTarget);
    EXPECT_EQ(1, Fake.LiveDirect3D);
    EXPECT_EQ(1, Fake.LiveDevices);
    // The Z format is asked of the HAL device, the address sent on stage 0 last.
    EXPECT_EQ(1, Fake.Counts("ENUMZ"));
    // Slices the six calls from "RT front" on: the render target, then the address state on stages
    // 3 down to 0, then the texture-format enumeration.
    Lines calls = Fake.Calls;
    auto rt = std::find(calls.begin(), calls.end(), "RT front");
    ASSERT_NE(calls.end(), rt);
    EXPECT_EQ((Lines{"RT front", "TSS 3 ADDRESS 3", "TSS 2 ADDRESS 3", "TSS 1 ADDRESS 3", "TSS 0 ADDRESS 3",
                     "ENUMTEX"}),
              Lines(rt, rt + 6));

    // The whole report must match exactly, tabs and trailing spaces included, so any change to a
    // line's wording or layout breaks this check.
    const char *report =
        "Direct3D 関連の初期化を行います\n"
        "Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n"
        "Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n"
        "ＨＡＬデバイスを発見しました\n"
        "３Ｄデバイスを作成します... ３Ｄデバイスの作成に成功しました\n"
        "\tテクスチャ最大幅:1024 最小幅:8 \n"
        "\t描画制限: D3DPTEXTURECAPS_POW2 = 1  D3DPTEXTURECAPS_SQUAREONLY = 0 \n"
        "\t最大テクスチャステージ数 = 8   最大テクスチャブレンド数 = 8 \n"
        "\tテクスチャピクセルフォーマット\n"
        "\t\t通常グラフィック用\n"
        "\t\t\t BIT:16  RED:5  GREEN:6  BLUE:5 \n"
        "\t\t\t RED:00f800 GREEN:0007e0 BLUE:00001f \n"
        "\t\t\t BIT:32  RED:8  GREEN:8  BLUE:8 \n"
        "\t\t\t RED:ff0000 GREEN:00ff00 BLUE:0000ff \n"
        "\t\tアルファチャンネル付きグラフィック用\n"
        "\t\t\t BIT:16  ALPHA:4  RED:4  GREEN:4  BLUE:4 \n"
        "\t\t\t ALPHA:0000f000 RED:00000f00 GREEN:000000f0 BLUE:0000000f \n"
        "\t\t\t BIT:32  ALPHA:8  RED:8  GREEN:8  BLUE:8 \n"
        "\t\t\t ALPHA:ff000000 RED:00ff0000 GREEN:0000ff00 BLUE:000000ff \n"
        "Direct3D 関連の初期化は正常に終了しました\n";
    EXPECT_EQ(report, LogText());

    // A second start changes nothing.
    Fake.Clear();
    // A second start answers -1 before calling into the fake and keeps the one live device.
    EXPECT_EQ(-1, G_D3D_InitSystem());
    EXPECT_TRUE(Fake.Calls.empty());
    EXPECT_EQ(1, Fake.LiveDevices);

    Log->Clear();
    ASSERT_EQ(0, G_D3D_EndSystem());
    EXPECT_EQ("Direct3D 関連の終了処理を行います\n"
              "３Ｄデバイスの削除は正常に終了しました\n"
              "Direct3D 関連の終了処理は正常に終了しました\n",
              LogText());
    ExpectNothingKept();
    EXPECT_EQ(0, D3D.EndSceneAfterDrawFlag);
    // Ending again after a full end answers -1.
    EXPECT_EQ(-1, G_D3D_EndSystem());
}

TEST_F(D3DStartTest, EachFailureLogsItsLineAndKeepsNothing)
{
    D3DDeviceDescRecord noDepth = FakeDeviceDesc(false);
    // A device that renders only at 16 bits while the screen is 32-bit gives the same "no usable
    // device" line as a refused enumeration.
    noDepth.RenderBitDepth = RenderDepth16;
    // Builds a Fake.Answer hook that fails every call whose text starts with the prefix:
    // failing("CREATE") answers -1 to "CREATE front" and 0 to "QUERY".
    auto failing = [](const char *prefix) {
        std::string p = prefix;
        return [p](const std::string &call) { return call.compare(0, p.size(), p) == 0 ? -1 : 0; };
    };
    struct Case {
        const char *Name;
        std::function<void()> Arrange;
        // A null line means the case writes no line of its own. Only the missing success line and
        // the released objects are checked.
        const char *Line;  // null: no line of its own
    } cases[] = {
        {"no IDirect3D7", [&] { Fake.Answer = failing("QUERY"); }, "Direct3Dオブジェクトの作成に失敗しました\n"},
        {"enumeration refused", [&] { Fake.Answer = failing("ENUMDEVICES"); },
         "現在の画面モードで使用できる描画デバイスが見つかりませんでした\n"},
        {"no device at the depth", [&] { Fake.Devices = {noDepth}; },
         "現在の画面モードで使用できる描画デバイスが見つかりませんでした\n"},
        {"a depth of 24", [&] { Screen.GraphColorDepth = 24; },
         "現在の画面モードで使用できる描画デバイスが見つかりませんでした\n"},
        {"no 16-bit Z buffer", [&] { Fake.ZFormats.pop_back(); }, "使用可能なＺバッファが見つかりませんでした\n"},
        {"device refused", [&] { Fake.Answer = failing("CREATE"); }, "３Ｄデバイスの作成に失敗しました\n"},
        {"stage 0 refuses the address", [&] { Fake.Answer = failing("TSS 0 ADDRESS"); }, nullptr},
        {"no 16-bit plain format", [&] { Fake.TextureFormats.erase(Fake.TextureFormats.begin()); },
         "使用可能なテクスチャフォーマットが見つかりませんでした\n"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh fixture per case, so one case's changes to the fake's lists or to Screen cannot
        // make another case fail.
        TearDown();
        SetUp();
        c.Arrange();
        EXPECT_EQ(-1, G_D3D_InitSystem());
        std::string log = LogText();
        if (c.Line) {
            EXPECT_NE(std::string::npos, log.find(c.Line));
        }
        EXPECT_EQ(std::string::npos, log.find("Direct3D 関連の初期化は正常に終了しました"));
        ExpectNothingKept();
        // A later start can try again.
        Fake.Answer = nullptr;
        TearDown();
        SetUp();
        EXPECT_EQ(0, G_D3D_InitSystem());
        G_D3D_EndSystem();
    }
}

TEST_F(D3DStartTest, TheTransformAndLightingDeviceReplacesTheHalDevice)
{
    D3DDeviceDescRecord other = FakeDeviceDesc(false);
    // Flipping one bit of the GUID makes the description match neither the HAL nor the T&L device.
    other.DeviceGuid.Data1 ^= 1;  // neither HAL nor T&L: passed over
    D3DDeviceDescRecord tnl = FakeDeviceDesc(true);
    tnl.MaxTextureWidth = tnl.MaxTextureHeight = 512;
    // Order: skipped, HAL, T&L, HAL. The enumeration stops at the T&L device, so the trailing HAL
    // is never reached, and rfind equal to find shows the HAL line was written once.
    Fake.Devices = {other, FakeDeviceDesc(false), tnl, FakeDeviceDesc(false)};
    ASSERT_EQ(0, G_D3D_InitSystem());
    EXPECT_EQ(512, D3D.MaxTextureSize);  // the enumeration stopped at the T&L device
    std::string log = LogText();
    size_t hal = log.find("ＨＡＬデバイスを発見しました\n"), found = log.find("ハードウエアＴ＆Ｌデバイスを発見しました\n");
    EXPECT_NE(std::string::npos, hal);
    EXPECT_NE(std::string::npos, found);
    EXPECT_LT(hal, found);
    EXPECT_EQ(log.rfind("ＨＡＬデバイスを発見しました"), hal);
    G_D3D_EndSystem();
}

TEST_F(D3DStartTest, LimitsOfZeroAndFewStages)
{
    D3DDeviceDescRecord desc = FakeDeviceDesc(false);
    desc.MaxTextureWidth = 0;
    desc.MinTextureHeight = 0;
    // Three stages still start successfully, but a warning line follows the stage counts in the
    // report.
    desc.MaxTextureBlendStages = 3;
    Fake.Devices = {desc};
    ASSERT_EQ(0, G_D3D_InitSystem());
    // Zero limits are not taken as they stand: here a zero maximum width gives 256 and a zero
    // minimum height gives 32.
    EXPECT_EQ(256, D3D.MaxTextureSize);
    EXPECT_EQ(32, D3D.MinTextureSize);
    EXPECT_NE(std::string::npos,
              LogText().find("\t最大テクスチャステージ数 = 3   最大テクスチャブレンド数 = 8 \n"
                             "\t使用可能テクスチャステージが 4 以下なので DrawBlendGraph は正常に機能しない可能性があります\n"));
    G_D3D_EndSystem();
}

TEST_F(D3DStartTest, ReleaseAndReacquireAroundALostDevice)
{
    ASSERT_EQ(0, G_D3D_InitSystem());
    D3DDeviceRecord &d = D3D.Devices[0];
    // Leaves the device with a cached back target, filter and Z write, six vertices queued and a
    // scene open, so the re-acquire below can be seen to drop the vertices and resend every state.
    G_D3D_SelectDrawScreen(DrawScreenBack);
    G_D3D_SetDeviceFilter(1, 0);
    G_D3D_SetDeviceZWrite(1, 0);
    D3D.EndSceneAfterDrawFlag = 0;
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    ASSERT_EQ(6, d.Batch.Count);
    ASSERT_EQ(1, d.InScene);

    Log->Clear();
    // Release frees the device and the object but keeps the record in use and D3D started, which
    // is what lets G_D3D_ReacquireObject rebuild it.
    ASSERT_EQ(0, G_D3D_ReleaseObject());
    EXPECT_EQ("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n"
              "Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n"
              "Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n",
              LogText());
    EXPECT_EQ(0, Fake.LiveDevices);
    EXPECT_EQ(0, Fake.LiveDirect3D);
    EXPECT_EQ(1, d.InUse);
    EXPECT_EQ(1, D3D.Started);
    // While released nothing reaches Direct3D; ending does nothing.
    Fake.Clear();
    // While released, each call answers -1 without reaching the fake, and EndSystem is refused
    // rather than run.
    EXPECT_EQ(-1, G_D3D_FlushBatch());
    EXPECT_EQ(-1, G_D3D_DrawFilledRect(0, 0, 10, 10, 0));
    EXPECT_EQ(-1, G_D3D_EndSystem());
    EXPECT_TRUE(Fake.Calls.empty());
    Log->Clear();
    // A second release answers 0 and logs that the object is already released.
    EXPECT_EQ(0, G_D3D_ReleaseObject());
    EXPECT_EQ("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n"
              "Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n",
              LogText());

    // The display made new surfaces; the draw target is the back screen's.
    Screen.PrimarySurface = FakeSurface("new front");
    Screen.TargetSurface = FakeSurface("new back");
    Log->Clear();
    Fake.Clear();
    ASSERT_EQ(0, G_D3D_ReacquireObject());
    EXPECT_EQ("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n"
              "Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n"
              "３Ｄデバイスを作成します... ３Ｄデバイスの作成に成功しました\n",
              LogText());
    EXPECT_EQ(1, Fake.LiveDevices);
    EXPECT_EQ("CREATE new front", Fake.Calls[1]);
    EXPECT_EQ(1, Fake.Counts("RT new back"));
    // The vertices queued before the loss are dropped; every cached state is sent again.
    EXPECT_EQ(0, Fake.Counts("DRAW"));
    EXPECT_EQ(0, d.Batch.Count);
    EXPECT_EQ(0, d.InScene);
    EXPECT_EQ(0, d.ForceResend);
    EXPECT_LE(1, Fake.Counts("TSS 0 MAGFILTER 2"));
    EXPECT_LE(1, Fake.Counts("RS ZWRITEENABLE 1"));
    EXPECT_EQ(2, Fake.Counts("VP 0 0 640 480"));  // from the clip, then with every cached state
    // Later boxes draw.
    Fake.Clear();
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0);
    G_D3D_EndScene();
    // The first draw after re-acquiring opens a new scene, since InScene was cleared.
    EXPECT_EQ((Lines{"BEGIN", "DRAW 4 0x44 6", "END"}), Lines(Fake.Calls.end() - 3, Fake.Calls.end()));

    // Without a release the re-acquire logs its two lines and makes nothing.
    Log->Clear();
    Fake.Clear();
    // Re-acquiring without a release answers 0, logs two lines and makes no calls.
    EXPECT_EQ(0, G_D3D_ReacquireObject());
    EXPECT_EQ("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n"
              "Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されていますn",
              LogText());
    EXPECT_TRUE(Fake.Calls.empty());
    G_D3D_EndSystem();
    ExpectNothingKept();
    // Never started: release -1, re-acquire 0, both silent.
    Log->Clear();
    // After a full end, release answers -1 and re-acquire answers 0, and neither writes to the
    // log.
    EXPECT_EQ(-1, G_D3D_ReleaseObject());
    EXPECT_EQ(0, G_D3D_ReacquireObject());
    EXPECT_EQ("", LogText());
}

TEST_F(D3DStartTest, FailedReacquires)
{
    ASSERT_EQ(0, G_D3D_InitSystem());
    G_D3D_ReleaseObject();
    Fake.Answer = [](const std::string &call) { return call == "QUERY" ? -1 : 0; };
    Log->Clear();
    // A refused object query makes the re-acquire itself fail with -1.
    EXPECT_EQ(-1, G_D3D_ReacquireObject());
    EXPECT_NE(std::string::npos, LogText().find("Direct3Dオブジェクトの作成に失敗しました\n"));

    // A device that cannot be made again leaves Direct3D without a device:
    // every device operation answers -1 and nothing calls through it.
    Fake.Answer = [](const std::string &call) { return call.rfind("CREATE", 0) == 0 ? -1 : 0; };
    Log->Clear();
    // A refused device creation still answers 0 but leaves no device interface, so the draw and
    // filter calls below answer -1.
    EXPECT_EQ(0, G_D3D_ReacquireObject());
    EXPECT_NE(std::string::npos, LogText().find("３Ｄデバイスの作成に失敗しました\n"));
    EXPECT_EQ(-1, G_D3D_DrawFilledRect(0, 0, 10, 10, 0));
    EXPECT_EQ(-1, G_D3D_SetDrawFilter(1));
    EXPECT_EQ(nullptr, G_D3D_GetCurrentDeviceInterface());
    // The next restore tries again.
    G_D3D_ReleaseObject();
    Fake.Answer = nullptr;
    EXPECT_EQ(0, G_D3D_ReacquireObject());
    EXPECT_NE(nullptr, G_D3D_GetCurrentDeviceInterface());
    G_D3D_EndSystem();
    ExpectNothingKept();
}
