// The wave format record every sound carries: the 18 bytes of the system's
// WAVEFORMATEX, declared here so that the computing code needs no Windows
// header (the target build checks the layout in sound_records_check.cpp).
#pragma once
#include <stdint.h>

#pragma pack(push, 1)
struct WaveFormat {
    uint16_t FormatTag;       // 1 = PCM
    uint16_t Channels;
    uint32_t SamplesPerSec;
    uint32_t AvgBytesPerSec;
    uint16_t BlockAlign;
    uint16_t BitsPerSample;
    uint16_t ExtraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "WaveFormat is the 18-byte WAVEFORMATEX");

const uint16_t WaveFormatPcm = 1;

// What a DirectSound secondary buffer takes (DSBFREQUENCY_MIN and _MAX, and
// DSBSIZE_MIN; the target build checks them against dsound.h). DirectSound
// refuses anything else, and a rate outside the range crashes its mixer.
enum : uint32_t {
    SoundRateMin = 100,
    SoundRateMax = 200000,
    SoundBufferMinBytes = 4,
};

// Whether the block align is one frame of the channels and bits, each sample in
// whole bytes as RIFF lays PCM out: the only frames a buffer and the mixer take.
inline bool HasWholeFrames(const WaveFormat *format)
{
    return format->BitsPerSample != 0 &&
           format->BlockAlign == format->Channels * ((format->BitsPerSample + 7) / 8);
}

// The bytes one second of the format takes, from its block align and rate:
// the header's byte rate is only a hint and may lie.
inline int64_t FormatBytesPerSecond(const WaveFormat *format)
{
    return (int64_t)format->BlockAlign * format->SamplesPerSec;
}

// A PCM format of the given rate, channels and bits.
WaveFormat MakePcmWaveFormat(int rate, int channels, int bits);
