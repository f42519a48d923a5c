/*
 * Reads a RIFF WAVE capture into per-channel integers in the 16-bit range, then measures a
 * channel: sounding stretches split by quiet gaps, an RMS level, and a tone's pitch as the median
 * over 50 ms windows of rising zero crossings. ReadCapture fills the Capture that the measuring
 * functions read one channel of. ToneFrequency and DescribeTone share ToneWindows and MedianHz, so
 * a failure message reports the same median the estimate returned.
 */
#include "capture.h"
#include <math.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>

// Little-endian, built from the highest byte down: {0x34, 0x12} with n 2 gives 0x1234.
static uint32_t Le(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

bool ReadCapture(const std::string &path, Capture *out)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> b;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) || memcmp(b.data() + 8, "WAVE", 4)) return false;
    size_t at = 12, dataAt = 0, dataSize = 0;
    int tag = 0;
    while (at + 8 <= b.size()) {
        uint32_t size = Le(&b[at + 4], 4);
        // The fmt fields are read only when the chunk reaches 24 bytes from its start: tag at +8,
        // channels at +10, rate at +12, bits at +22.
        if (!memcmp(&b[at], "fmt ", 4) && at + 24 <= b.size()) {
            tag = (int)Le(&b[at + 8], 2);
            out->Channels = (int)Le(&b[at + 10], 2);
            out->Rate = (int)Le(&b[at + 12], 4);
            out->Bits = (int)Le(&b[at + 22], 2);
        } else if (!memcmp(&b[at], "data", 4)) {
            dataAt = at + 8;
            // An open length (0 or past the end): the data runs to the end of the file.
            dataSize = size == 0 || dataAt + size > b.size() ? b.size() - dataAt : size;
            break;
        }
        // Chunks are padded to an even size, so a 5-byte chunk moves the walk on by 8 + 5 + 1 =
        // 14.
        at += 8 + size + (size & 1);
    }
    // Tags 1, 3 and 0xFFFE are accepted, and only 16- or 32-bit samples.
    if ((tag != 1 && tag != 3 && tag != 0xFFFE) || !dataAt || out->Channels <= 0 || (out->Bits != 16 && out->Bits != 32))
        return false;
    int bytes = out->Bits / 8, frame = bytes * out->Channels;
    size_t frames = dataSize / frame;
    // Wine mixes in 32-bit floats, and the file device labels them PCM: 32-bit
    // samples that all read as floats within [-2, 2] are floats.
    bool floats = tag == 3 || (bytes == 4 && tag != 0xFFFE);
    // One sample outside [-2, 2], or a NaN, which fails both comparisons, turns all the data back
    // into integers.
    for (size_t i = 0; floats && i < frames * out->Channels; i++) {
        uint32_t v = Le(&b[dataAt + i * 4], 4);
        float x;
        memcpy(&x, &v, 4);
        if (!(x >= -2.0f && x <= 2.0f)) floats = false;
    }
    out->Samples.assign(out->Channels, std::vector<int>(frames));
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < out->Channels; c++) {
            const uint8_t *p = &b[dataAt + i * frame + c * bytes];
            if (bytes == 2) {
                out->Samples[c][i] = (int16_t)Le(p, 2);
            } else if (floats) {
                uint32_t v = Le(p, 4);
                float x;
                memcpy(&x, &v, 4);
                // A float of 0.5 reads as 16384.
                out->Samples[c][i] = (int)lrintf(x * 32768.0f);
            } else {
                // 32-bit integers keep their top 16 bits, so 0x40000000 gives 16384.
                out->Samples[c][i] = (int)((int32_t)Le(p, 4) >> 16);
            }
        }
    return true;
}

std::vector<Segment> FindSegments(const std::vector<int> &channel, int threshold, int gap)
{
    std::vector<Segment> out;
    // Counts the frames since the last loud one. With gap 3, loud frames at 0 and 4 give [0,1) and
    // [4,5), because quiet has reached 3 by frame 4.
    int quiet = 0;
    for (int i = 0; i < (int)channel.size(); i++) {
        if (abs(channel[i]) > threshold) {
            if (out.empty() || quiet >= gap)
                out.push_back({i, i + 1});
            else
                out.back().Last = i + 1;
            quiet = 0;
        } else {
            quiet++;
        }
    }
    return out;
}

double RmsLevel(const std::vector<int> &channel, int first, int last)
{
    double sum = 0;
    for (int i = first; i < last; i++) sum += (double)channel[i] * channel[i];
    // An empty range gives 0 instead of dividing by zero.
    return last > first ? sqrt(sum / (last - first)) : 0;
}

struct ToneWindow {
    int First;
    double Hz;
};

static std::vector<ToneWindow> ToneWindows(const std::vector<int> &channel, int first, int last, int rate)
{
    std::vector<ToneWindow> out;
    // 2205 frames at 44100 Hz. Any frames left over after the last whole window are not measured.
    int length = std::max(rate / 20, 1);
    for (int w = first; w + length <= last; w += length) {
        double firstCrossing = 0, lastCrossing = 0;
        int crossings = 0;
        for (int i = w + 1; i < w + length; i++) {
            int a = channel[i - 1], b = channel[i];
            if (a < 0 && b >= 0) {
                // Linear interpolation of the crossing: a = -100 and b = 300 put it a quarter of
                // the way past frame i - 1.
                double at = i - 1 + (double)-a / (b - a);
                if (crossings++ == 0) firstCrossing = at;
                lastCrossing = at;
            }
        }
        // The first and last crossings span crossings - 1 periods. At 440 Hz, about 21 periods
        // over about 2105 frames give 21 × 44100 / 2105 ≈ 440.
        if (crossings >= 3) out.push_back({w, (crossings - 1) * (double)rate / (lastCrossing - firstCrossing)});
    }
    return out;
}

static double MedianHz(std::vector<ToneWindow> windows)
{
    if (windows.empty()) return 0;
    auto byHz = [](const ToneWindow &a, const ToneWindow &b) { return a.Hz < b.Hz; };
    size_t half = windows.size() / 2;
    // nth_element leaves the upper middle at half, and every value before it is no greater. For an
    // even count, the lower middle is the largest of those: Hz 1, 2, 3 and 4 give (2 + 3) / 2 =
    // 2.5.
    std::nth_element(windows.begin(), windows.begin() + half, windows.end(), byHz);
    double upper = windows[half].Hz;
    if (windows.size() % 2) return upper;
    return (std::max_element(windows.begin(), windows.begin() + half, byHz)->Hz + upper) / 2;
}

double ToneFrequency(const std::vector<int> &channel, int first, int last, int rate)
{
    return MedianHz(ToneWindows(channel, first, last, rate));
}

std::string DescribeTone(const std::vector<int> &channel, int first, int last, int rate)
{
    std::vector<ToneWindow> w = ToneWindows(channel, first, last, rate);
    char text[200];
    if (w.empty()) {
        snprintf(text, sizeof text, "frames [%d,%d): no window of 50 ms holds a tone", first, last);
        return text;
    }
    auto byHz = [](const ToneWindow &a, const ToneWindow &b) { return a.Hz < b.Hz; };
    auto low = std::min_element(w.begin(), w.end(), byHz), high = std::max_element(w.begin(), w.end(), byHz);
    snprintf(text, sizeof text, "frames [%d,%d): %.2f Hz over %d windows, lowest %.2f Hz at frame %d, highest %.2f Hz at frame %d",
             first, last, MedianHz(w), (int)w.size(), low->Hz, low->First, high->Hz, high->First);
    return text;
}
