// The sound subsystem's one state block: the DirectSound (or DirectMusic)
// device, the sound and music handle tables, the stream-sound list and the
// settings for new sounds. An open device means exactly that DirectSound is set.
#pragma once
#include "core/handle.h"

// The platform's interfaces, named here only as pointers.
struct IDirectSound;
struct IDirectSoundBuffer;
struct IDirectMusicLoader8;
struct IDirectMusicPerformance8;

const int MaxSoundHandles = 4096;
const int MaxMusicHandles = 256;

enum SoundDeviceMode {
    SoundDeviceDirectSound = 0,
    SoundDeviceDirectMusic = 1,
};

struct SoundCreateSettings {
    int StoreMode;           // SoundStoreMode of new sounds
    int OggBytesPerSample;   // output of the Ogg Vorbis decoder: 2
};

struct SoundCaptureState {
    int Active;
    int FramesWritten;
    void *File;              // the capture file's Win32 handle
};

struct SoundSystemState {
    IDirectMusicLoader8 *MusicLoader;         // device mode 1 only
    IDirectMusicPerformance8 *Performance;    // device mode 1 only
    IDirectSound *DirectSound;                // null: no device
    IDirectSoundBuffer *PrimaryBuffer;
    HandleListNode StreamListHead, StreamListTail;  // StreamSoundList
    IDirectSoundBuffer *SilentBuffer;
    int DeviceMode;
    HandleTable Sounds;
    HandleRecordHead *SoundSlots[MaxSoundHandles];
    int MusicVolume;         // hundredths of a decibel, for the performance
    int EmulationMode;       // buffers in memory, mixed in software
    SoundCaptureState Capture;
    SoundCreateSettings Create;
    HandleTable Musics;
    HandleRecordHead *MusicSlots[MaxMusicHandles];
    int MciPlaying;
    char MidiTempPath[260];
    unsigned MciDeviceId;
    int MciPlayRequest;
    int MidiTempFileExists;
    int SingleShotHandle;    // 0: none
    int SingleShotIsSound;   // 1: a sound handle, else music
};

extern SoundSystemState SoundSys;

inline bool IsSoundDeviceOpen() { return SoundSys.DirectSound != nullptr; }

// Sets up the handle tables once (their check counters live as long as the
// process) and empties the stream-sound list; the device fields stay.
void PrepareSoundTables();

// What the sound code needs of the rest of the system, one seam: the message
// step that play type 0 pumps, the 1-ms sleep between its tests and the
// millisecond clock of the start times. The target build fills it with the
// library's own; tests may replace it.
struct SoundPlatformCalls {
    int (*PumpMessages)();
    void (*Sleep)(int milliseconds);
    int (*Milliseconds)();
};
extern SoundPlatformCalls SoundPlatform;
