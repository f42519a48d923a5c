/*
 * Creates a sound record's voice buffers and decides which handle may use a shared stream ring.
 * Normal sounds get one buffer of the given size plus duplicates, up to count and MaxSoundBuffers.
 * Stream sounds get one six-second ring and join the stream list. ResolveStreamBuffer hands out a
 * record's buffer and moves a ring to another handle, halting its previous user, only when forced.
 * Helpers round byte amounts down to whole blocks and split a path into directory and file name.
 */
#include "sound/sound_buffers.h"
#include "core/log.h"
#include "core/size_check.h"
#include "core/routines.h"
#include "sound/sound_state.h"
#include "sound/stream_sound.h"

int CreateSoundBuffers(const WaveFormat *format, int bytes, int kind, int count, int handle)
{
    if (!IsSoundDeviceOpen()) return -1;
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (kind == SoundKindNormal) {
        int made = 0;
        // A count of 0 or less creates nothing, yet still succeeds with BufferCount 0.
        if (count > 0) {
            VoiceBufferDesc desc = {VoiceFlagsNormal, bytes, format};
            if (CreateVoiceBuffer(&r->Buffers[0], &desc) != 0) {
                desc.Flags = VoiceFlagsNormalRetry;  // a device without frequency control or global focus
                if (CreateVoiceBuffer(&r->Buffers[0], &desc) != 0) {
                    // A format or size the device will not take: the sound fails, the program goes on.
                    WriteLogText("DirectSoundBuffer の作成に失敗しました");
                    return -1;
                }
            }
            made = 1;
            // A failed duplicate ends the loop quietly. For example, with count 4, if the third
            // duplicate fails the sound keeps 3 buffers.
            while (made < count && made < MaxSoundBuffers &&
                   DuplicateVoiceBuffer(&r->Buffers[made], &r->Buffers[0]) == 0)
                made++;
        }
        r->BufferCount = made;
    } else {
        // Six seconds of the format, by its block align and rate.
        int ring = 0;
        // For example, 44100 Hz stereo 16-bit is 176400 bytes/s, which gives a 1058400-byte ring;
        // a size check failure fails the sound.
        bool made = CheckedBlockSize(FormatBytesPerSecond(format), 6, &ring) == 0;
        VoiceBufferDesc desc = {VoiceFlagsStream, ring, format};
        if (!made || CreateVoiceBuffer(&r->Buffers[0], &desc) != 0) {
            WriteLogText("ストリーム風サウンドバッファの作成に失敗しました");
            return -1;
        }
        r->BufferCount = 1;
    }
    r->Kind = kind;
    // Only stream sounds join the list of stream records.
    if (kind == SoundKindStream) AddHandleListEntry(&SoundSys.StreamListHead, &r->ListNode, handle, r);
    return 0;
}

int ResolveStreamBuffer(int handle, SoundRecord *record, VoiceBuffer **buffer, int force)
{
    if (record->Kind == SoundKindNormal) {
        *buffer = &record->Buffers[0];
        return 0;
    }
    SoundRecord *holder = record;
    // Owner -1 means the record holds its own ring; otherwise the owner's ring is used, and a
    // missing owner fails.
    if (record->Owner != -1) {
        holder = GetSoundRecord(record->Owner);
        if (!holder) return -1;
    }
    *buffer = &holder->Buffers[0];
    // A free ring (CurrentUser -1) or one this handle already holds is taken at once.
    if (holder->CurrentUser == -1 || holder->CurrentUser == handle) {
        holder->CurrentUser = handle;
        return 0;
    }
    // Without force, a ring that another handle is using fails with -1, although *buffer has
    // already been set.
    if (!force) return -1;
    HaltStreamSound(holder->CurrentUser);
    holder->CurrentUser = handle;
    return 0;
}

int AlignToSoundBlock(int bytes, const SoundRecord *record) { return AlignToFormatBlock(bytes, &record->Format); }

int AlignToFormatBlock(int bytes, const WaveFormat *format)
{
    int align = format->BlockAlign;
    // Rounds down to whole blocks: 1001 bytes at block align 4 give 1000, and block align 0 gives
    // 0.
    return align ? bytes / align * align : 0;
}

int SplitDirectoryAndFile(const char *path, char *fileName, char *directory)
{
    int split = -1;
    for (int i = 0; path[i]; i++) {
        // Skips DBCS trail bytes so that one equal to a separator is not taken for it; a lead byte
        // at the very end stops the scan.
        if (IsCharLeadByte(path + i, 0)) {
            if (!path[i + 1]) break;
            i++;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') split = i;
    }
    // The last '\\', '/' or ':' splits the path: "C:\\a\\b.wav" gives "b.wav" and "C:\\a". With no
    // separator, split is -1, so the whole path is the file name and the directory is empty.
    if (fileName) CopyString(fileName, path + split + 1);
    if (directory) {
        CopyBytes(directory, path, split < 0 ? 0 : split);
        directory[split < 0 ? 0 : split] = 0;
    }
    return 0;
}
