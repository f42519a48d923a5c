// Sound handles: the table, creation from a file or a file image, deletion,
// playing, stopping and the queries. Stream sounds are handed to stream_sound.
#pragma once
#include <stdint.h>

int AddSoundData(int handle);
int CreateSoundFromFile(const char *fileName, int bufferCount, int shareHandle);
int LoadSoundFile(const char *fileName, int bufferCount, int shareHandle);
int CreateSoundFromImage(const void *image, int imageSize, int bufferCount, int shareHandle);
int DeleteSoundHandle(int handle, int unused);
int DeleteAllSoundHandles();
int PlaySoundHandle(int handle, int playType, int fromTop);
int StopSoundHandle(int handle);
int IsSoundHandlePlaying(int handle);
int GetSoundHandleSampleCount(int handle);
int GetSoundHandleLength(int handle);
int GetSoundHandlePlayTime(int handle);
int SetSoundStoreMode(int mode);
int GetSoundStoreMode();
