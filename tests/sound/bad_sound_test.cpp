// Malformed sound files end in -1 and a log line, never in the end of the
// program, a crash or an absurd block: formats no buffer takes are refused at
// opening (rates outside DirectSound's range, block aligns that do not follow
// from the channels and bits, ADPCM fields the codec divides by), formats the
// device refuses fail the sound that asked, and sizes follow the format's own
// block align and rate, not the header's byte rate. Over the device fake of
// each build (natively the fake in the voice-buffer seam), with the stand-in
// ACM so that the compressed openers answer alike everywhere.
#include "sound_fixture.h"
#include "bad_sound_files.h"
#include "fake_acm.h"

namespace {

const WaveFormat Stereo16 = Pcm(44100, 2, 16, 4, 176400);

struct BadSoundDecoderTest : testing::Test {
    FakeAcmScope Acm;
    int Blocks = 0;
    void SetUp() override { Blocks = TrackedBlockCount(); }
    void TearDown() override
    {
        EXPECT_EQ(FakeAcmLog.OpenStreams, 0);
        EXPECT_EQ(TrackedBlockCount(), Blocks);
    }
};

}  // namespace

// Each refused file fails every opener without the ACM seeing its format; the
// valid neighbours of each case still open.
TEST_F(BadSoundDecoderTest, FormatsNoBufferTakesAreRefusedBeforeTheAcmSeesThem)
{
    struct {
        const char *name;
        Bytes file;
        bool opens;
    } cases[] = {
        {"rate 0xFFFFFFFF", PcmFile(Pcm(0xFFFFFFFFu, 2, 16, 4, 176400), 64), false},
        {"rate 99", PcmFile(Pcm(99, 2, 16, 4, 396), 64), false},
        {"rate 200001", PcmFile(Pcm(200001, 1, 8, 1, 200001), 64), false},
        {"rate 100", PcmFile(Pcm(100, 1, 8, 1, 100), 64), true},
        {"rate 200000", PcmFile(Pcm(200000, 1, 8, 1, 200000), 64), true},
        {"16-bit stereo, block align 1", PcmFile(Pcm(44100, 2, 16, 1, 176400), 64), false},
        {"16-bit stereo, block align 2", PcmFile(Pcm(44100, 2, 16, 2, 176400), 64), false},
        {"16-bit mono, block align 4", PcmFile(Pcm(44100, 1, 16, 4, 176400), 64), false},
        {"8-bit stereo, block align 2", PcmFile(Pcm(22050, 2, 8, 2, 44100), 64), true},
        {"12-bit stereo, block align 4", PcmFile(Pcm(44100, 2, 12, 4, 176400), 64), true},
        {"MS ADPCM", MsAdpcmFile(22050, 256, 500, 7), true},
        {"MS ADPCM, 0 samples per block", MsAdpcmFile(22050, 256, 0, 7), false},
        {"MS ADPCM, more samples than the block holds", MsAdpcmFile(22050, 256, 501, 7), false},
        {"MS ADPCM, 0 coefficients", MsAdpcmFile(22050, 256, 500, 0, 0), false},
        {"MS ADPCM, coefficients past the chunk", MsAdpcmFile(22050, 256, 500, 200), false},
        {"MS ADPCM, a block smaller than its header", MsAdpcmFile(22050, 6, 2, 7), false},
        {"MS ADPCM, rate 0xFFFFFFFF", MsAdpcmFile(0xFFFFFFFFu, 256, 500, 7), false},
        {"IMA ADPCM", ImaAdpcmFile(44100, 1024, 1017), true},
        {"IMA ADPCM, 0 samples per block", ImaAdpcmFile(44100, 1024, 0), false},
        {"IMA ADPCM, more samples than the block holds", ImaAdpcmFile(44100, 1024, 1018), false},
        {"IMA ADPCM, rate 0", ImaAdpcmFile(0, 1024, 1017), false},
    };
    for (auto &c : cases) {
        FakeAcmLog = FakeAcmState{};
        DecoderOverMemory d(c.file);
        EXPECT_EQ(d.Result, c.opens ? 0 : -1) << c.name;
        if (!c.opens) {
            EXPECT_EQ(FakeAcmLog.Suggestions, 0) << c.name;
        }
    }
}

// A 100-byte file whose header claims 44,000,000 bytes a second: the block
// between the decoder and its caller holds at most the data, and the format
// handed on carries the byte rate of its block align and rate.
TEST_F(BadSoundDecoderTest, AByteRateThatLiesSizesNothing)
{
    Bytes file = WaveFile(Pcm(44100, 2, 16, 4, 44000000), Bytes(56, 0x40));
    ASSERT_EQ(file.size(), 100u);
    int before = TrackedTotalSize();
    DecoderOverMemory d(file);
    ASSERT_EQ(d.Result, 0);
    EXPECT_LT(TrackedTotalSize() - before, 4096) << "the decoder's own memory";
    WaveFormat f;
    GetSoundDecoderFormat(&d.Decoder, &f);
    EXPECT_EQ(f.AvgBytesPerSec, 176400u);
    EXPECT_EQ(d.Whole(), Bytes(56, 0x40));
}

namespace {

// The device fake of the build: what the last buffer asked of it was.
struct BadSoundDeviceTest : SoundDeviceTest {
    FakeAcmScope Acm;
    uint32_t LastAskedBytes()
    {
#ifdef _WIN32
        return Device->Fake.Buffers.empty() ? 0 : Device->Fake.Buffers.back()->Bytes;
#else
        return Device->Fake.AskedBytes.empty() ? 0 : Device->Fake.AskedBytes.back();
#endif
    }
    int Create(const Bytes &file, int storeMode)
    {
        SetSoundStoreMode(storeMode);
        int h = CreateSoundFromImage(file.data(), (int)file.size(), 1, -1);
        SetSoundStoreMode(0);
        return h;
    }
};

}  // namespace

// Loaded whole (store mode 0) and streamed (store modes 2 and 3, which an
// image in memory takes as 2): -1 and the log line of the step that refused,
// no record left, and the program goes on to load a good sound. A null text:
// that form loads. Data without a whole frame is refused streamed too, with
// the line of the whole sound.
TEST_P(BadSoundDeviceTest, FilesTheDeviceCannotTakeAreRefusedWithALogLine)
{
    const char *open = "音声ファイルのＰＣＭへの変換に失敗しました";
    const char *streamOpen = "音声データのオープンに失敗しました";
    const char *noRoom = "音声ファイルを格納するメモリ領域の確保に失敗しました";
    struct {
        const char *name;
        Bytes file;
        const char *whole, *streamed;
        bool deviceOnly;  // the emulation takes any bits: only the device refuses them
    } cases[] = {
        {"16-bit stereo, block align 1", PcmFile(Pcm(44100, 2, 16, 1, 176400), 64), open, streamOpen, false},
        {"rate 0xFFFFFFFF", PcmFile(Pcm(0xFFFFFFFFu, 2, 16, 4, 176400), 64), open, streamOpen, false},
        {"12 bits per sample", PcmFile(Pcm(44100, 2, 12, 4, 176400), 64), "DirectSoundBuffer の作成に失敗しました",
         "ストリーム風サウンドバッファの作成に失敗しました", true},
        {"one 16-bit mono frame", PcmFile(Pcm(44100, 1, 16, 2, 88200), 2), noRoom, nullptr, false},
        {"1 byte of 16-bit stereo", PcmFile(Stereo16, 1), noRoom, noRoom, false},
        {"3 bytes of 16-bit stereo", PcmFile(Stereo16, 3), noRoom, noRoom, false},
        {"1 byte of 16-bit mono", PcmFile(Pcm(44100, 1, 16, 2, 88200), 1), noRoom, noRoom, false},
        {"an empty data chunk", PcmFile(Stereo16, 0), noRoom, noRoom, false},
        {"MS ADPCM, 0 samples per block", MsAdpcmFile(22050, 256, 0, 7), open, streamOpen, false},
    };
    bool device = GetParam() == SoundBackend::FakeDirectSound;
    Bytes good = WaveFile(Stereo16, PositionPcm(Stereo16, 16, 1));
    for (auto &c : cases) {
        for (int mode : {0, 2, 3}) {
            const char *text = mode == 0 ? c.whole : c.streamed;
            if (c.deviceOnly && !device) continue;
            Log->Clear();
            int h = Create(c.file, mode);
            if (!text) {
                EXPECT_NE(h, -1) << c.name << " mode " << mode;
                DeleteSoundHandle(h, 0);
                continue;
            }
            EXPECT_EQ(h, -1) << c.name << " mode " << mode;
            EXPECT_TRUE(Log->Has(text)) << c.name << " mode " << mode << "\n" << Log->Text();
            EXPECT_EQ(SoundSys.Sounds.Count, 0) << c.name << " mode " << mode;
            int next = Create(good, mode);
            EXPECT_NE(next, -1) << "after " << c.name << " mode " << mode;
            DeleteSoundHandle(next, 0);
        }
    }
}

// The streamed ring is six seconds of the format's block align × rate, and
// the sound holds no more than the file and that ring.
TEST_P(BadSoundDeviceTest, AStreamedByteRateThatLiesSizesTheRingByTheFormat)
{
    if (GetParam() != SoundBackend::FakeDirectSound) GTEST_SKIP() << "the ring is the device's";
    Bytes file = WaveFile(Pcm(44100, 2, 16, 4, 44000000), Bytes(56, 0x40));
    int before = TrackedTotalSize();
    int h = Create(file, 2);
    ASSERT_NE(h, -1);
    EXPECT_EQ(LastAskedBytes(), 6u * 176400);
    EXPECT_LT(TrackedTotalSize() - before, 64 * 1024);
    DeleteSoundHandle(h, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BadSoundDeviceTest,
                         testing::Values(SoundBackend::Emulated, SoundBackend::FakeDirectSound), BackendName);
