// Stream sounds over a buffer whose play cursor the test moves: the bytes the
// cursor passes are what a listener hears, so order, gaps, repeats, loops and
// the end are checked byte for byte; the amounts written are the ring's own.
// The compressed kinds (IMA and MS ADPCM, MP3, Ogg Vorbis) are heard against
// their whole decode, from memory and from the open file.
#include "sound_fixture.h"
#include "fake_acm.h"
#include "memory_files.h"
#include "sound/sound_buffers.h"
#include "sound/stream_sound.h"
#include <algorithm>

namespace {

const WaveFormat Stereo22k = MakePcmWaveFormat(22050, 2, 16);
const int A = 88200;  // bytes per second of Stereo22k
const int Ring = 6 * A;

Bytes Repeat(const Bytes &b, int n)
{
    Bytes out;
    for (int i = 0; i < n; i++) out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The stream sound whose ring the handle plays through: its own, or its owner's.
SoundRecord *RingHolder(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    return r->Owner != -1 ? GetSoundRecord(r->Owner) : r;
}
VoiceBuffer *RingOf(int handle) { return &RingHolder(handle)->Buffers[0]; }
int RingSizeOf(int handle) { return RingHolder(handle)->RingSize; }

// The ring's bytes from a position on, across its end.
Bytes RingBytes(int handle, int from, int n)
{
    VoiceBuffer *b = RingOf(handle);
    void *p1, *p2;
    int s1, s2;
    EXPECT_EQ(LockVoiceBuffer(b, from, n, &p1, &s1, &p2, &s2), 0);
    Bytes out((uint8_t *)p1, (uint8_t *)p1 + s1);
    if (p2) out.insert(out.end(), (uint8_t *)p2, (uint8_t *)p2 + s2);
    UnlockVoiceBuffer(b, p1, s1, p2, s2);
    return out;
}
Bytes RingBytes(int handle) { return RingBytes(handle, 0, RingSizeOf(handle)); }

int Cursor(int handle)
{
    int c = 0;
    GetVoiceBufferPosition(RingOf(handle), &c, nullptr);
    return c;
}

bool BufferPlays(int handle)
{
    int playing = 0;
    GetVoiceBufferStatus(RingOf(handle), &playing);
    return playing != 0;
}

// Plays the ring as the device would: the cursor moves on by a step, the bytes
// it passes are heard, and the message step's refill runs after each move.
struct Listener {
    explicit Listener(int handle) : Handle(handle) {}
    int Handle;
    Bytes Heard;
    std::vector<int> PlayTimes;

    bool Step(int step)
    {
        if (!BufferPlays(Handle)) return false;
        int c = Cursor(Handle);
        Bytes passed = RingBytes(Handle, c, step);
        Heard.insert(Heard.end(), passed.begin(), passed.end());
        SetVoiceBufferPosition(RingOf(Handle), (c + step) % RingSizeOf(Handle));
        RefillStreamSounds();
        PlayTimes.push_back(GetSoundHandlePlayTime(Handle));
        return true;
    }
    // Until the buffer stops, or for at most the given number of steps.
    void Run(int step, int maxSteps)
    {
        for (int i = 0; i < maxSteps && Step(step); i++) {
        }
    }
};

size_t FirstDifference(const Bytes &a, const Bytes &b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i]) return i;
    return n;
}

bool AllZero(const Bytes &b, size_t from)
{
    return std::all_of(b.begin() + std::min(from, b.size()), b.end(), [](uint8_t v) { return v == 0; });
}

struct StreamSoundTest : SoundDeviceTest {
    // A stream sound of one piece from the image, kept in memory.
    int Create(const Bytes &wave)
    {
        SetSoundStoreMode(2);
        int h = CreateSoundFromImage(wave.data(), (int)wave.size(), 1, -1);
        SetSoundStoreMode(0);
        return h;
    }
    // A stream sound of several pieces with their repeat counts, primed.
    int CreatePieces(const std::vector<std::pair<Bytes, int>> &pieces)
    {
        int h = AddSoundData(-1);
        for (const auto &p : pieces)
            EXPECT_EQ(AddStreamSoundImage(p.first.data(), (int)p.first.size(), p.second, h, 2, -1), 0);
        PrimeStreamSound(h);
        return h;
    }
};

const int Step = A / 5;  // 200 ms, whole frames

}  // namespace

TEST_P(StreamSoundTest, PrimingWritesFourSecondsAndARefillTopsUpAnEighth)
{
    Bytes pcm = PositionPcm(Stereo22k, 22050 * 10, 1);
    int h = Create(WaveFile(Stereo22k, pcm));
    ASSERT_NE(h, -1);
    SoundRecord *r = GetSoundRecord(h);
    EXPECT_EQ(r->RingSize, Ring);
    EXPECT_EQ(r->WritePos, 352800);
    EXPECT_EQ(GetSoundHandleSampleCount(h), 220500);
    EXPECT_EQ(GetSoundHandleLength(h), 10000);
    Bytes ring = RingBytes(h);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 352800, ring.begin()));

    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    EXPECT_EQ(RefillStreamSound(h), 0);  // 4 s ahead: one eighth, cut to the block align
    EXPECT_EQ(r->WritePos, 352800 + 11024);
    ring = RingBytes(h);
    EXPECT_TRUE(std::equal(pcm.begin() + 352800, pcm.begin() + 363824, ring.begin() + 352800));

    // A cursor behind the guard (W - 4 s) is outside the window: nothing is written.
    SetVoiceBufferPosition(RingOf(h), 4000);
    EXPECT_EQ(RefillStreamSound(h), -1);
    EXPECT_EQ(r->WritePos, 363824);
}

TEST_P(StreamSoundTest, PlaysWholeAndInOrderThenStopsAfterItsSilence)
{
    Bytes pcm = PositionPcm(Stereo22k, 22050 * 10, 1);
    int h = Create(WaveFile(Stereo22k, pcm));
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    Listener l(h);
    l.Run(Step, 200);
    ASSERT_FALSE(BufferPlays(h)) << "never stopped";
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
    ASSERT_GE(l.Heard.size(), pcm.size() + A / 8);
    EXPECT_EQ(FirstDifference(pcm, l.Heard), pcm.size()) << "order or content";
    EXPECT_TRUE(AllZero(l.Heard, pcm.size())) << "after the end only silence";
    EXPECT_LE(l.Heard.size(), pcm.size() + A / 8 + 2 * Step);
    EXPECT_EQ(GetSoundHandlePlayTime(h), 10000);  // at most the length
}

TEST_P(StreamSoundTest, LoopsWithoutAGapAndThePlayTimeStartsAgain)
{
    Bytes pcm = PositionPcm(Stereo22k, 22050 * 2, 1);
    int h = Create(WaveFile(Stereo22k, pcm));
    // Priming met the end already (played once); a loop start rewinds.
    ASSERT_EQ(PlaySoundHandle(h, 3, 0), 0);
    Listener l(h);
    l.Run(Step, 50);  // 10 s: five rounds, the clock back at 0 after each
    ASSERT_TRUE(BufferPlays(h));
    EXPECT_EQ(l.Heard, Repeat(pcm, 5));
    // Each step adds 200 ms, and the clock falls back once a round.
    int fallbacks = 0;
    for (size_t i = 1; i < l.PlayTimes.size(); i++) {
        if (l.PlayTimes[i] < l.PlayTimes[i - 1]) {
            fallbacks++;
            EXPECT_LT(l.PlayTimes[i], 200);
        } else {
            EXPECT_EQ(l.PlayTimes[i] - l.PlayTimes[i - 1], 200);
        }
    }
    EXPECT_EQ(fallbacks, 5) << testing::PrintToString(l.PlayTimes);
}

TEST_P(StreamSoundTest, RepeatCountTwoSoundsThreeTimes)
{
    Bytes pcm = PositionPcm(Stereo22k, 22050 * 3 / 2, 1);
    int h = CreatePieces({{WaveFile(Stereo22k, pcm), 2}});
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    Listener l(h);
    l.Run(Step, 100);
    ASSERT_FALSE(BufferPlays(h));
    Bytes three = Repeat(pcm, 3);
    ASSERT_GE(l.Heard.size(), three.size());
    EXPECT_TRUE(std::equal(three.begin(), three.end(), l.Heard.begin()));
    EXPECT_TRUE(AllZero(l.Heard, three.size()));
}

TEST_P(StreamSoundTest, PiecesPlayInTurnAndLoopBackToTheFirst)
{
    Bytes a = PositionPcm(Stereo22k, 22050, 1), b = PositionPcm(Stereo22k, 33075, 2);
    int h = CreatePieces({{WaveFile(Stereo22k, a), 0}, {WaveFile(Stereo22k, b), 0}});
    EXPECT_EQ(GetSoundHandleSampleCount(h), 22050 + 33075);
    ASSERT_EQ(PlaySoundHandle(h, 3, 0), 0);
    Listener l(h);
    l.Run(Step, 30);
    Bytes expect = Repeat(Concat({a, b}), 3);
    expect.resize(l.Heard.size());
    EXPECT_EQ(l.Heard, expect);
}

TEST_P(StreamSoundTest, AddingRefusesAFourthPieceAnotherFormatAndAPlayingSound)
{
    Bytes wave = WaveFile(Stereo22k, PositionPcm(Stereo22k, 2205, 1));
    int h = CreatePieces({{wave, 0}, {wave, 0}});
    WaveFormat mono = MakePcmWaveFormat(22050, 1, 16);
    Bytes other = WaveFile(mono, PositionPcm(mono, 2205, 1));
    EXPECT_EQ(AddStreamSoundImage(other.data(), (int)other.size(), 0, h, 2, -1), -1);
    EXPECT_TRUE(Log->Has("フォーマットの違う音声データは同時に使うことは出来ません")) << Log->Text();
    EXPECT_EQ(GetSoundRecord(h)->PieceCount, 2);
    EXPECT_EQ(AddStreamSoundImage(wave.data(), (int)wave.size(), 0, h, 2, -1), 0);
    EXPECT_EQ(AddStreamSoundImage(wave.data(), (int)wave.size(), 0, h, 2, -1), -1);
    EXPECT_TRUE(Log->Has("ストリーム風サウンドの制御データ領域がいっぱいです\n"));

    int g = CreatePieces({{wave, -1}});
    ASSERT_EQ(PlaySoundHandle(g, 1, 0), 0);
    EXPECT_EQ(AddStreamSoundImage(wave.data(), (int)wave.size(), 0, g, 2, -1), -1);
    EXPECT_TRUE(Log->Has("既に再生中のストリームサウンドデータにデータを追加しようとしました\n"));
}

TEST_P(StreamSoundTest, SharersPlayThroughOneRingOneAtATime)
{
    Bytes a = PositionPcm(Stereo22k, 22050 * 5, 1), b = PositionPcm(Stereo22k, 22050 * 5, 2);
    int s1 = Create(WaveFile(Stereo22k, a));
    SetSoundStoreMode(2);
    Bytes wb = WaveFile(Stereo22k, b);
    int s2 = CreateSoundFromImage(wb.data(), (int)wb.size(), 1, s1);
    SetSoundStoreMode(0);
    ASSERT_NE(s2, -1);
    EXPECT_EQ(GetSoundRecord(s2)->Owner, s1);
    EXPECT_EQ(GetSoundRecord(s1)->SharerCount, 1);

    ASSERT_EQ(PlaySoundHandle(s1, 3, 0), 0);
    Listener l1(s1);
    l1.Run(Step, 4);
    ASSERT_EQ(PlaySoundHandle(s2, 1, 0), 0);  // halts s1 and takes the ring
    EXPECT_EQ(IsSoundHandlePlaying(s1), 0);
    EXPECT_EQ(IsSoundHandlePlaying(s2), 1);
    Listener l2(s2);
    l2.Run(Step, 8);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 8 * Step, l2.Heard.begin())) << "s2 from its start";

    // The owner's deletion waits for its sharer.
    EXPECT_EQ(DeleteSoundHandle(s1, 0), 0);
    ASSERT_NE(GetSoundRecord(s1), nullptr);
    EXPECT_EQ(GetSoundRecord(s1)->DeletePending, 1);
    EXPECT_EQ(DeleteSoundHandle(s2, 0), 0);
    EXPECT_EQ(GetSoundRecord(s1), nullptr);
    EXPECT_EQ(GetSoundRecord(s2), nullptr);
}

TEST_P(StreamSoundTest, StopResumesFromTopRestartsAndAStoppedRingIsLeftAlone)
{
    Bytes pcm = PositionPcm(Stereo22k, 22050 * 8, 1);
    int h = Create(WaveFile(Stereo22k, pcm));
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    Listener l(h);
    l.Run(Step, 4);
    ASSERT_EQ(StopSoundHandle(h), 0);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
    SoundRecord *r = GetSoundRecord(h);
    int w = r->WritePos;
    Bytes ring = RingBytes(h);
    RefillStreamSounds();
    EXPECT_EQ(r->WritePos, w);
    EXPECT_EQ(RingBytes(h), ring);

    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);  // resumes
    l.Run(Step, 8);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 12 * Step, l.Heard.begin()));

    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);  // from the top
    EXPECT_EQ(Cursor(h), 0);
    Listener again(h);
    again.Run(Step, 4);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 4 * Step, again.Heard.begin()));
}

TEST_P(StreamSoundTest, ASoundThatEndedWhilePrimingStartsWithoutDecodingAgain)
{
    Bytes pcm = PositionPcm(Stereo22k, 22050, 1);
    int h = Create(WaveFile(Stereo22k, pcm));
    SoundRecord *r = GetSoundRecord(h);
    int decoded = r->Pieces[0].Decoder.OutputPosition;
    EXPECT_EQ(decoded, (int)pcm.size());
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    EXPECT_EQ(r->Pieces[0].Decoder.OutputPosition, decoded);
    Listener l(h);
    l.Run(Step, 20);
    EXPECT_FALSE(BufferPlays(h));
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), l.Heard.begin()));

    // Played to its end and stopped there: the next start plays it from the top.
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    Listener again(h);
    again.Run(Step, 20);
    ASSERT_GE(again.Heard.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), again.Heard.begin()));
}

// Pieces that give no PCM: the refill ends the sound instead of spinning with
// the lock held; a looping sound with an empty middle piece still loops.
TEST_P(StreamSoundTest, PiecesWithoutDataEndTheSoundInsteadOfSpinning)
{
    Bytes empty = WaveFile(Stereo22k, {});
    Bytes tiny = WaveFile(Stereo22k, PositionPcm(Stereo22k, 2, 1));
    struct Case {
        const char *name;
        std::vector<std::pair<Bytes, int>> pieces;
        int playType;
    } cases[] = {
        {"one empty piece, looping", {{empty, 0}}, 3},
        {"an endless 8-byte piece", {{tiny, -1}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int h = CreatePieces(c.pieces);
        ASSERT_EQ(PlaySoundHandle(h, c.playType, 0), 0);
        EXPECT_EQ(RefillStreamSound(h), 0);
        Listener l(h);
        l.Run(Step, 40);
        EXPECT_FALSE(BufferPlays(h));
        EXPECT_EQ(IsSoundHandlePlaying(h), 0);
        DeleteSoundHandle(h, 0);
    }

    Bytes a = PositionPcm(Stereo22k, 11025, 1), c = PositionPcm(Stereo22k, 11025, 3);
    int h = CreatePieces({{WaveFile(Stereo22k, a), 0}, {empty, 0}, {WaveFile(Stereo22k, c), 0}});
    ASSERT_EQ(PlaySoundHandle(h, 3, 0), 0);
    Listener l(h);
    l.Run(Step, 15);
    EXPECT_TRUE(BufferPlays(h));
    EXPECT_EQ(l.Heard, Repeat(Concat({a, c}), 3));
}

INSTANTIATE_TEST_SUITE_P(Sound, StreamSoundTest, SOUND_BACKENDS, BackendName);

namespace {

// Each decoded kind as two files of one format, made by make_media.sh: a tone
// of 2 s (1.5 s in Ogg Vorbis) and a rising sweep of 5 s, longer than the 4 s
// that priming decodes. Natively the stand-in ACM decodes the compressed WAVE
// and MP3 files (a frame of each source byte: the MP3 sweep gives 1.8 s, all
// of it primed); under Wine the system's codecs do.
struct DecodedKind {
    const char *Name;
    const char *Files[2];
};
const DecodedKind DecodedKinds[] = {
    {"IMA ADPCM", {"ima.wav", "sweep-ima.wav"}},
    {"MS ADPCM", {"ms.wav", "sweep-ms.wav"}},
    {"MP3", {"tone.mp3", "sweep.mp3"}},
    {"Ogg Vorbis", {"loop.ogg", "sweep.ogg"}},
};

// A stream of those files: its pieces (which file, repeat count), its play
// type, and for a looping one how long it is heard: longer than the 4 s of
// priming, so that the refills while it plays are heard too.
struct StreamPlay {
    const char *Name;
    std::vector<std::pair<int, int>> Pieces;
    int PlayType;
    int LoopSeconds;
};
const StreamPlay StreamPlays[] = {
    {"one piece", {{1, 0}}, 1, 0},
    {"a repeat count", {{1, 2}}, 1, 0},
    {"a loop", {{0, 0}}, 3, 8},
    {"pieces in turn, looping", {{0, 0}, {1, 0}}, 3, 10},
};

struct CompressedStreamTest : StreamSoundTest {
    MemoryFilesScope InMemory;  // store mode 3 reads its piece from the open file
#ifndef _WIN32
    FakeAcmScope StandIn;
#endif
};

}  // namespace

// What the cursor passes is each piece's whole decode, every byte, the seams
// between rounds and pieces included; a stream that ends stops after silence.
// A refill that drops, repeats or zeroes a block of decoded data shows here,
// whatever the platform's mixer does.
TEST_P(CompressedStreamTest, EveryKindStreamsItsWholeDecodeFromMemoryAndFromTheOpenFile)
{
    for (const DecodedKind &kind : DecodedKinds) {
        Bytes whole[2];
        for (int i = 0; i < 2; i++) {
            Bytes file = MediaFile(kind.Files[i]);
            ASSERT_FALSE(file.empty()) << kind.Files[i];
            MemoryFiles.Files[kind.Files[i]] = file;
            DecoderOverMemory d(file);
            ASSERT_EQ(d.Result, 0) << kind.Files[i];
            whole[i] = d.Whole();
            ASSERT_FALSE(whole[i].empty()) << kind.Files[i];
        }
        for (int mode : {2, 3}) {
            for (const StreamPlay &play : StreamPlays) {
                SCOPED_TRACE(std::string(kind.Name) + ", store mode " + std::to_string(mode) + ", " + play.Name);
                int h = AddSoundData(-1);
                Bytes pass;
                for (auto [file, repeat] : play.Pieces) {
                    ASSERT_EQ(AddStreamSoundFile(kind.Files[file], repeat, h, mode, -1), 0);
                    pass = Concat({pass, Repeat(whole[file], repeat + 1)});
                }
                PrimeStreamSound(h);
                ASSERT_EQ(PlaySoundHandle(h, play.PlayType, 0), 0);
                // 100 ms: the refill runs well within the A/8 of silence that follows
                // the end, as the message step's does, so that the buffer stops there.
                const int a = (int)FormatBytesPerSecond(&GetSoundRecord(h)->Format), step = a / 10;
                Listener l(h);
                if (play.PlayType == 1) {
                    l.Run(step, (int)(pass.size() / step) + 10);
                    EXPECT_FALSE(BufferPlays(h)) << "never stopped";
                    EXPECT_EQ(FirstDifference(pass, l.Heard), pass.size()) << "of " << pass.size() << " bytes";
                    EXPECT_TRUE(AllZero(l.Heard, pass.size())) << "after the end only silence";
                    EXPECT_LE(l.Heard.size(), pass.size() + a / 8 + step);
                } else {
                    l.Run(step, play.LoopSeconds * 10);
                    EXPECT_TRUE(BufferPlays(h));
                    Bytes rounds = Repeat(pass, (int)(l.Heard.size() / pass.size()) + 1);
                    rounds.resize(l.Heard.size());
                    EXPECT_EQ(FirstDifference(rounds, l.Heard), rounds.size()) << "of " << rounds.size() << " bytes";
                }
                EXPECT_EQ(DeleteSoundHandle(h, 0), 0);
                EXPECT_TRUE(MemoryFiles.Opened.empty()) << "a piece's file was left open";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, CompressedStreamTest, SOUND_BACKENDS, BackendName);
