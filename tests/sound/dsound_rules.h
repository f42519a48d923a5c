// What DirectSound refuses when it is asked for a secondary buffer, as the
// fakes of both builds answer it: a size below 4 bytes or above its largest,
// a format other than 8- or 16-bit PCM, a block align that is not the
// channels' samples, and a rate outside 100 to 200000 Hz.
#pragma once
#include "sound/sound_format.h"
#include <stdint.h>

inline bool DirectSoundRefusesBuffer(uint32_t bytes, const WaveFormat &f)
{
    if (bytes < 4 || bytes > 0x0FFFFFFF) return true;
    if (f.FormatTag != 1 || (f.BitsPerSample != 8 && f.BitsPerSample != 16)) return true;
    if (f.Channels == 0 || f.BlockAlign != f.Channels * f.BitsPerSample / 8) return true;
    return f.SamplesPerSec < 100 || f.SamplesPerSec > 200000;
}
