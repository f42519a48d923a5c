// WAVE file images built in memory, and the readers that take a whole file or a
// whole DataStream into memory for the sound creation.
#pragma once
#include "file/stream.h"
#include <stdint.h>

// RIFF, fmt (the format record as given), data; the caller owns the image.
int BuildWaveFileImage(uint8_t **image, int *size, const void *format, int formatSize, const void *pcm,
                       int pcmSize);
// The whole file through the data-file functions (archive members too).
int ReadSoundFileData(const char *fileName, uint8_t **data, int *size);
// The whole stream from its start; the stream is left at its end.
int ReadSoundStreamData(DataStream *stream, uint8_t **data, int *size);
