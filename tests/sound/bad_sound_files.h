// Malformed sound files for the tests, written by the tests' own WAVE
// writers: PCM with every header field as given, and MS and IMA ADPCM with
// their codec fields as given.
#pragma once
#include "sound_fixture.h"

// A PCM format with every field as given: the byte rate is the header's hint.
inline WaveFormat Pcm(uint32_t rate, int channels, int bits, int align, uint32_t byteRate)
{
    WaveFormat f = {};
    f.FormatTag = WaveFormatPcm;
    f.Channels = (uint16_t)channels;
    f.SamplesPerSec = rate;
    f.AvgBytesPerSec = byteRate;
    f.BlockAlign = (uint16_t)align;
    f.BitsPerSample = (uint16_t)bits;
    return f;
}

inline Bytes PcmFile(const WaveFormat &f, int dataBytes) { return WaveFile(f, Bytes(dataBytes, 0x30), 18); }

// MS ADPCM, mono, 4 bits: the samples per block, the coefficient count and the
// coefficients present (the standard seven, each a pair of 16-bit values).
inline Bytes MsAdpcmFile(uint32_t rate, int align, int samplesPerBlock, int coefficients, int present = 7)
{
    WaveFormat f = {2, 1, rate, rate * align / 500, (uint16_t)align, 4, (uint16_t)(4 + 4 * present)};
    Bytes fmt = FmtBody(f);
    PutLe(fmt, (uint32_t)samplesPerBlock, 2);
    PutLe(fmt, (uint32_t)coefficients, 2);
    static const int16_t table[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (int i = 0; i < present; i++) {
        PutLe(fmt, (uint16_t)table[i % 7][0], 2);
        PutLe(fmt, (uint16_t)table[i % 7][1], 2);
    }
    return RiffWave({Chunk("fmt ", fmt), Chunk("data", Bytes(align * 2, 0x11))});
}

// IMA ADPCM, stereo, 4 bits, with the samples per block as given.
inline Bytes ImaAdpcmFile(uint32_t rate, int align, int samplesPerBlock)
{
    WaveFormat f = {0x11, 2, rate, rate * align / 1000, (uint16_t)align, 4, 2};
    Bytes fmt = FmtBody(f);
    PutLe(fmt, (uint32_t)samplesPerBlock, 2);
    return RiffWave({Chunk("fmt ", fmt), Chunk("data", Bytes(align * 2, 0x22))});
}

// A-law, mono, 8000 Hz, with the bytes of data given.
inline Bytes ALawFile(int dataBytes)
{
    WaveFormat f = {6, 1, 8000, 8000, 1, 8, 0};
    return RiffWave({Chunk("fmt ", FmtBody(f)), Chunk("data", Bytes(dataBytes, 0xD5))});
}
