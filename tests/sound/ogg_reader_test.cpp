// The Ogg Vorbis reader over files that oggenc and ffmpeg made: the output
// format, the sizes it reports, seeking, a Theora file's audio, damaged files
// that end without a hang, and streams that the reader leaves open.
#include "sound_fixture.h"
#include "capture.h"
#include "file/memory_stream.h"
#include "sound/ogg_reader.h"
#include "sound/sound_decoder.h"
#include <math.h>

namespace {


std::vector<int> LeftChannel(const Bytes &pcm)
{
    // Each 4-byte frame holds two 16-bit little-endian samples. The left one is sign-extended
    // through int16_t.
    std::vector<int> left(pcm.size() / 4);
    for (size_t i = 0; i < left.size(); i++) left[i] = (int16_t)(pcm[4 * i] | pcm[4 * i + 1] << 8);
    return left;
}

struct OggReaderTest : testing::Test {
    int Blocks = 0;
    void SetUp() override { Blocks = TrackedBlockCount(); }
    void TearDown() override { EXPECT_EQ(TrackedBlockCount(), Blocks); }
};

}  // namespace

TEST_F(OggReaderTest, StereoOpensAsSixteenBitAndReportsItsSizes)
{
    DecoderOverMemory o(MediaFile("tone10.ogg"));
    ASSERT_EQ(o.Result, 0);
    EXPECT_EQ(o.Decoder.Kind, SoundDecoderOggVorbis);
    const WaveFormat &f = o.Decoder.Output;
    EXPECT_EQ(f.FormatTag, 1);
    EXPECT_EQ(f.Channels, 2);
    EXPECT_EQ(f.SamplesPerSec, 44100u);
    EXPECT_EQ(f.BitsPerSample, 16);
    EXPECT_EQ(f.BlockAlign, 4);
    EXPECT_EQ(f.AvgBytesPerSec, 176400u);
    EXPECT_EQ(o.Decoder.BlockSize, 4096);
    // Ten seconds of output: 10 × 176400 bytes.
    EXPECT_EQ(o.Decoder.DataSize, 1764000);
    // The PCM size exceeds DataSize by 176400 bytes, one second of output.
    EXPECT_EQ(GetSoundDecoderPcmSize(&o.Decoder), 1940400);

    Bytes whole = o.Whole();
    ASSERT_EQ(whole.size(), 1764000u);
    std::vector<int> left = LeftChannel(whole);
    // A tenth of a second, 4410 samples, is skipped at each end.
    EXPECT_NEAR(ToneFrequency(left, 4410, (int)left.size() - 4410, 44100), 440, 1);
    // A sine of amplitude 16384 has an RMS of 16384/√2, about 11585.
    EXPECT_NEAR(RmsLevel(left, 4410, (int)left.size() - 4410), 16384 / sqrt(2.0), 800);

    // The seek is in sample frames: 44100 frames × 4 bytes gives an output position of 176400.
    SeekSoundDecoder(&o.Decoder, 44100);
    EXPECT_EQ(o.Decoder.OutputPosition, 176400);
    Bytes at(4000);
    ASSERT_EQ(ReadSoundDecoder(&o.Decoder, at.data(), 4000), 4000);
    // Equal bytes at the same offset of the whole decode show that the seek lands exactly.
    EXPECT_TRUE(std::equal(at.begin(), at.end(), whole.begin() + 176400));
}

TEST_F(OggReaderTest, ClosingLeavesTheStreamOpenAndTheCallbacksNeedASource)
{
    {
        DecoderOverMemory o(MediaFile("tone10.ogg"));
        ASSERT_EQ(o.Result, 0);
        CloseSoundDecoder(&o.Decoder);
        o.Result = -1;
        uint8_t b[4];
        EXPECT_EQ(o.Stream.Functions.Seek(o.Memory, 0, 0), 0);
        EXPECT_EQ(o.Stream.Functions.Read(b, 1, 4, o.Memory), 4) << "still readable";
        EXPECT_EQ(Bytes(b, b + 4), Bytes({'O', 'g', 'g', 'S'}));
    }
    uint8_t b[4];
    // With a null source, read and seek and tell return -1, while close returns 0.
    EXPECT_EQ(OggReadCallback(b, 1, 4, nullptr), (size_t)-1);
    EXPECT_EQ(OggSeekCallback(nullptr, 0, 0), -1);
    EXPECT_EQ(OggTellCallback(nullptr), -1);
    EXPECT_EQ(OggCloseCallback(nullptr), 0);
}

TEST_F(OggReaderTest, ATheoraFileOpensForItsAudio)
{
    DecoderOverMemory o(MediaFile("theora.ogg"));
    ASSERT_EQ(o.Result, 0);
    EXPECT_EQ(o.Decoder.Kind, SoundDecoderOggVorbis);
    EXPECT_EQ(o.Decoder.Output.SamplesPerSec, 44100u);
    Bytes whole = o.Whole();
    // The decode must be within a tenth of a second of two seconds.
    EXPECT_NEAR((double)whole.size(), 2 * 176400, 176400 / 10);
    std::vector<int> left = LeftChannel(whole);
    EXPECT_NEAR(ToneFrequency(left, 4410, (int)left.size() - 4410, 44100), 440, 2);
}

TEST_F(OggReaderTest, DamagedFilesEndTheirDataWithoutAHang)
{
    for (const char *name : {"truncated.ogg", "corrupted.ogg"}) {
        DecoderOverMemory o(MediaFile(name));
        if (o.Result != 0) continue;  // refused is fine too
        Bytes buffer(65536);
        int total = 0, reads = 0;
        // The cap of 1000 reads turns a hang into a failed expectation instead of an endless loop.
        for (int got; (got = ReadSoundDecoder(&o.Decoder, buffer.data(), (int)buffer.size())) > 0 && reads < 1000;
             reads++)
            total += got;
        EXPECT_LT(reads, 1000) << name;
        // A damaged file may yield no more than the full ten seconds.
        EXPECT_LE(total, 1764000) << name;
        // Once the data has ended, further reads return nothing.
        EXPECT_EQ(ReadSoundDecoder(&o.Decoder, buffer.data(), 16), 0) << name;
    }
}
