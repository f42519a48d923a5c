// The capture helpers' tone estimate on made signals: the seams that a
// platform mixer leaves in a captured tone (a block dropped, repeated, shifted
// or a short silence) leave the estimate at the tone's pitch, while a tone
// played at the wrong pitch still reads wrong.
#include "capture.h"
#include <gtest/gtest.h>
#include <math.h>
#include <functional>

namespace {

const int Rate = 44100;
const double Pi = 3.14159265358979323846;

// Two seconds of a tone; edit changes the frames after they are made.
std::vector<int> Tone(double hz, const std::function<void(std::vector<int> &)> &edit = nullptr)
{
    std::vector<int> v(2 * Rate);
    for (int i = 0; i < (int)v.size(); i++) v[i] = (int)lround(16000 * sin(2 * Pi * hz * i / Rate));
    if (edit) edit(v);
    return v;
}

// Every period frames from first, count frames of the tone are taken out
// (count < 0: -count frames of what came before are repeated).
void Seams(std::vector<int> &v, int first, int period, int count)
{
    for (int at = first; at + period < (int)v.size(); at += period - count) {
        if (count > 0)
            v.erase(v.begin() + at, v.begin() + at + count);
        else
        {
            std::vector<int> again(v.begin() + at + count, v.begin() + at);
            v.insert(v.begin() + at, again.begin(), again.end());
        }
    }
}

TEST(CaptureHelpers, TheToneEstimateSkipsTheMixersSeamsButNotAWrongPitch)
{
    struct Case {
        const char *Name;
        double Hz;
        std::function<void(std::vector<int> &)> Edit;
        double Expect, Within;
    } cases[] = {
        {"clean", 440, nullptr, 440, 0.05},
        {"clean, off pitch by 1 %", 435.6, nullptr, 435.6, 0.05},
        // A quarter second of silence: whole periods gone from a plain count.
        {"a dropout", 440, [](std::vector<int> &v) { std::fill(v.begin() + 30000, v.begin() + 41025, 0); }, 440, 0.05},
        // A block of about one period, 2.27 ms, shifted every 10 ms for a stretch.
        {"blocks shifted back", 440, [](std::vector<int> &v) { Seams(v, 5000, 441, -100); }, 440, 0.5},
        {"blocks dropped", 440, [](std::vector<int> &v) { Seams(v, 5000, 4410, 37); }, 440, 0.5},
        {"blocks dropped, off pitch", 430, [](std::vector<int> &v) { Seams(v, 5000, 4410, 37); }, 430, 0.5},
    };
    for (const Case &k : cases) {
        std::vector<int> v = Tone(k.Hz, k.Edit);
        double hz = ToneFrequency(v, 0, (int)v.size(), Rate);
        EXPECT_NEAR(hz, k.Expect, k.Within) << k.Name << ": " << DescribeTone(v, 0, (int)v.size(), Rate);
    }
}

TEST(CaptureHelpers, TheToneDescriptionNamesTheFramesAndTheWindowOffPitch)
{
    std::vector<int> v = Tone(440, [](std::vector<int> &v) { v.erase(v.begin() + 22300, v.begin() + 22350); });
    std::string text = DescribeTone(v, 0, 88000, Rate);
    EXPECT_NE(text.find("frames [0,88000): 440.00 Hz over 39 windows"), std::string::npos) << text;
    EXPECT_NE(text.find("at frame 22050"), std::string::npos) << text;  // the window holding the cut
    std::vector<int> quiet(Rate);
    EXPECT_EQ(ToneFrequency(quiet, 0, Rate, Rate), 0);
    EXPECT_NE(DescribeTone(quiet, 0, Rate, Rate).find("no window"), std::string::npos);
}

}  // namespace
