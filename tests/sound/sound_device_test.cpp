// The sound device and buffer creation over the DirectSound fake under Wine:
// the primary format from the caps, the failures that are only logged and the
// ones that leave no device, DirectMusic's fallback, buffer creation and its
// refusal (the sound fails, the program goes on), play type 0 pumping the message step,
// and sounds from files and archive members.
#include "sound_fixture.h"
#include "core/core_state.h"
#include "core/library.h"
#include "file/file.h"
#include "file/file_access.h"
#include "file/stream.h"
#include "sound/sound_buffers.h"
#include "sound/stream_sound.h"
#include "sound/wave_image.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include <stdlib.h>

namespace {

// 44.1 kHz, two channels, 16 bits: 4 bytes a frame and 176400 bytes a second, the figure behind
// the byte counts checked below.
const WaveFormat Stereo44k = MakePcmWaveFormat(44100, 2, 16);

// Each test gets a fresh log capture and DirectSound fake. TearDown then checks that the fake
// holds no live objects and that the tracked block count is back to its SetUp value, so a leak in
// any test fails there.
struct DeviceTest : testing::Test {
    SoundLog Log;
    FakeSoundDevice Fake;
    int Blocks = 0;
    void SetUp() override
    {
        Blocks = TrackedBlockCount();
        FillStreamTables();
        InstallFakeSound(&Fake);
    }
    void TearDown() override
    {
        // The result is ignored: a test that already closed the device gets -1 here, as the first
        // test shows. The fake stays installed until the device is closed, so LiveObjects is read
        // only after everything is released.
        CloseSoundDevice();
        UninstallFakeSound();
        // Resets the DirectMusic mode that one test sets, so the next test opens in the default
        // mode.
        SoundSys.DeviceMode = 0;
        EXPECT_EQ(Fake.LiveObjects, 0) << "DirectSound objects left";
        EXPECT_EQ(TrackedBlockCount(), Blocks);
    }
    // Makes a 16-frame stereo sound asking for `buffers` voice buffers; it returns the handle, or
    // -1 when creation fails.
    int TinySound(int buffers)
    {
        Bytes w = WaveFile(Stereo44k, PositionPcm(Stereo44k, 16, 1));
        return CreateSoundFromImage(w.data(), (int)w.size(), buffers, -1);
    }
};

}  // namespace

TEST_F(DeviceTest, OpeningLogsItsStepsAndKeepsASilentBufferLooping)
{
    ASSERT_EQ(OpenSoundDevice(), 0);
    EXPECT_TRUE(IsSoundDeviceOpen());
    EXPECT_EQ(Fake.CooperativeLevel, (DWORD)DSSCL_PRIORITY);
    std::string log = Log.Text();
    size_t begin = log.find("DirectSound の初期化を行います\n");
    size_t end = log.find("DirectSound の初期化は正常に終了しました\n");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(begin, end);
    for (const char *text : {"DirectSound インターフェースの取得を行います....  成功\n",
                             "引き続きインターフェースの初期化処理...  成功\n", "DirectSound デバイスを列挙します\n",
                             "最大サンプリングレート:48.00KHz 最小サンプリングレート:0.10KHz ",
                             " プライマリ １６bit = OK  ８bit = OK ", " セカンダリ MONO = OK  STEREO = OK \n"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    ASSERT_TRUE(Fake.Silent);
    // 400 zero bytes are kept playing in a loop while the device is open.
    EXPECT_EQ(Fake.Silent->Bytes, 400u);
    EXPECT_TRUE(Fake.Silent->Playing && Fake.Silent->Looping);
    EXPECT_EQ(*Fake.Silent->Data, Bytes(400, 0));
    EXPECT_EQ(SoundSys.Create.StoreMode, 0);
    EXPECT_EQ(SoundSys.Create.OggBytesPerSample, 2);

    // Opening again while open is refused; closing twice gives 0 and then -1.
    EXPECT_EQ(OpenSoundDevice(), -1) << "a second open";
    EXPECT_EQ(CloseSoundDevice(), 0);
    EXPECT_TRUE(Log.Has("DirectSound の終了処理は正常に終了しました\n"));
    EXPECT_EQ(CloseSoundDevice(), -1);
    EXPECT_EQ(Fake.LiveObjects, 0);
}

// Each row is caps in, format out. The rate is 44100 capped by the maximum rate (48000 gives
// 44100, 22050 stays 22050). Stereo needs the stereo flag and 16 bits the 16-bit flag. For
// example, the stereo-only row gives 8-bit stereo: block align 2, 88200 bytes a second.
TEST_F(DeviceTest, ThePrimaryFormatFollowsTheCaps)
{
    const DWORD both = DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT;
    struct {
        DWORD flags, maxRate;
        int rate, channels, bits;
    } cases[] = {
        {both, 48000, 44100, 2, 16}, {both, 44100, 44100, 2, 16}, {both, 22050, 22050, 2, 16},
        {DSCAPS_PRIMARYSTEREO, 44100, 44100, 2, 8}, {DSCAPS_PRIMARY16BIT, 96000, 44100, 1, 16},
    };
    for (auto c : cases) {
        Fake.CapsFlags = c.flags;
        Fake.MaxRate = c.maxRate;
        ASSERT_EQ(OpenSoundDevice(), 0);
        const WAVEFORMATEX &f = Fake.PrimaryFormat;
        EXPECT_EQ((int)f.nSamplesPerSec, c.rate) << c.maxRate;
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.wBitsPerSample, c.bits);
        EXPECT_EQ(f.nBlockAlign, c.bits / 8 * c.channels);
        EXPECT_EQ((int)f.nAvgBytesPerSec, c.rate * f.nBlockAlign);
        EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
        CloseSoundDevice();
    }
}

// These faults do not stop the device: opening still returns 0, and a sound can still be made and
// played.
TEST_F(DeviceTest, FormatAndSilentBufferFailuresAreOnlyLogged)
{
    struct {
        bool FakeSoundDevice::*fault;
        const char *text;
    } cases[] = {
        {&FakeSoundDevice::FailSetFormat, "DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n"},
        {&FakeSoundDevice::FailSilentBuffer, "無音バッファの作成に失敗しました"},
        {&FakeSoundDevice::FailSilentLock, "無音バッファのロックに失敗しました"},
    };
    for (auto c : cases) {
        Log.Clear();
        Fake.*c.fault = true;
        ASSERT_EQ(OpenSoundDevice(), 0) << c.text;
        EXPECT_TRUE(Log.Has(c.text)) << c.text;
        int h = TinySound(1);
        EXPECT_NE(h, -1);
        EXPECT_EQ(PlaySoundHandle(h, 1, 0), 0);
        CloseSoundDevice();
        EXPECT_EQ(Fake.LiveObjects, 0);
        Fake.*c.fault = false;
    }
}

// Any of these faults leaves no device and no live object. Every sound call then returns -1,
// closing included.
TEST_F(DeviceTest, AFailedOpeningLeavesNoDeviceAndEverySoundCallRefuses)
{
    struct {
        bool FakeSoundDevice::*fault;
        const char *text;
    } cases[] = {
        {&FakeSoundDevice::FailCreateObject, "DirectSoundインターフェースの作成に失敗しました\n"},
        {&FakeSoundDevice::FailInitialize, "初期化に失敗しました\n"},
        {&FakeSoundDevice::FailCooperativeLevel, "DirectSoundの協調レベルの設定に失敗しました\n"},
        {&FakeSoundDevice::FailPrimary, "DirectSoundのプライマリサウンドバッファの作成に失敗しました\n"},
    };
    Bytes w = WaveFile(Stereo44k, PositionPcm(Stereo44k, 16, 1));
    for (auto c : cases) {
        Log.Clear();
        Fake.*c.fault = true;
        EXPECT_EQ(OpenSoundDevice(), -1) << c.text;
        EXPECT_TRUE(Log.Has(c.text)) << c.text;
        EXPECT_FALSE(IsSoundDeviceOpen());
        EXPECT_EQ(Fake.LiveObjects, 0);
        EXPECT_EQ(CreateSoundFromImage(w.data(), (int)w.size(), 1, -1), -1);
        EXPECT_EQ(CreateSoundFromFile("none.wav", 1, -1), -1);
        EXPECT_EQ(PlaySoundHandle(0x10000000, 1, 0), -1);
        EXPECT_EQ(RefillStreamSounds(), -1);
        EXPECT_EQ(DeleteAllSoundHandles(), -1);
        EXPECT_EQ(UpdateMusicStates(), -1);
        EXPECT_EQ(CloseSoundDevice(), -1);
        Fake.*c.fault = false;
    }
}

// The log shows the order of the fallback: the DirectSound8 attempt, then the loader failure, then
// the plain DirectSound start.
TEST_F(DeviceTest, DirectMusicModeFallsBackToDirectSoundWithoutItsLoader)
{
    SoundSys.DeviceMode = SoundDeviceDirectMusic;
    ASSERT_EQ(OpenSoundDevice(), 0);
    EXPECT_EQ(SoundSys.DeviceMode, SoundDeviceDirectSound);
    std::string log = Log.Text();
    size_t a = log.find("DirectSound8 の初期化を行います\n");
    size_t b = log.find("DirectMusicLoader8 オブジェクトの作成に失敗しました\n前バージョンでの初期化処理に移ります\n");
    size_t c = log.find("DirectSound の初期化を行います\n");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
}

// Of three buffers, the first is created normally and the other two are duplicates sharing its
// data.
TEST_F(DeviceTest, NormalSoundsGetOneBufferAndDuplicatesStreamsASixSecondRing)
{
    ASSERT_EQ(OpenSoundDevice(), 0);
    int h = TinySound(3);
    ASSERT_EQ(Fake.Buffers.size(), 3u);
    EXPECT_EQ(Fake.Buffers[0]->Flags, (DWORD)VoiceFlagsNormal);
    EXPECT_FALSE(Fake.Buffers[0]->Duplicate);
    EXPECT_TRUE(Fake.Buffers[1]->Duplicate && Fake.Buffers[2]->Duplicate);
    EXPECT_EQ(Fake.Buffers[1]->Data, Fake.Buffers[0]->Data) << "duplicates share the data";
    EXPECT_EQ(GetSoundRecord(h)->BufferCount, 3);

    // Clearing the fake's list makes index 0 the next sound's first buffer.
    Fake.Buffers.clear();
    // With one duplicate allowed, the failed second duplicate only lowers the count to 2; the
    // sound is still made.
    Fake.DuplicatesAllowed = 1;
    h = TinySound(3);
    EXPECT_EQ(GetSoundRecord(h)->BufferCount, 2) << "the second duplicate failed";

    Fake.Buffers.clear();
    // With the normal flags refused, creation is retried with the retry flags and succeeds.
    Fake.RefusedFlags = {VoiceFlagsNormal};
    h = TinySound(1);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Fake.Buffers[0]->Flags, (DWORD)VoiceFlagsNormalRetry);

    Fake.Buffers.clear();
    Bytes w = WaveFile(Stereo44k, PositionPcm(Stereo44k, 44100, 1));
    SetSoundStoreMode(2);
    h = CreateSoundFromImage(w.data(), (int)w.size(), 1, -1);
    SetSoundStoreMode(0);
    ASSERT_EQ(Fake.Buffers.size(), 1u);
    EXPECT_EQ(Fake.Buffers[0]->Flags, (DWORD)VoiceFlagsStream);
    // A stream gets a six-second ring whatever the sound's length: 6 × 176400 = 1058400 bytes for
    // this one-second sound.
    EXPECT_EQ(Fake.Buffers[0]->Bytes, 6u * 176400);
}

// A device that takes no buffer at all: the sound fails with its log line,
// nothing is left behind, and the program goes on to make the next one.
TEST_F(DeviceTest, TheFirstBufferRefusedFailsTheSoundAndTheProgramGoesOn)
{
    struct {
        int storeMode;
        const char *text;
    } cases[] = {{0, "DirectSoundBuffer の作成に失敗しました"}, {2, "ストリーム風サウンドバッファの作成に失敗しました"}};
    ASSERT_EQ(OpenSoundDevice(), 0);
    Bytes w = WaveFile(Stereo44k, PositionPcm(Stereo44k, 16, 1));
    for (auto c : cases) {
        Log.Clear();
        // All three flag sets are refused, so neither the retry nor the stream path finds a
        // buffer. A sound count of 0 shows nothing was kept.
        Fake.RefusedFlags = {VoiceFlagsNormal, VoiceFlagsNormalRetry, VoiceFlagsStream};
        SetSoundStoreMode(c.storeMode);
        EXPECT_EQ(CreateSoundFromImage(w.data(), (int)w.size(), 1, -1), -1) << c.storeMode;
        EXPECT_TRUE(Log.Has(c.text)) << c.storeMode;
        EXPECT_EQ(SoundSys.Sounds.Count, 0) << c.storeMode;
        Fake.RefusedFlags.clear();
        int h = CreateSoundFromImage(w.data(), (int)w.size(), 1, -1);
        EXPECT_NE(h, -1) << c.storeMode;
        DeleteSoundHandle(h, 0);
    }
    // The loop leaves mode 2 set; mode 0 is restored for later creations.
    SetSoundStoreMode(0);
}

namespace {
int ServiceCalls;
std::shared_ptr<FakeBufferState> StopAfterThree;
// Installed as the message-services hook, it counts the calls. On the third it marks the watched
// fake buffer stopped, which ends a play type 0 wait.
void CountAndStop(DWORD)
{
    if (++ServiceCalls == 3 && StopAfterThree) StopAfterThree->Playing = false;
}
}  // namespace

TEST_F(DeviceTest, PlayTypeZeroPumpsTheMessageStepUntilTheSoundStops)
{
    // Saved here and restored at the end, as are the hook and the watched buffer, so later tests
    // see the defaults.
    int savedNoWindow = Sys.NoWindow;
    Sys.NoWindow = 1;  // the message step runs its services without a window
    ASSERT_EQ(OpenSoundDevice(), 0);
    MessageServicesHook = CountAndStop;

    int h = TinySound(1);
    ServiceCalls = 0;
    StopAfterThree = Fake.Buffers[0];
    ASSERT_EQ(PlaySoundHandle(h, 0, 0), 0);
    // Three calls means the play call waited through the message step until the buffer stopped.
    EXPECT_EQ(ServiceCalls, 3);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);

    // A stream sound waits the same way, and the message step refills it.
    Bytes w = WaveFile(Stereo44k, PositionPcm(Stereo44k, 44100 * 6, 1));
    SetSoundStoreMode(2);
    int s = CreateSoundFromImage(w.data(), (int)w.size(), 1, -1);
    SetSoundStoreMode(0);
    ServiceCalls = 0;
    StopAfterThree = Fake.Buffers.back();
    ASSERT_EQ(PlaySoundHandle(s, 0, 0), 0);
    EXPECT_EQ(ServiceCalls, 3);
    // Past four seconds of bytes (705600), WritePos is taken as proof the stream was refilled
    // during the three services.
    EXPECT_GT(GetSoundRecord(s)->WritePos, 4 * 176400) << "refilled while waiting";

    MessageServicesHook = nullptr;
    StopAfterThree.reset();
    Sys.NoWindow = savedNoWindow;
}

TEST_F(DeviceTest, SoundsLoadFromFilesAndArchiveMembersAlike)
{
    InitArchives();
    // Plain file access is off and the default table is installed, so archive members are read
    // too; the saved table is put back at the end.
    Core.UsePlainFileAccess = 0;
    FileAccessTable saved = InstalledFileAccess;
    InstallFileAccessTable(nullptr);
    ASSERT_EQ(OpenSoundDevice(), 0);
    Bytes pcm = PositionPcm(Stereo44k, 3000, 5);
    Bytes wave = WaveFile(Stereo44k, pcm);
    WriteFileBytes("TONE.WAV", wave);
    WriteOneMemberArchive("SE.MVA", "TONE.WAV", wave);

    int plain = CreateSoundFromFile("TONE.WAV", 20, -1);
    ASSERT_NE(plain, -1);
    // Asking for 20 buffers from a file yields 10.
    EXPECT_EQ(GetSoundRecord(plain)->BufferCount, 10) << "a file's count is cut to 10";
    int packed = CreateSoundFromFile("SE\\TONE.WAV", 1, -1);
    ASSERT_NE(packed, -1);
    // The last buffer belongs to the archive member and the first to the plain file; both hold the
    // same samples.
    EXPECT_EQ(*Fake.Buffers.back()->Data, pcm);
    EXPECT_EQ(*Fake.Buffers.front()->Data, pcm);

    EXPECT_EQ(CreateSoundFromFile("MISSING.WAV", 1, -1), -1);
    EXPECT_TRUE(Log.Has("右記のファイルのオープンに失敗しました：MISSING.WAV\n"));
    EXPECT_TRUE(Log.Has("右記の音声ファイルのロードに失敗しました_1：MISSING.WAV\n"));

    // Streams from files: the member is read whole (mode 2) or from the open file (mode 3).
    for (int mode : {2, 3}) {
        SetSoundStoreMode(mode);
        int s = CreateSoundFromFile("SE\\TONE.WAV", 1, -1);
        SetSoundStoreMode(0);
        ASSERT_NE(s, -1) << mode;
        // Only the sample bytes are compared, since the six-second ring is longer than 3000
        // frames.
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), Fake.Buffers.back()->Data->begin())) << mode;
        DeleteSoundHandle(s, 0);
    }

    uint8_t *data = nullptr;
    int size = -1;
    WriteFileBytes("EMPTY.WAV", {});
    // An empty file reads as success with size 0; the block is freed afterwards like any other
    // read.
    ASSERT_EQ(ReadSoundFileData("EMPTY.WAV", &data, &size), 0);
    EXPECT_EQ(size, 0);
    MV_FREE(data);
    CloseSoundDevice();
    EndArchives();
    InstalledFileAccess = saved;
}

namespace {
int (*PlainRead)(void *, unsigned, unsigned, int);
// Wraps the plain read and reports 10 bytes fewer when more than 10 were read (1000 becomes 990).
// Reads of 10 bytes or fewer pass unchanged.
int ShortRead(void *buffer, unsigned size, unsigned count, int file)
{
    int got = PlainRead(buffer, size, count, file);
    return got > 10 ? got - 10 : got;
}
}  // namespace

TEST_F(DeviceTest, AShortReadGivesNoSoundAndLeavesNoBlock)
{
    Core.UsePlainFileAccess = 1;
    FileAccessTable saved = InstalledFileAccess;
    InstallFileAccessTable(nullptr);
    FileAccessTable cut = InstalledFileAccess;
    PlainRead = cut.Read;
    cut.Read = ShortRead;
    // The default table is copied with only Read swapped, and the copy is installed.
    InstallFileAccessTable(&cut);
    WriteFileBytes("CUT.WAV", WaveFile(Stereo44k, PositionPcm(Stereo44k, 500, 1)));
    int blocks = TrackedBlockCount();
    uint8_t *data = nullptr;
    int size = 0;
    EXPECT_EQ(ReadSoundFileData("CUT.WAV", &data, &size), -1);
    EXPECT_EQ(TrackedBlockCount(), blocks);
    ASSERT_EQ(OpenSoundDevice(), 0);
    EXPECT_EQ(CreateSoundFromFile("CUT.WAV", 1, -1), -1);
    CloseSoundDevice();
    EXPECT_EQ(TrackedBlockCount(), blocks);
    InstalledFileAccess = saved;
    Core.UsePlainFileAccess = 0;
}
