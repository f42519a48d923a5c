// A 16-bit stereo WAVE file image of noise, written by the library's own WAVE
// writer: the fixture of the load and refill benchmarks.
#pragma once
#include "core/memory.h"
#include "sound/sound_format.h"
#include "sound/wave_image.h"
#include <stdint.h>
#include <vector>

inline std::vector<uint8_t> NoiseWaveImage(int rate, int pcmBytes)
{
    std::vector<uint8_t> pcm(pcmBytes);
    uint32_t s = 1;
    for (uint8_t &b : pcm) {
        s = s * 1664525u + 1013904223u;
        b = (uint8_t)(s >> 24);
    }
    WaveFormat f = MakePcmWaveFormat(rate, 2, 16);
    uint8_t *image = nullptr;
    int size = 0;
    if (BuildWaveFileImage(&image, &size, &f, 16, pcm.data(), pcmBytes) != 0) return {};
    std::vector<uint8_t> w(image, image + size);
    MV_FREE(image);
    return w;
}
