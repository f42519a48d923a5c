// The PCM WAVE decoder over memory streams: the chunk walk, the fmt checks,
// the data cut to the bytes present, block reads, seeks, whole decodes and the
// WAVE images the stream sounds keep; nothing is left allocated on failure.
#include "sound_fixture.h"
#include "fake_acm.h"
#include "file/memory_stream.h"
#include "sound/sound_decoder.h"
#include "sound/wave_image.h"
#include <chrono>

namespace {

// Stereo 16-bit at 44100, which is 4-byte frames and 176400 bytes a second.
const WaveFormat Stereo44k = MakePcmWaveFormat(44100, 2, 16);


// Takes the bytes by value and returns the changed copy, with v written low byte first at `at`.
// at+4 must lie within b.
Bytes SetLe32(Bytes b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
    return b;
}

// Requires that TrackedBlockCount is the same at teardown as at setup, so every open, including a
// failed one, frees what it allocated.
struct WaveDecoderTest : testing::Test {
    int Blocks = 0;
    void SetUp() override { Blocks = TrackedBlockCount(); }
    void TearDown() override { EXPECT_EQ(TrackedBlockCount(), Blocks) << "blocks left behind"; }
};

}  // namespace

TEST_F(WaveDecoderTest, TheChunkWalkFindsTheDataAfterTheFmtChunk)
{
    Bytes pcm = PositionPcm(Stereo44k, 100, 1);
    Bytes fmt = Chunk("fmt ", FmtBody(Stereo44k, 16));
    // The 5-byte chunk has an odd size, so the walk must step over its pad byte to reach the data.
    Bytes list = Chunk("LIST", Bytes(10, 'x')), odd = Chunk("junk", Bytes(5, 'y'));
    struct {
        const char *name;
        Bytes file;
        bool opens;
    } cases[] = {
        {"plain", RiffWave({fmt, Chunk("data", pcm)}), true},
        {"LIST between", RiffWave({fmt, list, Chunk("data", pcm)}), true},
        {"odd chunk and its pad", RiffWave({fmt, odd, Chunk("data", pcm)}), true},
        {"LIST before fmt", RiffWave({list, fmt, Chunk("data", pcm)}), false},
        {"no data", RiffWave({fmt, list}), false},
        {"not RIFF", SetLe32(RiffWave({fmt, Chunk("data", pcm)}), 0, 0x46464952 + 1), false},
        {"empty", {}, false},
    };
    for (auto &c : cases) {
        DecoderOverMemory o(c.file);
        EXPECT_EQ(o.Result == 0, c.opens) << c.name;
        if (o.Result != 0) continue;
        // Each file that opens must report the whole PCM as its data and decode to it byte for
        // byte.
        EXPECT_EQ(o.Decoder.DataSize, (int)pcm.size()) << c.name;
        EXPECT_EQ(o.Whole(), pcm) << c.name;
    }
}

TEST_F(WaveDecoderTest, ChunkSizesThatPointAwayEndTheWalkAtOnce)
{
    Bytes fmt = Chunk("fmt ", FmtBody(Stereo44k, 16));
    Bytes skip = Chunk("LIST", Bytes(8, 0));
    Bytes base = RiffWave({fmt, skip, Chunk("data", Bytes(16, 1))});
    // This is the offset of the LIST size field: the 12-byte RIFF header, the 8-byte fmt header,
    // the 16-byte fmt body and the 4-byte LIST id.
    size_t listSize = 12 + 8 + 16 + 4;
    // A walk that went on along such a size would step through gigabytes; the
    // open of these few bytes takes microseconds, so a second is room enough
    // at full load under the sanitizers or Wine.
    for (uint32_t size : {0xFFFFFFF8u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        auto start = std::chrono::steady_clock::now();
        DecoderOverMemory o(SetLe32(base, listSize, size));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Each size points past the end of the file or wraps around it, so the open must fail
        // rather than follow it.
        EXPECT_EQ(o.Result, -1) << size;
        EXPECT_LT(ms.count(), 1000) << size;
    }
}

TEST_F(WaveDecoderTest, FmtChunksWithoutTheirFieldsAreRefused)
{
    NoAcmScope pcmOnly;  // the last rows are for the PCM opener alone
    WaveFormat f = Stereo44k;
    struct {
        const char *name;
        WaveFormat format;
        int fmtSize;
    } cases[] = {
        {"14 bytes", f, 14},
        {"no channels", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.Channels = 0; return g; }(), 16},
        {"no rate", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.SamplesPerSec = 0; return g; }(), 16},
        {"no block align", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.BlockAlign = 0; return g; }(), 16},
        {"no byte rate", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.AvgBytesPerSec = 0; return g; }(), 16},
        {"no bits after the fix", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.BlockAlign = 1; return g; }(),
         16},
        {"no bits in 18 bytes", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.BitsPerSample = 0; return g; }(),
         18},
        {"a compressed tag", [] { WaveFormat g = MakePcmWaveFormat(44100, 2, 16); g.FormatTag = 2; return g; }(), 18},
    };  // a byte rate past the size limit is only a hint: bad_sound_test.cpp
    for (auto &c : cases) {
        DecoderOverMemory o(RiffWave({Chunk("fmt ", FmtBody(c.format, c.fmtSize)), Chunk("data", Bytes(64, 3))}));
        EXPECT_EQ(o.Result, -1) << c.name;
    }
    // A fmt chunk longer than the file is refused too.
    Bytes longFmt = SetLe32(WaveFile(f, Bytes(8, 0)), 16, 1000);
    DecoderOverMemory o(longFmt);
    EXPECT_EQ(o.Result, -1);

    // The compressed-WAVE opener refuses the same missing fields.
    FakeAcmScope acm;
    // Rows 1 to 4 are the zero channels, rate, block align and byte rate. Sent as 18-byte fmts,
    // they must be refused before any ACM stream is opened.
    for (int i = 1; i <= 4; i++) {
        DecoderOverMemory c(RiffWave({Chunk("fmt ", FmtBody(cases[i].format, 18)), Chunk("data", Bytes(64, 3))}));
        EXPECT_EQ(c.Result, -1) << cases[i].name;
    }
    EXPECT_EQ(FakeAcmLog.OpenStreams, 0);
}

TEST_F(WaveDecoderTest, ASixteenByteFmtGetsItsBitsFromTheBlockAlign)
{
    WaveFormat f = Stereo44k;
    f.BitsPerSample = 0;
    DecoderOverMemory o(WaveFile(f, Bytes(40, 1), 16));
    ASSERT_EQ(o.Result, 0);
    EXPECT_EQ(o.Decoder.Output.BitsPerSample, 16);
    EXPECT_EQ(o.Decoder.Output.ExtraSize, 0);
    // One second would be 176400 bytes, but only 40 bytes of data are present, so the block is 40.
    EXPECT_EQ(o.Decoder.BlockSize, 40) << "a second a step, but no more than the data";
    EXPECT_EQ(o.Decoder.Kind, SoundDecoderWavePcm);
}

TEST_F(WaveDecoderTest, DataSizesAreCutToTheBytesPresent)
{
    Bytes pcm = PositionPcm(Stereo44k, 256, 1);  // 1 KiB
    Bytes file = WaveFile(Stereo44k, pcm);
    for (uint32_t claimed : {1u << 20, 0xFFFFFFFFu}) {
        // Offset 40 is the data size field (12+8+16+4). Both the 1 MiB and the all-ones claims are
        // cut to the 1024 bytes present.
        DecoderOverMemory o(SetLe32(file, 40, claimed));
        ASSERT_EQ(o.Result, 0) << claimed;
        EXPECT_EQ(GetSoundDecoderPcmSize(&o.Decoder), 1024) << claimed;
        EXPECT_EQ(o.Whole(), pcm) << claimed;
    }
}

TEST_F(WaveDecoderTest, ReadsSeeksAndTheEndFlag)
{
    // 88210 frames are 352840 bytes, so the reads cross two one-second blocks of 176400 bytes
    // each.
    Bytes pcm = PositionPcm(Stereo44k, 44100 * 2 + 10, 1);
    DecoderOverMemory o(WaveFile(Stereo44k, pcm));
    ASSERT_EQ(o.Result, 0);
    // The buffer is 100 bytes longer than the data, so the read is ended by the data, not by the
    // buffer.
    Bytes got(pcm.size() + 100);
    int n = ReadSoundDecoder(&o.Decoder, got.data(), 1000);
    EXPECT_EQ(n, 1000);
    n += ReadSoundDecoder(&o.Decoder, got.data() + 1000, (int)got.size() - 1000);
    EXPECT_EQ(n, (int)pcm.size()) << "across the one-second blocks, up to the end";
    got.resize(n);
    EXPECT_EQ(got, pcm);
    EXPECT_EQ(o.Decoder.End, 1);
    uint8_t b[16];
    EXPECT_EQ(ReadSoundDecoder(&o.Decoder, b, 16), 0);

    // A seek under 16 bytes from the output position does nothing, the end flag stays.
    SeekSoundDecoder(&o.Decoder, (int)(pcm.size() / 4) - 2);
    EXPECT_EQ(ReadSoundDecoder(&o.Decoder, b, 16), 0);
    SeekSoundDecoder(&o.Decoder, 1000);
    // Frame 1000 of 4-byte frames is byte 4000.
    EXPECT_EQ(o.Decoder.OutputPosition, 4000);
    ASSERT_EQ(ReadSoundDecoder(&o.Decoder, b, 16), 16);
    EXPECT_TRUE(std::equal(b, b + 16, pcm.begin() + 4000));
    SeekSoundDecoder(&o.Decoder, 0);
    ASSERT_EQ(ReadSoundDecoder(&o.Decoder, b, 16), 16);
    EXPECT_TRUE(std::equal(b, b + 16, pcm.begin()));

    DecoderOverMemory closed(WaveFile(Stereo44k, pcm));
    CloseSoundDecoder(&closed.Decoder);
    closed.Result = -1;
    // Once the decoder is closed, both a read and a second close return -1.
    EXPECT_EQ(ReadSoundDecoder(&closed.Decoder, b, 16), -1);
    EXPECT_EQ(CloseSoundDecoder(&closed.Decoder), -1);
}

TEST_F(WaveDecoderTest, WaveImagesHaveTheRiffLayoutAndReadBack)
{
    Bytes pcm(1000);
    // Each byte depends on its index, so any byte put in the wrong place changes the result.
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (uint8_t)(i * 7);
    uint8_t *image;
    int size;
    ASSERT_EQ(BuildWaveFileImage(&image, &size, &Stereo44k, 18, pcm.data(), 1000), 0);
    Bytes file(image, image + size);
    MV_FREE(image);
    // 12 RIFF bytes + 8+18 fmt bytes + 8 data header bytes + 1000 data bytes = 1046. The RIFF size
    // is 1046-8 = 1038, and the data size field sits at 12+8+18+4 = 42.
    ASSERT_EQ(size, 1046);
    auto le32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Bytes({'R', 'I', 'F', 'F'}));
    EXPECT_EQ(le32(4), 1038);
    EXPECT_EQ(le32(16), 18);
    EXPECT_EQ(le32(42), 1000);
    DecoderOverMemory o(file);
    ASSERT_EQ(o.Result, 0);
    EXPECT_EQ(o.Whole(), pcm);

    // A whole stream into memory, left at its end.
    MemoryStream *m = OpenMemoryStream(file.data(), (int)file.size());
    DataStream s = {*GetMemoryStreamTable(), m};
    // The stream is first moved to byte 100, yet the whole file is expected back from its first
    // byte.
    s.Functions.Seek(m, 100, 0);
    uint8_t *data;
    ASSERT_EQ(ReadSoundStreamData(&s, &data, &size), 0);
    EXPECT_EQ(Bytes(data, data + size), file);
    // The stream is left at its end, and the caller frees the data with MV_FREE.
    EXPECT_EQ(s.Functions.Tell(m), (int)file.size());
    MV_FREE(data);
    CloseMemoryStream(m);
}
