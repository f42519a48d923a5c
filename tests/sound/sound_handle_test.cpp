// Sound handles over the emulation and the DirectSound fake: the table and its
// counters, buffer counts, the rotation of plays, stop and resume, store modes,
// the play time of a long sound, and what bad handles get.
#include "sound_fixture.h"

namespace {

const WaveFormat Stereo44k = MakePcmWaveFormat(44100, 2, 16);

struct SoundHandleTest : SoundDeviceTest {
    Bytes Tiny = WaveFile(Stereo44k, PositionPcm(Stereo44k, 4, 1));
    int Make(int buffers = 1) { return CreateSoundFromImage(Tiny.data(), (int)Tiny.size(), buffers, -1); }
};

VoiceBuffer *BufferOf(int handle, int i) { return &GetSoundRecord(handle)->Buffers[i]; }

bool Plays(VoiceBuffer *b)
{
    int playing = 0;
    GetVoiceBufferStatus(b, &playing);
    return playing != 0;
}

int PositionOf(VoiceBuffer *b)
{
    int c = -1;
    GetVoiceBufferPosition(b, &c, nullptr);
    return c;
}

}  // namespace

// Three sounds take slots 0 to 2, so the mark stands at 3. Freeing slot 1 leaves the mark there,
// so the next sound goes to slot 3. Freeing slot 3, the highest, lowers the mark again, so slot 3
// is taken once more.
TEST_P(SoundHandleTest, TheTableFillsToItsLimitAndReusesSlotsByTheMark)
{
    std::vector<int> handles;
    for (int i = 0; i < 3; i++) handles.push_back(Make());
    EXPECT_EQ(HandleSlot(handles[2]), 2);
    ASSERT_EQ(DeleteSoundHandle(handles[1], 0), 0);
    EXPECT_EQ(GetSoundRecord(handles[1]), nullptr);
    handles[1] = Make();
    EXPECT_EQ(HandleSlot(handles[1]), 3) << "the mark, not the freed slot";
    ASSERT_EQ(DeleteSoundHandle(handles[1], 0), 0);  // the highest: the mark comes down
    handles[1] = Make();
    EXPECT_EQ(HandleSlot(handles[1]), 3);

    while ((int)handles.size() < MaxSoundHandles) handles.push_back(Make());
    ASSERT_NE(handles.back(), -1);
    EXPECT_EQ(SoundSys.Sounds.Count, MaxSoundHandles);
    EXPECT_EQ(Make(), -1);
    EXPECT_TRUE(Log->Has("サウンドの数が許容量を越えました\n"));

    // With the table full, a new sound is placed by searching from slot 0, so it lands in slot 5,
    // the only free one. Its handle still differs from the old one, so the old handle is refused
    // with -1.
    int old = handles[5];
    ASSERT_EQ(DeleteSoundHandle(old, 0), 0);
    int again = Make();
    EXPECT_EQ(HandleSlot(again), HandleSlot(old)) << "a full mark searches from slot 0";
    EXPECT_NE(again, old) << "a new counter";
    EXPECT_EQ(IsSoundHandlePlaying(old), -1);
}

TEST_P(SoundHandleTest, AnImageTakesAtMostTenBuffers)
{
    // A request for 20 buffers fails outright, and no record is left behind. Counts of 1, 3 and 10
    // are each made in full.
    EXPECT_EQ(Make(20), -1);
    EXPECT_EQ(SoundSys.Sounds.Count, 0);
    for (int n : {1, 3, 10}) {
        int h = Make(n);
        ASSERT_NE(h, -1);
        EXPECT_EQ(GetSoundRecord(h)->BufferCount, n);
    }
}

TEST_P(SoundHandleTest, PlaysRotateAndAFourthQuickPlayLeavesTheFirstAlone)
{
    // Each play moves on to the next of the three buffers, starting at buffer 1, so the fourth
    // play reaches buffer 1 again.
    int h = Make(3);
    for (int expect : {1, 2, 0}) {
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        EXPECT_TRUE(Plays(BufferOf(h, expect))) << expect;
    }
    EXPECT_EQ(IsSoundHandlePlaying(h), 1);
    // 8 bytes is two frames of Stereo44k. A play whose last argument is 0 keeps that position; a
    // play with 1 starts the next buffer, buffer 2, from 0.
    SetVoiceBufferPosition(BufferOf(h, 1), 8);
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    EXPECT_EQ(PositionOf(BufferOf(h, 1)), 8) << "not restarted";
    EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);  // from the top: restarted
    EXPECT_EQ(PositionOf(BufferOf(h, 2)), 0);

    EXPECT_EQ(StopSoundHandle(h), 0);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
}

TEST_P(SoundHandleTest, APlayAfterAStopGoesOnWhereItStopped)
{
    // A stop keeps the cursor where it was, so the play that follows goes on from byte 12, the
    // fourth frame.
    int h = Make(1);
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    SetVoiceBufferPosition(BufferOf(h, 0), 12);
    ASSERT_EQ(StopSoundHandle(h), 0);
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    EXPECT_TRUE(Plays(BufferOf(h, 0)));
    EXPECT_EQ(PositionOf(BufferOf(h, 0)), 12);
    EXPECT_TRUE(BufferOf(h, 0)->Valid);
}

TEST_P(SoundHandleTest, ThePlayTimeOfALongSoundDoesNotOverflow)
{
    // The sound is 20 s of silence, 3528000 bytes, that is 882000 frames and 20000 ms. Its cursor
    // at 2646000 bytes is 15 s. That byte count times 1000 goes past 2^31, so a 32-bit product
    // would show here.
    Bytes wave = WaveFile(Stereo44k, Bytes(44100 * 4 * 20, 0));
    int h = CreateSoundFromImage(wave.data(), (int)wave.size(), 1, -1);
    ASSERT_NE(h, -1);
    EXPECT_EQ(GetSoundHandleSampleCount(h), 44100 * 20);
    EXPECT_EQ(GetSoundHandleLength(h), 20000);
    SetVoiceBufferPosition(BufferOf(h, 0), 44100 * 4 * 15);
    EXPECT_EQ(GetSoundHandlePlayTime(h), 15000);
}

TEST_P(SoundHandleTest, StoreModesOutsideTheRangeOrWithoutMeaningMakeNothing)
{
    // 4 is out of range and leaves the mode at 0. Mode 1 is accepted, yet an image can't be made
    // under it. SoundSys outlives the test, so the mode is put back to 0.
    EXPECT_EQ(SetSoundStoreMode(4), -1);
    EXPECT_EQ(GetSoundStoreMode(), 0);
    EXPECT_EQ(SetSoundStoreMode(1), 0);
    EXPECT_EQ(Make(), -1);
    EXPECT_EQ(SoundSys.Sounds.Count, 0);
    SetSoundStoreMode(0);
}

TEST_P(SoundHandleTest, AnEmptyDataChunkIsRefusedBeforeAnyBuffer)
{
    // Each bad input stops at its own step and logs its own line. An empty data chunk fails where
    // the memory is taken; bytes that are not a WAVE fail at the conversion to PCM.
    Bytes empty = WaveFile(Stereo44k, {});
    EXPECT_EQ(CreateSoundFromImage(empty.data(), (int)empty.size(), 1, -1), -1);
    EXPECT_TRUE(Log->Has("音声ファイルを格納するメモリ領域の確保に失敗しました\n"));
    EXPECT_EQ(SoundSys.Sounds.Count, 0);
    Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'};
    EXPECT_EQ(CreateSoundFromImage(junk.data(), (int)junk.size(), 1, -1), -1);
    EXPECT_TRUE(Log->Has("音声ファイルのＰＣＭへの変換に失敗しました\n"));
    EXPECT_EQ(SoundSys.Sounds.Count, 0);
}

TEST_P(SoundHandleTest, TheBuffersHoldTheDecodedPcm)
{
    // 1000 frames make 4000 bytes. Each of the two buffers is locked whole and must hold all of
    // them.
    Bytes pcm = PositionPcm(Stereo44k, 1000, 7);
    Bytes wave = WaveFile(Stereo44k, pcm);
    int h = CreateSoundFromImage(wave.data(), (int)wave.size(), 2, -1);
    for (int i = 0; i < 2; i++) {
        void *p1, *p2;
        int s1, s2;
        ASSERT_EQ(LockVoiceBuffer(BufferOf(h, i), 0, (int)pcm.size(), &p1, &s1, &p2, &s2), 0);
        ASSERT_EQ(s1, (int)pcm.size());
        // The emulation's duplicate has its own block, which creation filled too.
        EXPECT_EQ(Bytes((uint8_t *)p1, (uint8_t *)p1 + s1), pcm) << i;
        UnlockVoiceBuffer(BufferOf(h, i), p1, s1, p2, s2);
    }
}

TEST_P(SoundHandleTest, BadHandlesGetMinusOne)
{
    // A deleted handle is checked beside values never handed out.
    int h = Make();
    DeleteSoundHandle(h, 0);
    for (int bad : {h, -1, 0, 0x08000000 /* a graph's handle */}) {
        EXPECT_EQ(PlaySoundHandle(bad, 1, 0), -1);
        EXPECT_EQ(StopSoundHandle(bad), -1);
        EXPECT_EQ(IsSoundHandlePlaying(bad), -1);
        EXPECT_EQ(GetSoundHandlePlayTime(bad), -1);
        EXPECT_EQ(GetSoundHandleLength(bad), -1);
        EXPECT_EQ(DeleteSoundHandle(bad, 0), -1);
    }
}

// The tests run once for each back end that SOUND_BACKENDS gives the build.
INSTANTIATE_TEST_SUITE_P(Sound, SoundHandleTest, SOUND_BACKENDS, BackendName);
