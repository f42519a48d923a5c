// The compressed kinds through Wine's own ACM: IMA and MS ADPCM WAVE files
// and an MP3 with ID3 tags, made from one tone, decode to the tone's length
// and give the tone back; a backward seek gives the bytes of a decode from the
// start. The PCM format the ACM suggests is its own, so lengths and tones are
// compared, not bytes.
#include "sound_fixture.h"
#include "capture.h"
#include "file/memory_stream.h"
#include "sound/sound_decoder.h"
#include <math.h>

namespace {


// The first channel of 16-bit PCM.
std::vector<int> FirstChannel(const Bytes &pcm, const WaveFormat &f)
{
    std::vector<int> out(pcm.size() / f.BlockAlign);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = (int16_t)(pcm[i * f.BlockAlign] | pcm[i * f.BlockAlign + 1] << 8);
    return out;
}

void ExpectTone(const Bytes &pcm, const WaveFormat &f, const char *name)
{
    ASSERT_EQ(f.BitsPerSample, 16) << name;
    std::vector<int> c = FirstChannel(pcm, f);
    int rate = (int)f.SamplesPerSec, n = (int)c.size();
    ASSERT_GT(n, rate / 2) << name;
    EXPECT_NEAR(ToneFrequency(c, rate / 10, n - rate / 10, rate), 440, 2) << name;
    EXPECT_NEAR(RmsLevel(c, rate / 10, n - rate / 10), 16384 / sqrt(2.0), 1200) << name;
}

}  // namespace

TEST(AcmSystem, AdpcmWavesDecodeToTheirLengthAndGiveTheToneBack)
{
    for (const char *name : {"ima.wav", "ms.wav"}) {
        DecoderOverMemory o(MediaFile(name));
        ASSERT_EQ(o.Result, 0) << name;
        EXPECT_EQ(o.Decoder.Kind, SoundDecoderAcm) << name;
        WaveFormat f;
        Bytes pcm = o.Whole(&f);
        // 2 s of the tone, within one ADPCM block (at most 2048 frames).
        int frames = (int)pcm.size() / f.BlockAlign;
        EXPECT_NEAR(frames * 44100.0 / f.SamplesPerSec, 88200, 2048) << name;
        ExpectTone(pcm, f, name);

        SeekSoundDecoder(&o.Decoder, frames / 2);
        SeekSoundDecoder(&o.Decoder, 1000);  // backward: the spare stream starts from the top
        Bytes again(20000);
        ASSERT_EQ(ReadSoundDecoder(&o.Decoder, again.data(), (int)again.size()), 20000) << name;
        EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin() + 1000 * f.BlockAlign)) << name;
    }
}

TEST(AcmSystem, AnMp3WithTagsReportsItsFramesAndGivesTheToneBack)
{
    Bytes file = MediaFile("tone.mp3");
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(Bytes(file.begin(), file.begin() + 3), Bytes({'I', 'D', '3'}));
    ASSERT_EQ(Bytes(file.end() - 128, file.end() - 125), Bytes({'T', 'A', 'G'}));
    Bytes count = MediaFile("tone.mp3.frames");
    int frames = atoi(std::string(count.begin(), count.end()).c_str());
    ASSERT_GT(frames, 70);

    DecoderOverMemory o(MediaFile("tone.mp3"));
    ASSERT_EQ(o.Result, 0);
    EXPECT_EQ(o.Decoder.Kind, SoundDecoderAcm);
    EXPECT_EQ(o.Decoder.KindArea.Acm.TotalSamples, frames * 1152);
    EXPECT_EQ(GetSoundDecoderPcmSize(&o.Decoder), frames * 1152 * o.Decoder.Output.BlockAlign);
    EXPECT_EQ(o.Decoder.DataStart + o.Decoder.DataSize, (int)file.size() - 128) << "the trailer is not data";
    WaveFormat f;
    Bytes pcm = o.Whole(&f);
    ExpectTone(pcm, f, "tone.mp3");

    SeekSoundDecoder(&o.Decoder, 30000);
    SeekSoundDecoder(&o.Decoder, 5000);
    Bytes again(20000);
    ASSERT_EQ(ReadSoundDecoder(&o.Decoder, again.data(), (int)again.size()), 20000);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin() + 5000 * f.BlockAlign));
}
