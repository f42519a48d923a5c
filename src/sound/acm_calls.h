// The audio compression manager as the decoders use it, one call table: the
// target build fills it with the system's ACM (acm_win.cpp); tests and the
// native build may install a fake. Formats are passed as the raw bytes of a
// WAVEFORMATEX and its extra data.
#pragma once
#include "sound/sound_format.h"
#include <stdint.h>

struct AcmCalls {
    // The PCM format the ACM suggests for a source format (tag PCM asked for).
    int (*SuggestPcm)(const void *source, WaveFormat *pcm);
    // A non-real-time conversion stream from the source format to the PCM one.
    int (*OpenStream)(void **stream, const void *source, const WaveFormat *pcm);
    void (*CloseStream)(void *stream);
    // One block-aligned conversion: prepares a stream header over the two
    // buffers, converts, unprepares; the bytes used on each side come back.
    int (*Convert)(void *stream, const uint8_t *source, int sourceBytes, uint8_t *pcm, int pcmBytes,
                   int *sourceUsed, int *pcmUsed);
    // The PCM bytes a number of source bytes convert to.
    int (*PcmSizeOf)(void *stream, int sourceBytes, int *pcmBytes);
    // The largest format record of any codec, or 0 when the ACM does not say.
    int (*MaxFormatSize)();
};

// Null until set; without it the compressed kinds cannot open.
extern const AcmCalls *Acm;
