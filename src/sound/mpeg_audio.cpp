/*
 * Decodes the four bytes of an MPEG audio frame header into a MpegAudioHeader. It checks the sync
 * bits, then reads the version, layer, bitrate and rate indexes, padding and channel mode. It
 * looks up kbit/s and Hz in the two tables and derives the frame's byte size and samples per
 * frame. *out is written only when every field passes; otherwise it is left as it was.
 */
#include "sound/mpeg_audio.h"

// kbit/s by bitrate index 1 to 14: MPEG-1 layers I, II, III; MPEG-2 layer I;
// MPEG-2 layers II and III.
static const int16_t BitrateTable[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
static const int RateTable[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};

int ParseMpegAudioHeader(const uint8_t h[4], MpegAudioHeader *out)
{
    if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) return -2;
    MpegAudioHeader m = {};
    m.Mpeg2 = (h[1] & 0x08) ? 0 : 1;
    // The two layer bits count down: 11 gives 0 (layer I), 01 gives 2 (layer III), and 00 gives 3,
    // which is rejected.
    int layer = 3 - ((h[1] >> 1) & 3);
    if (layer == 3) return -1;
    m.Layer = (uint8_t)layer;
    m.BitrateIndex = h[2] >> 4;
    m.RateIndex = (h[2] >> 2) & 3;
    if (m.BitrateIndex == 15 || m.BitrateIndex == 0 || m.RateIndex == 3) return -1;
    m.Padding = (h[2] >> 1) & 1;
    m.Channels = (h[3] >> 6) == 3 ? 1 : 2;
    int row = m.Mpeg2 ? (layer == 0 ? 3 : 4) : layer;
    m.Bitrate = BitrateTable[row][m.BitrateIndex];
    m.SampleRate = RateTable[m.Mpeg2][m.RateIndex];
    unsigned rate = (unsigned)m.SampleRate, kbit = (unsigned)m.Bitrate;
    if (layer == 0) {
        m.FrameSize = (int)((12000u * kbit / rate + m.Padding) * 4);
        m.SamplesPerFrame = 384;
    } else if (layer == 1 || !m.Mpeg2) {
        // For example, MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 18432000/44100 = 417
        // bytes, plus 1 when padded.
        m.FrameSize = (int)(144000u * kbit / rate + m.Padding);
        m.SamplesPerFrame = 1152;
    } else {
        // For example, MPEG-2 layer III at 64 kbit/s and 22050 Hz gives 208 bytes.
        m.FrameSize = (int)(72000u * kbit / rate + m.Padding);
        m.SamplesPerFrame = 576;
    }
    *out = m;
    return 0;
}
