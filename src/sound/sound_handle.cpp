#include "sound/sound_handle.h"
#include "core/log.h"
#include "core/memory.h"
#include "file/file_access.h"
#include "file/memory_stream.h"
#include "sound/sound_buffers.h"
#include "sound/sound_state.h"
#include "sound/stream_sound.h"
#include "sound/wave_image.h"
#include <string.h>

SoundRecord *GetSoundRecord(int handle)
{
    if (!IsSoundDeviceOpen()) return nullptr;
    return (SoundRecord *)LookupHandle(&SoundSys.Sounds, handle);
}

int AddSoundData(int handle)
{
    HandleTable *t = &SoundSys.Sounds;
    bool given = handle != -1 && HandleSlot(handle) < MaxSoundHandles && ((handle >> 27) & 15) == HandleKindSound &&
                 !t->Records[HandleSlot(handle)];
    int slot = given ? HandleSlot(handle) : ChooseHandleSlot(t);
    if (slot < 0) {
        WriteLogText("サウンドの数が許容量を越えました\n");
        return -1;
    }
    SoundRecord *r = (SoundRecord *)MV_ALLOC_ZEROED(sizeof(SoundRecord));
    if (!r) {
        WriteLogText("メモリ領域の確保に失敗しました in AddSoundData");
        return -1;
    }
    r->Owner = r->CurrentUser = -1;
    r->WritePos = StreamNotPrimed;
    if (given) return AddHandleRecordWithCounter(t, slot, &r->Head, (handle >> 16) & 0x7FF);
    return AddHandleRecord(t, slot, &r->Head);
}

// Empties the record's slot and frees it; everything it held is released.
static void RemoveSoundRecord(int handle)
{
    MV_FREE(RemoveHandleRecord(&SoundSys.Sounds, HandleSlot(handle)));
}

// Store mode 1 has no meaning: nothing is made under it.
static bool StoreModeUsable() { return SoundSys.Create.StoreMode != SoundStoreUnsettled; }

static void LogWholeSoundFailed() { WriteLogFormat("音声ファイルを格納するメモリ領域の確保に失敗しました"); }

// What making a sound from a file ends in, besides a handle.
enum {
    SoundMakeFailed = -1,   // the file was read, the sound could not be made
    SoundFileUnread = -2,   // the file could not be opened or read whole
    NotPcmWaveFile = -3,    // left to the whole-image path
};

// DirectSound refuses an empty buffer, or one below its smallest size: such a
// sound fails as a failed decode, and its block is freed.
static bool TooShortForBuffer(uint8_t *pcm, int pcmSize)
{
    if (pcmSize >= (int)SoundBufferMinBytes) return false;
    MV_FREE(pcm);
    LogWholeSoundFailed();
    return true;
}

// Primes a stream sound just made of one piece. Data without a whole frame
// would give nothing but the closing silence: such a sound is refused in every
// store mode, as it is when it is loaded whole, and the record goes.
static int PrimeNewStreamSound(int handle)
{
    if (GetSoundRecord(handle)->TotalSamples == 0) {
        LogWholeSoundFailed();
        DeleteSoundHandle(handle, 0);
        return -1;
    }
    PrimeStreamSound(handle);
    return handle;
}

// Copies the PCM into one buffer through its lock.
static void FillNormalBuffer(VoiceBuffer *buffer, const uint8_t *pcm, int size)
{
    void *p1, *p2;
    int s1, s2;
    if (LockVoiceBuffer(buffer, 0, size, &p1, &s1, &p2, &s2) != 0) {
        WriteLogText("サウンドデータの転送に失敗しました_1");
        return;
    }
    int first = s1 < size ? s1 : size;
    memcpy(p1, pcm, first);
    if (p2 && size > first) memcpy(p2, pcm + first, size - first < s2 ? size - first : s2);
    if (UnlockVoiceBuffer(buffer, p1, s1, p2, s2) != 0) WriteLogText("サウンドデータの転送に失敗しました_2");
}

// Gives the record made for a normal sound its buffers, each filled with the
// PCM, which the record owns from then on. On failure the block and the record
// are freed.
static int MakeNormalSound(int handle, const WaveFormat *format, uint8_t *pcm, int pcmSize, int bufferCount)
{
    if (CreateSoundBuffers(format, pcmSize, SoundKindNormal, bufferCount, handle) != 0) {
        MV_FREE(pcm);
        RemoveSoundRecord(handle);
        return -1;
    }
    SoundRecord *r = GetSoundRecord(handle);
    r->Format = *format;
    r->PcmSize = pcmSize;
    r->Pcm = pcm;
    for (int i = 0; i < r->BufferCount; i++) FillNormalBuffer(&r->Buffers[i], pcm, pcmSize);
    return handle;
}

// A RIFF WAVE file of PCM: its data read once, straight from the file into the
// sound's PCM block, with no image of the whole file between. Other files, and
// files that cannot be opened, are left to the whole-image path.
static int CreateSoundFromPcmWaveFile(const char *fileName, int bufferCount)
{
    int file = OpenDataFile(fileName, 0, 1, 0);
    if (!file) return NotPcmWaveFile;  // the whole-image path logs the failed open
    DataStream s = {*GetFileStreamTable(), FileStreamHandle(file)};
    SoundDecoder decoder;
    if (OpenSoundDecoderForPcmWave(&s, &decoder) != 0) {
        CloseDataFile(file);
        return NotPcmWaveFile;
    }
    int handle = AddSoundData(-1);
    WaveFormat format;
    uint8_t *pcm = nullptr;
    int pcmSize = 0;
    if (handle == -1) {
        handle = SoundMakeFailed;
    } else if (DecodeWholeSound(&decoder, &format, &pcm, &pcmSize) != 0) {
        LogWholeSoundFailed();
        RemoveSoundRecord(handle);
        handle = SoundMakeFailed;
    } else if (pcmSize != GetSoundDecoderPcmSize(&decoder)) {
        // The data size was cut to the bytes the file holds: a read that came
        // short failed, as a short read of the whole file does.
        MV_FREE(pcm);
        RemoveSoundRecord(handle);
        handle = SoundFileUnread;
    } else if (TooShortForBuffer(pcm, pcmSize)) {
        RemoveSoundRecord(handle);
        handle = SoundMakeFailed;
    }
    CloseSoundDecoder(&decoder);
    CloseDataFile(file);
    if (handle < 0) return handle;
    return MakeNormalSound(handle, &format, pcm, pcmSize, bufferCount);
}

int CreateSoundFromFile(const char *fileName, int bufferCount, int shareHandle)
{
    if (!IsSoundDeviceOpen() || !StoreModeUsable()) return -1;
    if (bufferCount > MaxSoundBuffers) bufferCount = MaxSoundBuffers;
    if (SoundSys.Create.StoreMode != SoundStoreWhole) {
        int handle = AddSoundData(-1);
        if (handle == -1) return -1;
        if (AddStreamSoundFile(fileName, 0, handle, SoundSys.Create.StoreMode, shareHandle) != 0) {
            DeleteSoundHandle(handle, 0);
            return -1;
        }
        return PrimeNewStreamSound(handle);
    }
    int handle = CreateSoundFromPcmWaveFile(fileName, bufferCount);
    if (handle == NotPcmWaveFile) {
        uint8_t *image;
        int size;
        if (ReadSoundFileData(fileName, &image, &size) != 0) {
            handle = SoundFileUnread;
        } else {
            handle = CreateSoundFromImage(image, size, bufferCount, -1);
            MV_FREE(image);
        }
    }
    if (handle == SoundFileUnread) {
        WriteLogFormat("右記の音声ファイルのロードに失敗しました_1：%s", fileName);
        return -1;
    }
    if (handle == SoundMakeFailed) WriteLogFormat("右記の音声ファイルのロードに失敗しました_2：%s", fileName);
    return handle;
}

int LoadSoundFile(const char *fileName, int bufferCount, int shareHandle)
{
    return CreateSoundFromFile(fileName, bufferCount, shareHandle);
}

// Decodes a file image whole: the PCM block (the caller's) and its format.
static int DecodeImage(const void *image, int imageSize, WaveFormat *format, uint8_t **pcm, int *pcmSize)
{
    MemoryStream *m = OpenMemoryStream(image, imageSize);
    if (!m) return -1;
    DataStream s = {*GetMemoryStreamTable(), m};
    SoundDecoder decoder;
    int result = -1;
    if (OpenSoundDecoder(&s, &decoder) != 0) {
        WriteLogFormat("音声ファイルのＰＣＭへの変換に失敗しました");
    } else {
        if (DecodeWholeSound(&decoder, format, pcm, pcmSize) != 0)
            LogWholeSoundFailed();
        else if (!TooShortForBuffer(*pcm, *pcmSize))
            result = 0;
        CloseSoundDecoder(&decoder);
    }
    CloseMemoryStream(m);
    return result;
}

int CreateSoundFromImage(const void *image, int imageSize, int bufferCount, int shareHandle)
{
    if (!IsSoundDeviceOpen() || bufferCount > MaxSoundBuffers || !StoreModeUsable()) return -1;
    int handle = AddSoundData(-1);
    if (handle == -1) return -1;
    if (SoundSys.Create.StoreMode != SoundStoreWhole) {
        if (AddStreamSoundImage(image, imageSize, 0, handle, SoundSys.Create.StoreMode, shareHandle) != 0) {
            DeleteSoundHandle(handle, 0);
            return -1;
        }
        return PrimeNewStreamSound(handle);
    }
    WaveFormat format;
    uint8_t *pcm;
    int pcmSize;
    if (DecodeImage(image, imageSize, &format, &pcm, &pcmSize) != 0) {
        RemoveSoundRecord(handle);
        return -1;
    }
    return MakeNormalSound(handle, &format, pcm, pcmSize, bufferCount);
}

int DeleteSoundHandle(int handle, int)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind == SoundKindStream) {
        HaltStreamSound(handle);
        if (r->Owner != -1) {
            SoundRecord *owner = GetSoundRecord(r->Owner);
            if (owner) {
                owner->SharerCount--;
                if (owner->DeletePending && owner->SharerCount <= 0) DeleteSoundHandle(r->Owner, 0);
            }
        }
        if (r->SharerCount != 0) {
            r->DeletePending = 1;  // the record stays, valid, until its last sharer goes
            return 0;
        }
        RemoveHandleListEntry(&r->ListNode);
        ReleaseStreamPieces(r);
        if (r->Owner == -1 && r->Buffers[0].Valid) ReleaseVoiceBuffer(&r->Buffers[0]);
    } else {
        if (r->Buffers[0].Valid) StopSoundHandle(handle);
        for (int i = 0; i < r->BufferCount; i++)
            if (r->Buffers[i].Valid) ReleaseVoiceBuffer(&r->Buffers[i]);
        MV_FREE(r->Pcm);
    }
    RemoveSoundRecord(handle);
    return 0;
}

int DeleteAllSoundHandles()
{
    if (!IsSoundDeviceOpen()) return -1;
    HandleTable *t = &SoundSys.Sounds;
    for (int slot = 0; slot < MaxSoundHandles; slot++) {
        HandleRecordHead *r = t->Records[slot];
        if (r) DeleteSoundHandle(MakeResourceHandle(slot, r->Counter, HandleKindSound), 0);
    }
    return 0;
}

int PlaySoundHandle(int handle, int playType, int fromTop)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind == SoundKindStream) return StartStreamSound(handle, playType, fromTop);
    if (r->BufferCount <= 0) return -1;
    int cursor = 0;
    GetVoiceBufferPosition(&r->Buffers[r->RotationIndex], &cursor, nullptr);
    r->RotationIndex = (r->RotationIndex + 1) % r->BufferCount;
    VoiceBuffer *b = &r->Buffers[r->RotationIndex];
    int playing;
    if (GetVoiceBufferStatus(b, &playing) != 0) return -1;
    if (playing) {
        if (fromTop == 0) return 0;
        StopVoiceBuffer(b);
    }
    SetVoiceBufferPosition(b, fromTop == 1 ? 0 : cursor);
    PlayVoiceBuffer(b, playType == SoundPlayLoop);
    r->StartTime = SoundPlatform.Milliseconds();
    if (playType == SoundPlayWait) {
        while (SoundPlatform.PumpMessages() == 0 && IsSoundHandlePlaying(handle) == 1) SoundPlatform.Sleep(1);
    }
    return 0;
}

int StopSoundHandle(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind == SoundKindStream) return HaltStreamSound(handle);
    for (int i = 0; i < r->BufferCount; i++) {
        int playing;
        if (GetVoiceBufferStatus(&r->Buffers[i], &playing) != 0) return -1;
        if (playing) StopVoiceBuffer(&r->Buffers[i]);
    }
    return 0;
}

int IsSoundHandlePlaying(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind == SoundKindStream) return IsStreamSoundPlaying(handle);
    for (int i = 0; i < r->BufferCount; i++) {
        int playing;
        if (GetVoiceBufferStatus(&r->Buffers[i], &playing) == 0 && playing) return 1;
    }
    return 0;
}

int GetSoundHandleSampleCount(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind == SoundKindStream) return r->TotalSamples;
    return r->Format.BlockAlign ? r->PcmSize / r->Format.BlockAlign : 0;
}

int GetSoundHandleLength(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    int samples = GetSoundHandleSampleCount(handle);
    if (r->Format.SamplesPerSec == 0) return 0;
    return (int)((double)samples * 1000.0 / r->Format.SamplesPerSec);
}

int GetSoundHandlePlayTime(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind == SoundKindStream) return GetStreamSoundPlayTime(handle);
    if (r->BufferCount <= 0) return -1;
    int cursor = 0;
    GetVoiceBufferPosition(&r->Buffers[r->RotationIndex], &cursor, nullptr);
    int64_t perSecond = (int64_t)r->Format.BlockAlign * r->Format.SamplesPerSec;
    return perSecond ? (int)((int64_t)cursor * 1000 / perSecond) : 0;
}

int SetSoundStoreMode(int mode)
{
    if (mode < 0 || mode > 3) return -1;
    SoundSys.Create.StoreMode = mode;
    return 0;
}

int GetSoundStoreMode() { return SoundSys.Create.StoreMode; }
