// Reading what Wine's ALSA file device captured: the WAV file's own format and
// its samples as per-channel values, with the data read to the end of the file
// when the device left the length open.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct Capture {
    int Rate = 0, Channels = 0, Bits = 0;
    std::vector<std::vector<int>> Samples;  // [channel][frame], 16-bit range
    int Frames() const { return Samples.empty() ? 0 : (int)Samples[0].size(); }
};

// False when the file is missing or not a PCM WAVE.
bool ReadCapture(const std::string &path, Capture *out);

// The sounding stretches of a channel: frames [first, last) whose magnitude
// exceeds the threshold, split where it stays below for at least gap frames.
struct Segment {
    int First, Last;
    int Length() const { return Last - First; }
};
std::vector<Segment> FindSegments(const std::vector<int> &channel, int threshold, int gap);

// The root-mean-square level of frames [first, last).
double RmsLevel(const std::vector<int> &channel, int first, int last);

// The frequency of a steady tone over frames [first, last): the median of the
// frequencies of its 50 ms windows, each from the span between its first and
// last rising zero crossings (interpolated between frames). A window that holds
// a seam of the platform's mixer (a block shifted, repeated or dropped) reads
// off, but it is one among many; a tone of the wrong pitch reads wrong in them
// all. 0 when no window holds three crossings.
double ToneFrequency(const std::vector<int> &channel, int first, int last, int rate);

// For failure messages: the frames, the median and the lowest and highest
// windows with where they start.
std::string DescribeTone(const std::vector<int> &channel, int first, int last, int rate);
