/*
 * Works on the music records in SoundSys.Musics: lookup by handle (only while the device is open),
 * stop, the playing query, deletion one by one or of every slot, and polling. In the DirectSound
 * mode all music goes through one MCI device, so stopping clears MciPlayRequest and lets
 * UpdateMciMusic close that device; UpdateMusicStates polls DirectMusic segments instead. It also
 * releases the single-shot handle and writes the WAVE header of the capture file when capture
 * ends.
 */
#include "sound/music_handle.h"
#include "core/memory.h"
#include "core/routines.h"
#include "sound/sound.h"
#include "sound/sound_calls.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include "window/message_step.h"
#include <dmusici.h>

MusicRecord *GetMusicRecord(int handle)
{
    if (!IsSoundDeviceOpen()) return nullptr;
    return (MusicRecord *)LookupHandle(&SoundSys.Musics, handle);
}

int StopMusicHandle(int handle)
{
    MusicRecord *r = GetMusicRecord(handle);
    if (!r) return -1;
    // The request is cleared first, so the UpdateMciMusic call below takes its close branch
    // instead of replaying.
    SoundSys.MciPlayRequest = 0;
    if (SoundSys.DeviceMode == SoundDeviceDirectSound) {
        UpdateMciMusic();  // closes the MCI device while it plays
        for (int i = 0; i < 5; i++) SoundPlatform.PumpMessages();
    } else if (SoundSys.Performance && r->Segment) {
        SoundSys.Performance->StopEx(r->Segment, 0, 0);
    }
    // The temporary MIDI file is removed on every stop, in either mode, whichever handle is
    // stopped.
    if (SoundSys.MidiTempFileExists) {
        DeleteFileA(SoundSys.MidiTempPath);
        SoundSys.MidiTempFileExists = 0;
    }
    // With both flags cleared, UpdateMusicStates skips the record until it plays again.
    r->Playing = r->SeenPlaying = 0;
    return 0;
}

int IsMusicHandlePlaying(int handle)
{
    MusicRecord *r = GetMusicRecord(handle);
    if (!r) return -1;
    if (SoundSys.DeviceMode == SoundDeviceDirectSound) return SoundSys.MciPlaying;  // one MCI music at a time
    return r->Playing;
}

int DeleteMusicHandle(int handle)
{
    MusicRecord *r = GetMusicRecord(handle);
    if (!r) return -1;
    // In the DirectSound mode this asks about the shared MCI device, so any MCI music that is
    // playing stops, not only this handle's.
    if (IsMusicHandlePlaying(handle) == 1) StopMusicHandle(handle);
    // The segment is unloaded from the performance, dropped from the loader's cache, and then its
    // own reference is released.
    if (r->Segment) {
        if (SoundSys.Performance) r->Segment->Unload(SoundSys.Performance);
        if (SoundSys.MusicLoader) SoundSys.MusicLoader->ReleaseObjectByUnknown(r->Segment);
        r->Segment->Release();
    }
    if (r->Data) {
        FillBytes(r->Data, 0, r->DataSize);
        MV_FREE(r->Data);
    }
    // The record is taken out of its slot and freed; after this the handle no longer resolves.
    MV_FREE(RemoveHandleRecord(&SoundSys.Musics, HandleSlot(handle)));
    return 0;
}

int DeleteAllMusicHandles()
{
    if (!IsSoundDeviceOpen()) return -1;
    for (int slot = 0; slot < MaxMusicHandles; slot++) {
        HandleRecordHead *r = SoundSys.Musics.Records ? SoundSys.Musics.Records[slot] : nullptr;
        // The handle is rebuilt from the slot and the record's check counter, so that
        // DeleteMusicHandle's lookup accepts it.
        if (r) DeleteMusicHandle(MakeResourceHandle(slot, r->Counter, HandleKindMusic));
    }
    return 0;
}

int UpdateMusicStates()
{
    if (!IsSoundDeviceOpen()) return -1;
    if (SoundSys.DeviceMode != SoundDeviceDirectMusic || !SoundSys.Performance) return 0;
    for (int slot = 0; slot < SoundSys.Musics.Mark; slot++) {
        MusicRecord *r = (MusicRecord *)SoundSys.Musics.Records[slot];
        if (!r || !r->Playing) continue;
        // A segment that has not begun yet is not taken for one that has ended.
        int playing = SoundSys.Performance->IsPlaying(r->Segment, nullptr) != S_FALSE;
        // Playing stays 1 until IsPlaying first reports the segment playing; after that, the first
        // poll that reports it stopped clears Playing.
        if (!r->SeenPlaying) {
            if (playing) r->SeenPlaying = 1;
        } else {
            r->Playing = playing;
        }
    }
    return 0;
}

int UpdateMciMusic()
{
    if (SoundSys.MciPlayRequest) {
        // Played again from its start each time it ends, while the request stands.
        MCI_PLAY_PARMS play = {};
        play.dwCallback = (DWORD_PTR)GetMainWindow();
        play.dwFrom = 0;
        // MCI_FROM with dwFrom 0 restarts the device at the beginning, and MCI_NOTIFY asks for a
        // notification to the main window when play ends.
        SoundCalls->MciSendCommand(SoundSys.MciDeviceId, MCI_PLAY, MCI_NOTIFY | MCI_FROM, (DWORD_PTR)&play);
        SoundSys.MciPlaying = 1;
    } else if (SoundSys.MciPlaying) {
        SoundCalls->MciSendCommand(SoundSys.MciDeviceId, MCI_CLOSE, 0, 0);
        SoundSys.MciPlaying = 0;
    }
    return 0;
}

int ReleaseSingleShotHandle()
{
    int h = SoundSys.SingleShotHandle;
    if (h != 0) {
        // Only the value 1 selects the sound routines; any other value treats the handle as music.
        if (SoundSys.SingleShotIsSound == 1) {
            StopSoundHandle(h);
            DeleteSoundHandle(h, 0);
        } else {
            StopMusicHandle(h);
            DeleteMusicHandle(h);
        }
    }
    SoundSys.SingleShotHandle = 0;
    return 0;
}

// Writes the low n bytes of v, least significant first.
static void PutLe(uint8_t *p, uint32_t v, int n)
{
    for (int i = 0; i < n; i++) p[i] = (uint8_t)(v >> (8 * i));
}

int FinishSoundCaptureFile()
{
    SoundCaptureState &c = SoundSys.Capture;
    if (!c.Active) return -1;
    // Each frame is 4 bytes, 2 channels of 16 bits. For example, 44100 frames give 176400 data
    // bytes and a RIFF size of 38 + 176400 = 176438.
    uint32_t data = 4u * (uint32_t)c.FramesWritten;
    uint8_t h[46];
    memcpy(h, "RIFF", 4);
    PutLe(h + 4, 38 + data, 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    // The fmt chunk is 18 bytes: PCM, 2 channels, 44100 Hz, 176400 bytes/s, block align 4, 16
    // bits, and a zero extra size.
    PutLe(h + 16, 18, 4);
    PutLe(h + 20, 1, 2);
    PutLe(h + 22, 2, 2);
    PutLe(h + 24, 44100, 4);
    PutLe(h + 28, 176400, 4);
    PutLe(h + 32, 4, 2);
    PutLe(h + 34, 16, 2);
    PutLe(h + 36, 0, 2);
    memcpy(h + 38, "data", 4);
    PutLe(h + 42, data, 4);
    HANDLE file = (HANDLE)c.File;
    // The header overwrites the first 46 bytes of the file.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD done = 0;
    WriteFile(file, h, sizeof h, &done, nullptr);
    CloseHandle(file);
    c.File = nullptr;
    c.Active = 0;
    return 0;
}
