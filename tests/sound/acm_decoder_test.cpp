// The compressed kinds over a stand-in ACM: MPEG audio headers, the MP3 scan
// with its ID3 rules, compressed WAVE, blocks of at most 2048 source bytes,
// backward seeks through the spare stream, and nothing left open or allocated.
#include "sound_fixture.h"
#include "fake_acm.h"
#include "file/memory_stream.h"
#include "sound/mpeg_audio.h"
#include "sound/sound_decoder.h"

namespace {


// MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo, no padding: 417 bytes.
Bytes Frame(uint8_t fill)
{
    // 144 × 128000 / 44100 = 417.9, truncated to 417 bytes, as the first case of the header test
    // expects.
    Bytes f(417, fill);
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x00;
    return f;
}

Bytes Frames(int n)
{
    Bytes b;
    // Each frame is filled with its own index plus one, so the frames differ after their headers.
    for (int i = 0; i < n; i++) {
        Bytes f = Frame((uint8_t)(i + 1));
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

Bytes Id3(int major, int flags, uint8_t s2, uint8_t s3, int bodyAndFooter)
{
    // The last two size bytes carry 7 bits each. For example, s2 = 1 and s3 = 5 give 1·128 + 5 =
    // 133 body bytes. The body is padded with spaces.
    Bytes t = {'I', 'D', '3', (uint8_t)major, 0, (uint8_t)flags, 0, 0, s2, s3};
    t.resize(10 + bodyAndFooter, 0x20);
    return t;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each test must close every ACM stream it opens and free every tracked block it allocates by its
// end.
struct AcmDecoderTest : testing::Test {
    FakeAcmScope Fake;
    int Blocks = 0;
    void SetUp() override { Blocks = TrackedBlockCount(); }
    void TearDown() override
    {
        EXPECT_EQ(FakeAcmLog.OpenStreams, 0) << "ACM streams left open";
        EXPECT_EQ(TrackedBlockCount(), Blocks) << "blocks left behind";
    }
};

}  // namespace

TEST(MpegAudioHeader, FieldsFrameSizesAndRefusals)
{
    struct {
        uint8_t h[4];
        int result, rate, bitrate, frame, samples, channels;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, 0, 44100, 128, 417, 1152, 2},  // MPEG-1 layer III
        {{0xFF, 0xFB, 0x92, 0xC0}, 0, 44100, 128, 418, 1152, 1},  // padded, single channel
        {{0xFF, 0xF3, 0x80, 0x00}, 0, 22050, 64, 208, 576, 2},    // MPEG-2 layer III
        {{0xFF, 0xFF, 0xC4, 0x00}, 0, 48000, 384, 384, 384, 2},   // MPEG-1 layer I
        {{0xFF, 0xFD, 0x84, 0x00}, 0, 48000, 128, 384, 1152, 2},  // MPEG-1 layer II
        {{0xFF, 0xFB, 0xF0, 0x00}, -1, 0, 0, 0, 0, 0},                           // bitrate index 15
        {{0xFF, 0xFB, 0x9C, 0x00}, -1, 0, 0, 0, 0, 0},                           // rate index 3
        {{0xFF, 0xF9, 0x90, 0x00}, -1, 0, 0, 0, 0, 0},                           // layer bits 00
        {{0xFF, 0xFB, 0x00, 0x00}, -1, 0, 0, 0, 0, 0},                           // free format
        {{0xFE, 0xFB, 0x90, 0x00}, -2, 0, 0, 0, 0, 0},                           // no sync
        {{0xFF, 0xEB, 0x90, 0x00}, -2, 0, 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        MpegAudioHeader m;
        // 0 parses, -1 is a refused field, -2 is no sync. On failure the message shows the second
        // and third bytes in hex.
        ASSERT_EQ(ParseMpegAudioHeader(c.h, &m), c.result) << std::hex << (int)c.h[1] << (int)c.h[2];
        if (c.result) continue;
        EXPECT_EQ(m.SampleRate, c.rate);
        EXPECT_EQ(m.Bitrate, c.bitrate);
        EXPECT_EQ(m.FrameSize, c.frame);
        EXPECT_EQ(m.SamplesPerFrame, c.samples);
        EXPECT_EQ(m.Channels, c.channels);
    }
}

TEST_F(AcmDecoderTest, TheMp3ScanSkipsTagsAndCountsFrames)
{
    Bytes frames = Frames(10), trailer(128, 0x41);
    trailer[0] = 'T', trailer[1] = 'A', trailer[2] = 'G';
    struct {
        const char *name;
        Bytes file;
        int start;
    } cases[] = {
        {"no tags", frames, 0},
        {"ID3v2.3, size by shifts", Concat({Id3(3, 0, 1, 5, 133), frames}), 143},
        {"ID3v2.4 with a footer", Concat({Id3(4, 0x10, 1, 5, 143), frames}), 153},
        {"a TAG trailer", Concat({Id3(3, 0, 0, 20, 20), frames, trailer}), 30},
    };
    for (auto &c : cases) {
        DecoderOverMemory d(c.file);
        ASSERT_EQ(d.Result, 0) << c.name;
        EXPECT_EQ(d.Decoder.Kind, SoundDecoderAcm) << c.name;
        EXPECT_EQ(d.Decoder.DataStart, c.start) << c.name;
        EXPECT_EQ(d.Decoder.DataSize, 4170) << c.name;
        EXPECT_EQ(d.Decoder.KindArea.Acm.TotalSamples, 11520) << c.name;
        EXPECT_EQ(GetSoundDecoderPcmSize(&d.Decoder), 11520 * 4) << "frames × 1152 × block align";
        // 176400 bytes a second (44100 × 4) times 4/3 gives 235200.
        EXPECT_EQ(d.Decoder.BlockSize, 176400 * 4 / 3);
        const uint8_t *f = d.Decoder.KindArea.Acm.SourceFormat;
        // The source format read back as little-endian fields at fixed offsets: the tag, the extra
        // size, the frame size and a further field.
        EXPECT_EQ(f[0] | f[1] << 8, 0x55);
        EXPECT_EQ(f[16], 12);
        EXPECT_EQ(f[24] | f[25] << 8, 417);
        EXPECT_EQ(f[28] | f[29] << 8, 700);
        // The fake turns each source byte into a frame: the data's first bytes come first.
        Bytes pcm = d.Read(8);
        ASSERT_EQ(pcm.size(), 8u);
        // The data's first byte is the frame sync 0xFF, whatever tag came before it, so the first
        // sample derives from 0xFF.
        EXPECT_EQ(pcm[0] | pcm[1] << 8, 0xFF * 100);
    }
}

TEST_F(AcmDecoderTest, OneBadHeaderFailsTheFileAndTheNextKindIsTried)
{
    // The fourth header has layer bits 00, and 413 zero bytes pad it to a full 417-byte frame, so
    // the scan reaches it in step. That one refusal fails the whole file.
    Bytes bad = Concat({Frames(3), Bytes({0xFF, 0xF9, 0x90, 0x00}), Bytes(413, 0), Frames(2)});
    DecoderOverMemory d(bad);
    EXPECT_EQ(d.Result, -1);
    DecoderOverMemory none(Bytes(1000, 0x11));
    EXPECT_EQ(none.Result, -1);
    // The size bytes give 127·128 + 127 = 16383, far past the 20-byte file.
    DecoderOverMemory past(Id3(3, 0, 0x7F, 0x7F, 10));  // a tag longer than the file
    EXPECT_EQ(past.Result, -1);
}

TEST_F(AcmDecoderTest, CompressedWaveDecodesInSmallStepsAndSeeksBackThroughTheSpare)
{
    WaveFormat f = MakePcmWaveFormat(22050, 1, 4);
    f.FormatTag = 0x11;  // IMA ADPCM, as the fake sees it
    f.BlockAlign = 256;
    f.AvgBytesPerSec = 11100;
    f.ExtraSize = 2;
    Bytes fmt = FmtBody(f);
    // Stored in the two extra bytes that ExtraSize announces.
    PutLe(fmt, 505, 2);  // samples per block: what 256 mono bytes hold
    Bytes data(9000);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7 + 3);
    DecoderOverMemory d(RiffWave({Chunk("fmt ", fmt), Chunk("fact", Bytes(4, 0)), Chunk("data", data)}));
    ASSERT_EQ(d.Result, 0);
    EXPECT_EQ(d.Decoder.Kind, SoundDecoderAcm);
    EXPECT_EQ(d.Decoder.Output.SamplesPerSec, 22050u);
    EXPECT_EQ(d.Decoder.BlockSize, 88200);
    // 9000 source bytes × 4 = 36000 PCM bytes.
    EXPECT_EQ(GetSoundDecoderPcmSize(&d.Decoder), 36000);

    Bytes all = d.Read(40000);
    EXPECT_EQ(all.size(), 36000u);
    // 9000 / 2048 = 4.4, so five conversion steps.
    EXPECT_EQ(FakeAcmLog.Conversions, 5) << "at most 2048 source bytes a step";
    EXPECT_EQ(d.Read(16).size(), 0u) << "after the end";

    // Positions map to 4 PCM bytes each here: 100 → byte 400, 8500 → byte 34000, and 20000 →
    // 80000, which lies beyond the 36000 bytes.
    SeekSoundDecoder(&d.Decoder, 100);  // backward: from the start again
    Bytes again = d.Read(4000);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin() + 400));
    SeekSoundDecoder(&d.Decoder, 8500);  // forward, block by block
    Bytes later = d.Read(400);
    EXPECT_TRUE(std::equal(later.begin(), later.end(), all.begin() + 34000));
    SeekSoundDecoder(&d.Decoder, 20000);  // past the end
    EXPECT_EQ(d.Decoder.End, 1);

    WaveFormat out;
    uint8_t *pcm;
    int size;
    // The whole decode must match the stepwise reads, even after the seeks left the decoder at the
    // end.
    ASSERT_EQ(DecodeWholeSound(&d.Decoder, &out, &pcm, &size), 0);
    EXPECT_EQ(Bytes(pcm, pcm + size), all);
    MV_FREE(pcm);
}

TEST_F(AcmDecoderTest, AnAcmWithoutASuggestionOpensNothing)
{
    // Without a suggested output format neither compressed WAVE nor MP3 opens, and the fixture
    // checks that no stream was left open.
    FakeAcmLog.RefuseSuggest = true;
    WaveFormat f = MakePcmWaveFormat(22050, 1, 4);
    f.FormatTag = 0x11;
    DecoderOverMemory d(RiffWave({Chunk("fmt ", FmtBody(f, 20)), Chunk("data", Bytes(100, 1))}));
    EXPECT_EQ(d.Result, -1);
    DecoderOverMemory m(Frames(4));
    EXPECT_EQ(m.Result, -1);
}
