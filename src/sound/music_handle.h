// Music handles: MIDI music played through MCI (device mode 0) or as
// DirectMusic segments (device mode 1). Nothing in the library creates music;
// what is here stops, deletes and polls music records, replays or closes the
// MCI device on its notifications, and releases the single-shot handle.
#pragma once
#include "core/handle.h"
#include <stdint.h>
#include <windows.h>
#include <mmsystem.h>

struct IDirectMusicSegment8;

struct MusicRecord {
    HandleRecordHead Head;   // check counter
    int Playing;
    int SeenPlaying;         // the performance has reported the segment playing
    uint8_t *Data;           // tracked memory
    int DataSize;
    IDirectMusicSegment8 *Segment;
};

MusicRecord *GetMusicRecord(int handle);
int DeleteMusicHandle(int handle);
int StopMusicHandle(int handle);
int IsMusicHandlePlaying(int handle);
