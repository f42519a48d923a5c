// Real DirectSound under Wine into the ALSA file device. Each scenario starts
// the library, plays and ends it; then the capture that the device wrote into
// the file named by MORVA_WAV_PATH (capture.wav in the test's folder, made anew
// at each start) and Log.txt are read.
#include "capture.h"
#include "core/core_state.h"
#include "sound_fixture.h"
#include "core/lock.h"
#include "file/archive_cache.h"
#include "file/memory_stream.h"
#include "morva/morva.h"
#include "sound/sound_handle.h"
#include "sound/sound_record.h"
#include "sound/sound_calls.h"
#include "sound/stream_sound.h"
#include "sound/voice_buffer.h"
#include "window/system_state.h"
#include <mmsystem.h>
#include <dsound.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const WaveFormat Stereo44k = MakePcmWaveFormat(44100, 2, 16);

// 16-bit stereo frames from a function of the frame index.
template <class F> Bytes StereoPcm(int frames, F sample)
{
    Bytes b;
    for (int i = 0; i < frames; i++) {
        int v = sample(i);
        PutLe(b, (uint32_t)v, 2);
        PutLe(b, (uint32_t)v, 2);
    }
    return b;
}

Bytes Tone(double seconds, double hz, int amplitude)
{
    return StereoPcm((int)(44100 * seconds), [&](int i) { return (int)lround(amplitude * sin(2 * 3.14159265358979323846 * hz * i / 44100)); });
}

// A slow ramp whose every value says where it is: 0, 1, 2, ... up to 30000,
// then down again, in steps of one per frame; a run of whole periods of 60000
// frames repeats without a seam, so the resampling of Wine's mixer leaves it
// smooth and any gap, repeat or reordering shows as a jump.
double RampAt(double frame)
{
    double p = fmod(frame, 60000.0);
    return p < 30000 ? p : 60000 - p;
}
int RampValue(int i) { return (int)RampAt(i); }
Bytes Ramp(int frames) { return StereoPcm(frames, RampValue); }

struct Locked {
    Locked() { EnterLibraryLock(); }
    ~Locked() { LeaveLibraryLock(); }
};

// Waits without pumping: the message thread alone keeps the sounds going.
void WaitWhilePlaying(int handle, int limitMs = 20000)
{
    for (int waited = 0; waited < limitMs; waited += 10) {
        Sleep(10);
        Locked l;
        if (IsSoundHandlePlaying(handle) != 1) return;
    }
}

void Pause(int ms) { Sleep(ms); }

int Sound(const Bytes &wave, int buffers = 1)
{
    Locked l;
    return CreateSoundFromImage(wave.data(), (int)wave.size(), buffers, -1);
}

void PlayAndWait(int handle)
{
    {
        Locked l;
        PlaySoundHandle(handle, 1, 1);
    }
    WaitWhilePlaying(handle);
    Pause(150);
}

void SetBuffers(int handle, int volume, int pan)
{
    Locked l;
    SoundRecord *r = GetSoundRecord(handle);
    for (int i = 0; i < r->BufferCount; i++) {
        SetVoiceBufferVolume(&r->Buffers[i], volume);
        SetVoiceBufferPan(&r->Buffers[i], pan);
    }
}

int ReadBackVolume = 1, ReadBackPan = 1;

void NormalScenario()
{
    Bytes tone = WaveFile(Stereo44k, Tone(1.0, 440, 16000));
    Pause(200);
    PlayAndWait(Sound(tone));  // 1: the tone
    int quiet = Sound(tone), panned = Sound(tone);
    SetBuffers(quiet, -600, 0);
    SetBuffers(panned, 0, 600);
    {
        Locked l;
        VoiceBuffer *b = &GetSoundRecord(quiet)->Buffers[0];
        GetVoiceBufferVolume(b, &ReadBackVolume);
        LONG pan = 0;
        GetSoundRecord(panned)->Buffers[0].Buffer->GetPan(&pan);
        ReadBackPan = (int)pan;
    }
    PlayAndWait(quiet);   // 2: both channels at half
    PlayAndWait(panned);  // 3: the left channel at half

    // 4: three quick plays of one level overlap: 8000, 16000, 24000, then down.
    int level = Sound(WaveFile(Stereo44k, StereoPcm(44100, [](int) { return 8000; })), 3);
    for (int i = 0; i < 3; i++) {
        {
            Locked l;
            PlaySoundHandle(level, 1, 1);
        }
        Pause(40);
    }
    WaitWhilePlaying(level);
    Pause(150);

    // 5 and 6: the same ramp from a plain file and from an archive member.
    Bytes ramp = WaveFile(Stereo44k, Ramp(60000));
    WriteFileBytes("RAMP.WAV", ramp);
    WriteOneMemberArchive("SE.MVA", "RAMP.WAV", ramp);
    int plain, packed;
    {
        Locked l;
        plain = CreateSoundFromFile("RAMP.WAV", 1, -1);
        packed = CreateSoundFromFile("SE\\RAMP.WAV", 1, -1);
    }
    PlayAndWait(plain);
    PlayAndWait(packed);
}

void StreamScenario()
{
    WriteFileBytes("LONG.WAV", WaveFile(Stereo44k, Ramp(7 * 60000)));
    WriteFileBytes("SHORT.WAV", WaveFile(Stereo44k, Ramp(60000)));
    Pause(200);
    int whole, thrice, loop;
    {
        Locked l;
        SetSoundStoreMode(3);  // decoded from the open file while it plays
        whole = CreateSoundFromFile("LONG.WAV", 1, -1);
        SetSoundStoreMode(2);
        loop = CreateSoundFromFile("SHORT.WAV", 1, -1);
        SetSoundStoreMode(0);
        thrice = AddSoundData(-1);
        AddStreamSoundFile("SHORT.WAV", 2, thrice, 3, -1);
        PrimeStreamSound(thrice);
    }
    PlayAndWait(whole);   // 1: 9.5 s, at least two refills past the 4 s primed
    PlayAndWait(thrice);  // 2: three times 1.4 s
    {
        Locked l;
        PlaySoundHandle(loop, 3, 0);  // 3: looping, stopped after a while
    }
    Pause(1500);
    {
        Locked l;
        StopSoundHandle(loop);
    }
    Pause(150);
}

// ADPCM, MP3 and Ogg Vorbis files of the tone, each as a normal sound and as a
// stream decoded from the open file; the Ogg one also looping for a while.
void CompressedScenario()
{
    const char *files[] = {"ima.wav", "ms.wav", "tone.mp3", "loop.ogg"};
    for (const char *f : files) WriteFileBytes(f, MediaFile(f));
    Pause(200);
    for (const char *f : files) {
        for (int mode : {0, 3}) {
            int h;
            {
                Locked l;
                SetSoundStoreMode(mode);
                h = CreateSoundFromFile(f, 1, -1);
                SetSoundStoreMode(0);
            }
            PlayAndWait(h);
        }
    }
    int loop;
    {
        Locked l;
        SetSoundStoreMode(3);
        loop = CreateSoundFromFile("loop.ogg", 1, -1);
        SetSoundStoreMode(0);
        PlaySoundHandle(loop, 3, 0);
    }
    Pause(1500);
    {
        Locked l;
        StopSoundHandle(loop);
    }
    Pause(150);
}

HRESULT NoDevice(REFCLSID, DWORD, REFIID, void **out)
{
    *out = nullptr;
    return REGDB_E_CLASSNOTREG;
}

bool SoundRefuses = false;
void NoDeviceScenario()
{
    Locked l;
    Bytes tone = WaveFile(Stereo44k, Tone(0.1, 440, 1000));
    SoundRefuses = CreateSoundFromImage(tone.data(), (int)tone.size(), 1, -1) == -1 &&
                   PlaySoundHandle(0x10000000, 1, 0) == -1 && RefillStreamSounds() == -1 &&
                   DeleteAllSoundHandles() == -1;
}

std::string ReadText(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct ScenarioRun {
    std::string Log;
    Capture Wav;
    bool HasCapture = false;
    int Result = -1;
};

// Starts the library in window mode, runs the scenario, ends the library and
// reads what it left.
ScenarioRun RunScenario(void (*scenario)())
{
    ScenarioRun run;
    DeleteFileA("capture.wav");
    Sys = SystemState{};
    Core = CoreState{};
    Sys.WindowMode = 1;
    run.Result = ApiInitLibrary();
    if (run.Result == 0) scenario();
    ApiEndLibrary();
    run.Log = ReadText("Log.txt");
    run.HasCapture = ReadCapture("capture.wav", &run.Wav);
    return run;
}

std::string Segments(const std::vector<Segment> &s)
{
    std::string out;
    for (const Segment &g : s) out += "[" + std::to_string(g.First) + "," + std::to_string(g.Last) + ") ";
    return out;
}

// The louder of the two channels, frame by frame.
std::vector<int> Louder(const Capture &c)
{
    std::vector<int> out(c.Frames());
    for (int i = 0; i < c.Frames(); i++) out[i] = std::max(abs(c.Samples[0][i]), abs(c.Samples[1][i]));
    return out;
}

// Frames of a sounding segment that stray from the ramp, both channels, as
// resampled to the capture's rate; the ramp's phase is fitted on its first
// rising stretch, and the segment's resampled edges are left out.
int RampErrors(const Capture &c, const Segment &s, int sourceFrames)
{
    double step = 44100.0 / c.Rate;
    std::vector<double> offsets;
    for (int t = 50; t < 3000 && t < s.Length(); t++) offsets.push_back(c.Samples[0][s.First + t] - t * step);
    if (offsets.empty()) return -1;
    std::sort(offsets.begin(), offsets.end());
    double start = offsets[offsets.size() / 2];
    int errors = 0;
    for (int t = 64; t < s.Length() - 64; t++) {
        double source = start + t * step;
        if (source >= sourceFrames) break;
        double expect = RampAt(source);
        for (int ch : {0, 1})
            if (fabs(c.Samples[ch][s.First + t] - expect) > 8) errors++;
    }
    return errors;
}

}  // namespace

// Wine's mixer hands the capture its sound in periods of 10 ms: its ALSA
// driver reports "ALSA period: 480 frames" at the capture's 48 kHz (seen with
// WINEDEBUG=+alsa), and DirectSound mixes once a period. Each silence that a
// starved mixer thread wrote into a sound, in runs beside busy loops, was a
// whole number of periods: never more than one beside four busy loops on
// eight cores; beside eight or twelve, now and then two or more in a row, and
// this test then fails.
static int MixingPeriod(const Capture &c) { return c.Rate / 100; }

// The silences of one mixing period forgiven in one scenario: beside twelve
// busy loops on eight cores no scenario showed more than three.
const int MaxDropouts = 4;

// Cuts out the silences of at most one mixing period that a starved mixer
// thread of the platform writes into the middle of a sound: the sound stops
// and resumes where it stopped, loud on both sides. Longer silences stay, for
// the checks that follow to find. The library's own sounds start and end at
// zero (or after its pauses of 150 ms or more), so the silences between them
// stay. Where the platform cuts a tone near a zero crossing, its frames next
// to the silence are quiet: `reach` frames on either side are looked at. Keep
// `reach` 1 where a short gap at a zero crossing is the library's own fault to
// find (a loop's seam). Returns the number of silences cut out.
static int CloseDropouts(Capture *c, int reach = 1)
{
    auto loud = [&](int i) { return std::max(abs(c->Samples[0][i]), abs(c->Samples[1][i])) > 1000; };
    auto loudNear = [&](int from, int step, int n) {
        for (int k = 0; k < n && from >= 0 && from < c->Frames(); k++, from += step)
            if (loud(from)) return true;
        return false;
    };
    int closed = 0;
    for (int i = 1; i < c->Frames(); i++) {
        if (c->Samples[0][i] != 0 || c->Samples[1][i] != 0) continue;
        int end = i;
        while (end < c->Frames() && c->Samples[0][end] == 0 && c->Samples[1][end] == 0) end++;
        if (end == c->Frames()) break;
        const bool inside = (loud(i - 1) && loud(end)) ||
                            (reach > 1 && loudNear(i - 1, -1, reach) && loudNear(end, 1, reach));
        if (inside && end - i <= MixingPeriod(*c)) {
            for (auto &ch : c->Samples) ch.erase(ch.begin() + i, ch.begin() + end);
            closed++;
        } else {
            i = end;  // the whole run is judged once, from its start
        }
    }
    return closed;
}

// The gaps inside a tone: runs of at least three quiet frames of its first
// channel (a tone's own zero crossing has at most one below the threshold).
static std::vector<Segment> ToneGaps(const Capture &c, const Segment &s)
{
    std::vector<Segment> gaps;
    for (int i = s.First; i < s.Last; i++) {
        if (abs(c.Samples[0][i]) >= 100) continue;
        int end = i;
        while (end < s.Last && abs(c.Samples[0][end]) < 100) end++;
        if (end - i >= 3) gaps.push_back({i, end});
        i = end;
    }
    return gaps;
}

// A gap the platform's starved mixer may leave where the cut above does not
// reach: one mixing period of silence and the quiet frames of a zero crossing
// on either side.
static bool PlatformGap(const Capture &c, const Segment &gap) { return gap.Length() <= MixingPeriod(c) + 4; }

TEST(SoundCapture, NormalSounds)
{
    ScenarioRun run = RunScenario(NormalScenario);
    ASSERT_EQ(run.Result, 0);
    // Sounds played whole: no seam of the library's inside them.
    EXPECT_LE(CloseDropouts(&run.Wav, 64), MaxDropouts) << "silences cut out of the sounds";
    size_t begin = run.Log.find("DirectSound の初期化を行います\r\n");
    size_t end = run.Log.find("DirectSound の初期化は正常に終了しました\r\n");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(begin, end);
    ASSERT_TRUE(run.HasCapture);
    const Capture &c = run.Wav;
    ASSERT_EQ(c.Channels, 2);
    const int rate = c.Rate;
    std::vector<Segment> seg = FindSegments(Louder(c), 300, rate / 20);
    ASSERT_EQ(seg.size(), 6u) << "rate " << rate << ": " << Segments(seg);

    // The tone: its length, frequency and level, with silence before it.
    const Segment &tone = seg[0];
    EXPECT_NEAR(tone.Length(), rate, rate / 50);
    EXPECT_GT(tone.First, rate / 20);
    EXPECT_NEAR(ToneFrequency(c.Samples[0], tone.First, tone.Last, rate), 440, 2)
        << "the tone: " << DescribeTone(c.Samples[0], tone.First, tone.Last, rate);
    EXPECT_NEAR(RmsLevel(c.Samples[0], tone.First + rate / 10, tone.Last - rate / 10), 16000 / sqrt(2.0), 500);

    // Set through the buffer operations: -600 hundredths of a decibel halve both
    // channels, a pan of 600 the left one.
    EXPECT_EQ(ReadBackVolume, -600);
    EXPECT_EQ(ReadBackPan, 600);
    auto ratio = [&](const Segment &s, int ch) {
        return RmsLevel(c.Samples[ch], s.First + rate / 10, s.Last - rate / 10) /
               RmsLevel(c.Samples[ch], tone.First + rate / 10, tone.Last - rate / 10);
    };
    EXPECT_NEAR(ratio(seg[1], 0), 0.5, 0.03);
    EXPECT_NEAR(ratio(seg[1], 1), 0.5, 0.03);
    EXPECT_NEAR(ratio(seg[2], 0), 0.5, 0.03);
    EXPECT_NEAR(ratio(seg[2], 1), 1.0, 0.03);

    // Three quick plays of a level of 8000 overlap: the level steps up to 24000.
    const Segment &level = seg[3];
    int at[4] = {};
    for (int i = level.First; i < level.Last; i++)
        for (int k = 1; k <= 3; k++)
            if (abs(c.Samples[0][i] - 8000 * k) < 100) at[k]++;
    for (int k = 1; k <= 3; k++) EXPECT_GT(at[k], rate / 50) << "frames at " << 8000 * k;

    // The archive member sounds as the plain file does: the same ramp, whole.
    EXPECT_NEAR(seg[4].Length(), seg[5].Length(), 2);
    EXPECT_EQ(RampErrors(c, seg[4], 60000), 0);
    EXPECT_EQ(RampErrors(c, seg[5], 60000), 0);
}

TEST(SoundCapture, StreamSounds)
{
    ScenarioRun run = RunScenario(StreamScenario);
    ASSERT_EQ(run.Result, 0);
    ASSERT_TRUE(run.HasCapture);
    EXPECT_LE(CloseDropouts(&run.Wav), MaxDropouts) << "silences cut out of the ramps";
    const Capture &c = run.Wav;
    const int rate = c.Rate;
    std::vector<Segment> seg = FindSegments(Louder(c), 300, rate / 20);
    ASSERT_EQ(seg.size(), 3u) << Segments(seg);
    // Whole and in order: the ramp goes on frame after frame, period after
    // period, with the loop's seam inside the third.
    double scale = rate / 44100.0;
    EXPECT_NEAR(seg[0].Length(), 7 * 60000 * scale, 1000);
    EXPECT_EQ(RampErrors(c, seg[0], 7 * 60000), 0);
    EXPECT_NEAR(seg[1].Length(), 3 * 60000 * scale, 1000);
    EXPECT_EQ(RampErrors(c, seg[1], 3 * 60000), 0);
    EXPECT_GT(seg[2].Length(), 2 * 60000 * scale);
    EXPECT_EQ(RampErrors(c, seg[2], 1 << 30), 0);
}

TEST(SoundCapture, CompressedSoundsPlayWholeAndStreamed)
{
    ScenarioRun run = RunScenario(CompressedScenario);
    ASSERT_EQ(run.Result, 0);
    ASSERT_TRUE(run.HasCapture);
    int forgiven = CloseDropouts(&run.Wav);
    const Capture &c = run.Wav;
    const int rate = c.Rate;
    std::vector<Segment> seg = FindSegments(Louder(c), 300, rate / 20);
    ASSERT_EQ(seg.size(), 9u) << Segments(seg);
    const double seconds[] = {2, 2, 2, 2, 2, 2, 1.5, 1.5};
    const char *names[] = {"ima", "ima stream", "ms", "ms stream", "mp3", "mp3 stream", "ogg", "ogg stream", "ogg loop"};
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(seg[i].Length(), seconds[i] * rate, rate / 10) << names[i] << ": " << Segments({seg[i]});
        EXPECT_NEAR(ToneFrequency(c.Samples[0], seg[i].First, seg[i].Last, rate), 440, 3)
            << names[i] << ": " << DescribeTone(c.Samples[0], seg[i].First, seg[i].Last, rate);
    }
    // No tone has a gap anywhere longer than the platform's starved mixer
    // leaves (a refill that stalls or writes zeros leaves one); the ones it
    // may leave are counted with the silences cut out above.
    for (int i = 0; i < 9; i++)
        for (const Segment &gap : ToneGaps(c, seg[i])) {
            if (PlatformGap(c, gap))
                forgiven++;
            else
                ADD_FAILURE() << names[i] << ": a gap of " << gap.Length() << " frames at " << gap.First
                              << ", longer than one mixing period (" << MixingPeriod(c) << " frames)";
        }
    EXPECT_LE(forgiven, MaxDropouts) << "silences of one mixing period in the tones";

    // The looping Ogg stream: several rounds without a gap at the seams. Where
    // a gap lies says whose it may be: one a whole number of rounds of the
    // sound's own frames in is the loop's seam, whatever its length; one
    // elsewhere may be a mixing period the platform's mixer left silent.
    const Segment &loop = seg[8];
    EXPECT_GT(loop.Length(), 3 * 1.5 * rate);
    const double roundFrames = 1.5 * rate;
    int heard = 0, at = loop.First, atSeam = 0;
    double seamRounds = 0;
    for (const Segment &gap : ToneGaps(c, loop)) {
        heard += gap.First - at;
        at = gap.Last;
        double rounds = heard / roundFrames;
        bool seam = fabs(rounds - round(rounds)) * roundFrames < rate / 100;
        if (seam && gap.Length() > atSeam) atSeam = gap.Length(), seamRounds = rounds;
    }
    EXPECT_EQ(atSeam, 0) << "a gap of " << atSeam << " frames at the loop's seam, " << seamRounds << " rounds in";
    EXPECT_NEAR(ToneFrequency(c.Samples[0], loop.First, loop.Last, rate), 440, 2)
        << "ogg loop: " << DescribeTone(c.Samples[0], loop.First, loop.Last, rate);
}

TEST(SoundCapture, WithoutADeviceTheLibraryStartsAndSoundRefuses)
{
    ScenarioRun run;
    {
        SoundCallsInPlace calls;
        calls.Calls.CreateObject = NoDevice;
        run = RunScenario(NoDeviceScenario);
    }
    EXPECT_EQ(run.Result, 0);
    EXPECT_TRUE(SoundRefuses);
    EXPECT_NE(run.Log.find("DirectSoundインターフェースの作成に失敗しました\r\n"), std::string::npos);
}
