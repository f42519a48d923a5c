// A sound record's buffers: their creation, the rule by which stream sounds
// share one ring, and the block alignment of amounts.
#pragma once
#include "sound/sound_record.h"

int CreateSoundBuffers(const WaveFormat *format, int bytes, int kind, int count, int handle);
int ResolveStreamBuffer(int handle, SoundRecord *record, VoiceBuffer **buffer, int force);
int AlignToSoundBlock(int bytes, const SoundRecord *record);
int AlignToFormatBlock(int bytes, const WaveFormat *format);
int SplitDirectoryAndFile(const char *path, char *fileName, char *directory);
