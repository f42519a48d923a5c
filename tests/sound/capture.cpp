#include "capture.h"
#include <math.h>
#include <stdio.h>
#include <string.h>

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
        at += 8 + size + (size & 1);
    }
    if ((tag != 1 && tag != 3 && tag != 0xFFFE) || !dataAt || out->Channels <= 0 || (out->Bits != 16 && out->Bits != 32))
        return false;
    int bytes = out->Bits / 8, frame = bytes * out->Channels;
    size_t frames = dataSize / frame;
    // Wine mixes in 32-bit floats, and the file device labels them PCM: 32-bit
    // samples that all read as floats within [-2, 2] are floats.
    bool floats = tag == 3 || (bytes == 4 && tag != 0xFFFE);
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
                out->Samples[c][i] = (int)lrintf(x * 32768.0f);
            } else {
                out->Samples[c][i] = (int)((int32_t)Le(p, 4) >> 16);
            }
        }
    return true;
}

std::vector<Segment> FindSegments(const std::vector<int> &channel, int threshold, int gap)
{
    std::vector<Segment> out;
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
    return last > first ? sqrt(sum / (last - first)) : 0;
}

double ToneFrequency(const std::vector<int> &channel, int first, int last, int rate)
{
    int crossings = 0;
    for (int i = first + 1; i < last; i++)
        if (channel[i - 1] < 0 && channel[i] >= 0) crossings++;
    return crossings * (double)rate / (last - first);
}
