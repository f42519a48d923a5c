// Whole sounds made from files: every file gives the same sound as its image
// in memory (PCM of 8 and 16 bits, mono and stereo, odd sizes, data shorter
// than its header says, compressed kinds through their decoders), and a read
// that comes short, or a file that is not there, makes nothing. The files are
// byte vectors behind a file-operation table of the tests' own (memory_files.h).
#include "sound_fixture.h"
#include "fake_acm.h"
#include "memory_files.h"
#include "sound/sound_record.h"
#include <string.h>

namespace {

struct SoundFileTest : SoundDeviceTest {
    MemoryFilesScope InMemory;
    void TearDown() override
    {
        EXPECT_TRUE(MemoryFiles.Opened.empty()) << "a file was left open";
        SoundDeviceTest::TearDown();
    }
};

// What a whole sound holds: its format, its PCM block and each buffer's bytes.
struct Loaded {
    WaveFormat Format = {};
    Bytes Pcm;
    std::vector<Bytes> Buffers;
};

Loaded Contents(int handle)
{
    Loaded l;
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return l;
    l.Format = r->Format;
    l.Pcm.assign(r->Pcm, r->Pcm + r->PcmSize);
    for (int i = 0; i < r->BufferCount; i++) {
        void *p1, *p2;
        int s1, s2;
        if (LockVoiceBuffer(&r->Buffers[i], 0, r->PcmSize, &p1, &s1, &p2, &s2) != 0) continue;
        l.Buffers.emplace_back((uint8_t *)p1, (uint8_t *)p1 + s1);
        UnlockVoiceBuffer(&r->Buffers[i], p1, s1, p2, s2);
    }
    return l;
}

// The same file made into a sound from its name and from its image.
void ExpectFileAsImage(const std::string &name, const Bytes &file, int buffers, Loaded *fromFile = nullptr)
{
    MemoryFiles.Files[name] = file;
    int a = CreateSoundFromFile(name.c_str(), buffers, -1);
    int b = CreateSoundFromImage(file.data(), (int)file.size(), buffers, -1);
    ASSERT_NE(a, -1) << name;
    ASSERT_NE(b, -1) << name;
    Loaded la = Contents(a), lb = Contents(b);
    EXPECT_EQ(memcmp(&la.Format, &lb.Format, sizeof la.Format), 0) << name;
    EXPECT_EQ(la.Pcm, lb.Pcm) << name;
    EXPECT_EQ(la.Buffers, lb.Buffers) << name;
    EXPECT_EQ((int)la.Buffers.size(), buffers) << name;
    if (fromFile) *fromFile = la;
    DeleteSoundHandle(a, 0);
    DeleteSoundHandle(b, 0);
}

// 8-bit samples that tell their place (16-bit ones come from PositionPcm).
Bytes CountingBytes(int n)
{
    Bytes b((size_t)n);
    for (int i = 0; i < n; i++) b[(size_t)i] = (uint8_t)(i * 7 + 3);
    return b;
}

}  // namespace

TEST_P(SoundFileTest, PcmFilesLoadAsTheirImagesDo)
{
    struct Case {
        int Channels, Bits, DataBytes;
    } cases[] = {
        {1, 8, 1001},  {2, 8, 2000},  {1, 8, 4},     // an odd size with its pad byte; the smallest sound
        {1, 16, 2002}, {2, 16, 4000}, {2, 16, 4002}, // the last one a frame and a half short of whole
        {2, 16, 44100 * 4 + 12},
    };
    for (const Case &c : cases) {
        WaveFormat f = MakePcmWaveFormat(22050, c.Channels, c.Bits);
        Bytes pcm = c.Bits == 8 ? CountingBytes(c.DataBytes) : PositionPcm(f, c.DataBytes / f.BlockAlign + 1, 3);
        pcm.resize((size_t)c.DataBytes);
        // A chunk between fmt and data, so that the walk over it is read from the file too.
        Bytes file = RiffWave({Chunk("fmt ", FmtBody(f, 16)), Chunk("LIST", {'a', 'b', 'c'}), Chunk("data", pcm)});
        std::string name = std::to_string(c.Channels) + "x" + std::to_string(c.Bits) + "-" +
                           std::to_string(c.DataBytes) + ".wav";
        Loaded l;
        ExpectFileAsImage(name, file, 2, &l);
        EXPECT_EQ(l.Pcm, pcm) << name;
        EXPECT_EQ(l.Format.BitsPerSample, c.Bits) << name;
        EXPECT_EQ(l.Format.Channels, c.Channels) << name;
    }
}

TEST_P(SoundFileTest, PcmDataIsReadStraightIntoTheSoundsOwnBlock)
{
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    MemoryFiles.Files["tone.wav"] = WaveFile(f, PositionPcm(f, 44100, 4));
    int h = CreateSoundFromFile("tone.wav", 1, -1);
    ASSERT_NE(h, -1);
    SoundRecord *r = GetSoundRecord(h);
    EXPECT_EQ(MemoryFiles.LargestRead.To, r->Pcm) << "the file read whole somewhere else first";
    EXPECT_EQ(MemoryFiles.LargestRead.Bytes, (size_t)r->PcmSize);
}

TEST_P(SoundFileTest, DataShorterThanItsHeaderSaysLoadsWhatIsThere)
{
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    Bytes pcm = PositionPcm(f, 256, 9);
    Bytes file = WaveFile(f, pcm);
    for (uint32_t declared : {1u << 20, 0xFFFFFFFFu}) {
        Bytes cut = file;
        memcpy(&cut[40], &declared, 4);  // the data chunk's size field
        Loaded l;
        ExpectFileAsImage("short.wav", cut, 1, &l);
        EXPECT_EQ(l.Pcm, pcm) << declared;
    }
}

TEST_P(SoundFileTest, CompressedFilesGoThroughTheirDecoders)
{
    FakeAcmScope acm;  // the stand-in ACM, in both builds, so that the PCM is known
    for (const char *name : {"ima.wav", "ms.wav", "tone.mp3", "tone10.ogg"}) {
        Bytes file = MediaFile(name);
        ASSERT_FALSE(file.empty()) << name;
        Loaded l;
        ExpectFileAsImage(name, file, 1, &l);
        DecoderOverMemory d(file);
        ASSERT_EQ(d.Result, 0) << name;
        EXPECT_EQ(l.Pcm, d.Whole()) << name;
    }
}

TEST_P(SoundFileTest, AShortReadOrAMissingFileMakesNothing)
{
    WaveFormat f = MakePcmWaveFormat(44100, 1, 16);
    MemoryFiles.Files["cut.wav"] = WaveFile(f, PositionPcm(f, 5000, 2));
    MemoryFiles.ReadLimit = 44 + 3000;  // the header whole, the data cut short
    EXPECT_EQ(CreateSoundFromFile("cut.wav", 1, -1), -1);
    EXPECT_TRUE(Log->Has("右記の音声ファイルのロードに失敗しました_1：cut.wav\n"));
    EXPECT_EQ(CreateSoundFromFile("missing.wav", 1, -1), -1);
    EXPECT_TRUE(Log->Has("右記のファイルのオープンに失敗しました：missing.wav\n"));
    EXPECT_TRUE(Log->Has("右記の音声ファイルのロードに失敗しました_1：missing.wav\n"));
    EXPECT_FALSE(Log->Has("_2")) << Log->Text();
    EXPECT_EQ(SoundSys.Sounds.Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundFileTest, SOUND_BACKENDS, BackendName);
