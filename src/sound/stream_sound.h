// Stream sounds: a 6-second ring refilled from the message step about 3 seconds
// ahead of the play cursor, from up to three pieces of one format.
#pragma once
#include "file/stream.h"
#include "sound/sound_record.h"

int AddSreamSound(DataStream *source, int repeatCount, int handle, int storeMode, int *ownsData, int shareHandle);
int AddStreamSoundFile(const char *fileName, int repeatCount, int handle, int storeMode, int shareHandle);
int AddStreamSoundImage(const void *image, int imageSize, int repeatCount, int handle, int storeMode,
                        int shareHandle);
int PrimeStreamSound(int handle);
int StartStreamSound(int handle, int playType, int fromTop);
int IsStreamSoundPlaying(int handle);
int HaltStreamSound(int handle);
int GetStreamSoundPlayTime(int handle);
int TrackStreamPlayPosition(int handle, int cursor);
int RefillStreamSound(int handle);
int RefillStreamSounds();
// Releases a stream record's pieces (decoders, images, streams).
void ReleaseStreamPieces(SoundRecord *record);
