// The decoders that go through the audio compression manager: compressed WAVE
// and MPEG audio (with its ID3 tags), both read into memory at opening.
#pragma once
#include <stdint.h>

struct SoundDecoder;

struct AcmDecoderState {
    uint8_t *SourceFormat;     // the fmt chunk, or an MPEGLAYER3WAVEFORMAT
    void *MainStream;
    void *SpareStream;         // at the start of the data, for a backward seek
    uint8_t *SourceData;       // every compressed byte
    int SourceSize;
    int MainReadOffset;
    int TotalSamples;          // -1 when not counted (compressed WAVE)
    int SpareReadOffset;
    int SpareOutputPosition;
    uint8_t *SpareOutput;      // block size
};

int OpenWaveAcmDecoder(SoundDecoder *decoder);
int OpenMp3Decoder(SoundDecoder *decoder);
