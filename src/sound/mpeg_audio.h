// MPEG audio frame headers, as the MP3 opener scans them.
#pragma once
#include <stdint.h>

struct MpegAudioHeader {
    uint8_t Layer;          // 0 layer I, 1 layer II, 2 layer III
    uint8_t Mpeg2;          // 1 for the low-sampling-frequency extension
    uint8_t BitrateIndex;
    uint8_t RateIndex;
    uint8_t Padding;
    uint8_t Channels;       // 1 or 2
    int SampleRate;         // Hz
    int Bitrate;            // kbit/s
    int FrameSize;          // bytes
    int SamplesPerFrame;
};

// 0, -2 when the bytes are no frame sync, -1 for a reserved or invalid field
// (free format, bitrate index 0, included).
int ParseMpegAudioHeader(const uint8_t header[4], MpegAudioHeader *out);
