// The emulation form of the voice buffers: the lock split at the end of the
// block, the volume and pan levels, and the mixer against its rules.
#include "sound_fixture.h"
#include <math.h>
#include <string.h>

namespace {

// Owns one voice buffer of `frames` frames in format f. The block asked for is frames times the
// block align, so Length counts frames: 1000 stereo 16-bit frames give a 4000-byte block and a
// Length of 1000. Fill16 writes int16 samples from the start of Pcm, so the caller keeps the count
// within frames times channels.
struct EmulatedBuffer {
    VoiceBuffer B = {};
    EmulatedBuffer(const WaveFormat &f, int frames)
    {
        VoiceBufferDesc d = {VoiceFlagsNormal, frames * f.BlockAlign, &f};
        EXPECT_EQ(CreateVoiceBuffer(&B, &d), 0);
    }
    ~EmulatedBuffer() { ReleaseVoiceBuffer(&B); }
    void Fill16(std::initializer_list<int> samples)
    {
        int16_t *p = (int16_t *)B.Pcm;
        for (int s : samples) *p++ = (int16_t)s;
    }
};

struct VoiceEmulationTest : testing::Test {
    // Each test in this file runs with SoundSys.EmulationMode set to 1, and it is put back to 0
    // after the test.
    void SetUp() override { SoundSys.EmulationMode = 1; }
    void TearDown() override { SoundSys.EmulationMode = 0; }
};

}  // namespace

TEST_F(VoiceEmulationTest, ALockPastTheEndGoesOnAtTheStart)
{
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    EmulatedBuffer e(f, 1000);
    EXPECT_EQ(e.B.Length, 1000);
    void *p1, *p2;
    int s1, s2;
    // The block is 4000 bytes. A lock at byte 3800 for 400 bytes gives 200 bytes up to the end,
    // and the other 200 bytes come from the start of the block.
    ASSERT_EQ(LockVoiceBuffer(&e.B, 950 * 4, 100 * 4, &p1, &s1, &p2, &s2), 0);
    EXPECT_EQ((uint8_t *)p1, e.B.Pcm + 950 * 4);
    EXPECT_EQ(s1, 50 * 4);
    EXPECT_EQ(p2, (void *)e.B.Pcm);
    EXPECT_EQ(s2, 50 * 4);
    // A lock that fits inside the block gives all 400 bytes in the first part, a null second
    // pointer and a second size of 0.
    ASSERT_EQ(LockVoiceBuffer(&e.B, 100 * 4, 100 * 4, &p1, &s1, &p2, &s2), 0);
    EXPECT_EQ(s1, 400);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(s2, 0);
}

TEST_F(VoiceEmulationTest, VolumeAndPanBecomeLevels)
{
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    EmulatedBuffer e(f, 10);
    // A new buffer starts at level 255, while a set of 0 stores 256.
    EXPECT_EQ(e.B.Volume, 255);
    struct {
        int in, stored, back;
    } volumes[] = {{-10000, 0, -10000}, {0, 256, 0}, {-600, 64, -602}, {-100, 203, -100}};
    for (auto v : volumes) {
        SetVoiceBufferVolume(&e.B, v.in);
        EXPECT_EQ(e.B.Volume, v.stored) << v.in;
        int back;
        GetVoiceBufferVolume(&e.B, &back);
        EXPECT_EQ(back, v.back) << v.in;
    }
    struct {
        int in, stored;
    } pans[] = {{-10000, -256}, {10000, 256}, {0, 0}, {1, 1}, {-1, -1}, {600, 192}, {-600, -192}};
    for (auto p : pans) {
        SetVoiceBufferPan(&e.B, p.in);
        EXPECT_EQ(e.B.Pan, p.stored) << p.in;
    }
}

TEST_F(VoiceEmulationTest, TheMixerScalesPansAndSaturates)
{
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    EmulatedBuffer a(f, 2), b(f, 2);
    a.Fill16({32000, -32000, 1000, 1000});
    b.Fill16({32000, -32000, 1000, 1000});
    int16_t out[4] = {};
    // Both buffers add into the same output. 32000+32000 saturates to 32767, -64000 to -32768, and
    // 1000+1000 gives 2000; the non-looping buffer then stops at its end, Position 2.
    MixVoiceBuffer(&a.B, 2, out);
    MixVoiceBuffer(&b.B, 2, out);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 2000);
    EXPECT_EQ(a.B.Position, 2);
    EXPECT_EQ(a.B.Playing, 0);

    // Volume 128 halves; pan +128 then halves the second channel again.
    EmulatedBuffer c(f, 1);
    c.Fill16({1000, -1001});
    c.B.Volume = 128;
    c.B.Pan = 128;
    int16_t one[2] = {};
    MixVoiceBuffer(&c.B, 1, one);
    EXPECT_EQ(one[0], 500);
    // The left channel gets only the volume: 1000*128>>8 is 500. The right channel is then scaled
    // by (256-128)/256; with arithmetic shifts, -1001 becomes -501 and then -251.
    EXPECT_EQ(one[1], ((256 - 128) * ((-1001 * 128) >> 8)) >> 8);

    // 8-bit samples are stretched to 16 bits.
    WaveFormat f8 = MakePcmWaveFormat(44100, 1, 8);
    EmulatedBuffer d(f8, 3);
    // The three expected values fit b*257-32768: 255 gives 32767, 0 gives -32768 and 128 gives
    // 128.
    d.B.Pcm[0] = 255, d.B.Pcm[1] = 0, d.B.Pcm[2] = 128;
    int16_t eight[6] = {};
    // The output is stereo, so each mono frame fills both channels: eight[0] and eight[1] both
    // come from the first byte.
    MixVoiceBuffer(&d.B, 3, eight);
    EXPECT_EQ(eight[0], 32767);
    EXPECT_EQ(eight[1], 32767);
    EXPECT_EQ(eight[2], -32768);
    EXPECT_EQ(eight[4], 128);
}

TEST_F(VoiceEmulationTest, HalfRateMonoOutputsEachFrameAndTheMidpoints)
{
    WaveFormat f = MakePcmWaveFormat(22050, 1, 16);
    EmulatedBuffer e(f, 3);
    e.Fill16({1000, -3, 4001});
    e.B.Playing = 1;
    int16_t out[12] = {};
    // Each source frame gives two output frames: the frame, then the midpoint with the next one.
    // Each half is truncated before the sum, so 1000/2 + -3/2 = 500 + -1 = 499. The last frame has
    // no next one, so only 5 of the 6 frames asked for are written.
    MixVoiceBuffer(&e.B, 6, out);
    // 1000, mid(1000, -3), -3, mid(-3, 4001), 4001, then it stops; halves truncate toward 0.
    const int16_t expect[12] = {1000, 1000, 499, 499, -3, -3, 1999, 1999, 4001, 4001, 0, 0};
    for (int i = 0; i < 12; i++) EXPECT_EQ(out[i], expect[i]) << i;
    EXPECT_EQ(e.B.Position, 3);
    EXPECT_EQ(e.B.Playing, 0);
}

TEST_F(VoiceEmulationTest, ALoopingBufferGoesOnFromItsFirstFrame)
{
    WaveFormat f = MakePcmWaveFormat(44100, 1, 16);
    EmulatedBuffer e(f, 3);
    e.Fill16({1, 2, 3});
    // Starting at frame 2 of 3, four frames give 3, 1, 2, 3. Position wraps to 0 twice and ends at
    // (2+4) mod 3 = 0, and Playing stays set.
    e.B.Looping = e.B.Playing = 1;
    e.B.Position = 2;
    int16_t out[8] = {};
    MixVoiceBuffer(&e.B, 4, out);
    const int16_t expect[8] = {3, 3, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 8; i++) EXPECT_EQ(out[i], expect[i]) << i;
    EXPECT_EQ(e.B.Position, 0);
    EXPECT_EQ(e.B.Playing, 1);

    // A format the mixer does not take mixes nothing but still moves on.
    WaveFormat odd = MakePcmWaveFormat(48000, 1, 16);
    EmulatedBuffer g(odd, 10);
    int16_t none[4] = {};
    // The output stays zero, yet Position still moves on by the 2 frames asked for.
    MixVoiceBuffer(&g.B, 2, none);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(g.B.Position, 2);
}

TEST_F(VoiceEmulationTest, ADuplicateHasABlockOfItsOwn)
{
    WaveFormat f = MakePcmWaveFormat(22050, 2, 16);
    EmulatedBuffer e(f, 100);
    VoiceBuffer d = {};
    // The duplicate gets its own Pcm block, the same Length, level 255 and Frequency -1.
    ASSERT_EQ(DuplicateVoiceBuffer(&d, &e.B), 0);
    EXPECT_NE(d.Pcm, e.B.Pcm);
    EXPECT_EQ(d.Length, 100);
    EXPECT_EQ(d.Volume, 255);
    EXPECT_EQ(d.Frequency, -1);
    // A create on a buffer that is still valid returns -1 before the null desc is looked at.
    EXPECT_EQ(CreateVoiceBuffer(&d, nullptr), -1) << "already valid";
    ReleaseVoiceBuffer(&d);
    EXPECT_EQ(d.Valid, 0);
    EXPECT_EQ(PlayVoiceBuffer(&d, 0), -1);
}

// A block align shorter than the channels' samples would read the last frame
// past the end of the block: such a buffer mixes nothing, yet moves on.
TEST_F(VoiceEmulationTest, FramesShorterThanTheirSamplesAreNotMixed)
{
    struct {
        int rate, channels, bits, align;
    } cases[] = {{44100, 2, 16, 1}, {22050, 2, 16, 2}, {44100, 1, 16, 1}, {44100, 2, 8, 1}};
    for (auto c : cases) {
        WaveFormat f = MakePcmWaveFormat(c.rate, c.channels, c.bits);
        f.BlockAlign = (uint16_t)c.align;
        EmulatedBuffer e(f, 8);
        // The whole block of 8 frames of `align` bytes is filled with nonzero bytes, so any sample
        // the mixer read would show in the output.
        memset(e.B.Pcm, 0x40, 8 * c.align);
        e.B.Playing = 1;
        int16_t out[32] = {};
        MixVoiceBuffer(&e.B, 16, out);
        for (int i = 0; i < 32; i++) EXPECT_EQ(out[i], 0) << c.rate << " " << c.channels << " " << c.bits << " " << i;
        // 16 frames are asked for over 8, so the buffer ends at 8 and stops.
        EXPECT_EQ(e.B.Position, 8);
        EXPECT_EQ(e.B.Playing, 0);
    }
}
