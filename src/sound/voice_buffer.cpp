/*
 * Carries out each buffer operation in two ways: through the platform's VoiceDevice call table on
 * a DirectSound buffer, or, when SoundSys.EmulationMode is set, on a tracked memory block whose
 * play state, position, pan and volume live in the VoiceBuffer itself. Every operation first
 * checks Valid, which creation and duplication set only on success and release clears. The
 * emulation counts in sample frames and turns byte offsets into frames through BlockAlign. Pan and
 * volume are given in hundredths of a decibel and mapped onto a 0 to 256 scale for the emulation.
 */
#include "sound/voice_buffer.h"
#include "core/memory.h"
#include "sound/sound_state.h"
#include <math.h>
#include <string.h>

const VoiceBufferDevice *VoiceDevice;

// The mode is read on every call, so each operation follows the current setting.
static bool Emulated() { return SoundSys.EmulationMode != 0; }

// The DirectSound form needs the platform's calls; without them it refuses.
static bool DeviceReady(const VoiceBuffer *buffer) { return VoiceDevice && buffer->Buffer; }

static void ResetEmulatedState(VoiceBuffer *buffer)
{
    buffer->Playing = 0;
    buffer->Position = 0;
    buffer->Looping = 0;
    buffer->Pan = 0;
    buffer->Volume = 255;
    buffer->Frequency = -1;
}

int CreateVoiceBuffer(VoiceBuffer *buffer, const VoiceBufferDesc *desc)
{
    // A live buffer is not created over; it has to be released first.
    if (buffer->Valid) return -1;
    if (Emulated()) {
        int align = desc->Format->BlockAlign;
        if (align <= 0 || desc->Bytes < 0) return -1;
        buffer->Pcm = (uint8_t *)MV_ALLOC(desc->Bytes);
        if (!buffer->Pcm) return -1;
        ResetEmulatedState(buffer);
        // Length is in whole frames: 10 bytes with BlockAlign 4 gives 2 frames.
        buffer->Length = desc->Bytes / align;
        buffer->Format = *desc->Format;
    } else {
        if (!VoiceDevice) return -1;
        IDirectSoundBuffer *made = nullptr;
        if (VoiceDevice->Create(SoundSys.DirectSound, desc, &made) < 0) return -1;
        buffer->Buffer = made;
    }
    buffer->Valid = 1;
    return 0;
}

int DuplicateVoiceBuffer(VoiceBuffer *buffer, VoiceBuffer *source)
{
    if (buffer->Valid || !source->Valid) return -1;
    if (Emulated()) {
        int64_t bytes = (int64_t)source->Format.BlockAlign * source->Length;
        buffer->Pcm = (uint8_t *)MV_ALLOC((int)bytes);  // its own block, not a copy
        if (!buffer->Pcm) return -1;
        ResetEmulatedState(buffer);
        buffer->Length = source->Length;
        buffer->Format = source->Format;
    } else {
        if (!DeviceReady(source)) return -1;
        IDirectSoundBuffer *made = nullptr;
        if (VoiceDevice->Duplicate(SoundSys.DirectSound, source->Buffer, &made) < 0) return -1;
        buffer->Buffer = made;
    }
    buffer->Valid = 1;
    return 0;
}

int ReleaseVoiceBuffer(VoiceBuffer *buffer)
{
    if (!buffer->Valid) return -1;
    if (buffer->Pcm) {
        MV_FREE(buffer->Pcm);
        buffer->Pcm = nullptr;
    }
    // The DirectSound buffer is only released when the call table is set.
    if (buffer->Buffer && VoiceDevice) VoiceDevice->Release(buffer->Buffer);
    buffer->Buffer = nullptr;
    buffer->Valid = 0;
    return 0;
}

int PlayVoiceBuffer(VoiceBuffer *buffer, int looping)
{
    if (!buffer->Valid) return -1;
    if (Emulated()) {
        buffer->Playing = 1;
        buffer->Looping = looping;
    } else if (DeviceReady(buffer)) {
        VoiceDevice->Play(buffer->Buffer, looping);  // its result is not looked at
    }
    return 0;
}

int StopVoiceBuffer(VoiceBuffer *buffer)
{
    if (!buffer->Valid) return -1;
    if (Emulated()) {
        buffer->Playing = 0;
        return 0;
    }
    if (!DeviceReady(buffer)) return -1;
    return VoiceDevice->Stop(buffer->Buffer) < 0 ? -1 : 0;
}

int GetVoiceBufferStatus(VoiceBuffer *buffer, int *status)
{
    if (!buffer->Valid) return -1;
    int playing;
    if (Emulated()) {
        playing = buffer->Playing ? 1 : 0;
    } else {
        uint32_t s = 0;
        if (!DeviceReady(buffer) || VoiceDevice->GetStatus(buffer->Buffer, &s) < 0) return -1;
        // Bit 0 of the device status is the playing flag.
        playing = s & 1;
    }
    if (status) *status = playing;
    return 0;
}

int LockVoiceBuffer(VoiceBuffer *buffer, int offset, int bytes, void **part1, int *size1, void **part2,
                    int *size2)
{
    if (!buffer->Valid) return -1;
    if (!Emulated()) {
        if (!DeviceReady(buffer)) return -1;
        return VoiceDevice->Lock(buffer->Buffer, offset, bytes, part1, size1, part2, size2) < 0 ? -1 : 0;
    }
    int align = buffer->Format.BlockAlign;
    // Offset and size are truncated to whole frames.
    int first = offset / align, frames = bytes / align;
    if (first < 0 || frames < 0 || first > buffer->Length) return -1;
    *part1 = buffer->Pcm + (int64_t)first * align;
    // A range past the end wraps: part 1 runs to the end, part 2 from the start. Example: Length
    // 100, BlockAlign 4, offset 360 (frame 90), 80 bytes (20 frames) gives 40 bytes in each part.
    if ((int64_t)first + frames > buffer->Length) {
        int tail = buffer->Length - first;
        *size1 = align * tail;
        *part2 = buffer->Pcm;
        *size2 = (frames - tail) * align;
        // Part 2 is capped at the whole buffer.
        if (frames - tail > buffer->Length) *size2 = buffer->Length * align;
    } else {
        *size1 = frames * align;
        *part2 = nullptr;
        *size2 = 0;
    }
    return 0;
}

int UnlockVoiceBuffer(VoiceBuffer *buffer, void *part1, int size1, void *part2, int size2)
{
    if (!buffer->Valid) return -1;
    // The emulation writes straight into Pcm, so unlocking has nothing to do.
    if (Emulated()) return 0;
    if (!DeviceReady(buffer)) return -1;
    return VoiceDevice->Unlock(buffer->Buffer, part1, size1, part2, size2) < 0 ? -1 : 0;
}

int SetVoiceBufferFrequency(VoiceBuffer *buffer, int hz)
{
    if (!buffer->Valid) return -1;
    if (Emulated())
        buffer->Frequency = hz == 0 ? -1 : hz;
    else if (DeviceReady(buffer))
        VoiceDevice->SetFrequency(buffer->Buffer, hz);
    return 0;
}

// 10^(-|v| / 1000) scaled to 256, the emulation's level for v hundredths of a decibel.
static int LevelOf(int v)
{
    // Example: v = -600 gives 256 × 10^-0.6 ≈ 64.3, which becomes 64; the divisor scales the
    // result by a factor just above 1 before truncation.
    return (int)(256.0 * pow(10.0, v / 1000.0) / (1.0 - 1e-10));
}

int SetVoiceBufferPan(VoiceBuffer *buffer, int pan)
{
    if (!buffer->Valid) return -1;
    if (!Emulated()) {
        if (DeviceReady(buffer)) VoiceDevice->SetPan(buffer->Buffer, pan);
        return 0;
    }
    if (pan == -10000)
        buffer->Pan = -256;
    else if (pan == 10000)
        buffer->Pan = 256;
    else if (pan == 0)
        buffer->Pan = 0;
    else {
        // Only the far side's level goes into Pan: pan 600 gives g = 64 and Pan = 192, and pan
        // -600 gives -192.
        int g = LevelOf(-(pan < 0 ? -pan : pan));
        buffer->Pan = pan < 0 ? -(256 - g) : 256 - g;
    }
    return 0;
}

int SetVoiceBufferVolume(VoiceBuffer *buffer, int volume)
{
    if (!buffer->Valid) return -1;
    if (!Emulated()) {
        if (DeviceReady(buffer)) VoiceDevice->SetVolume(buffer->Buffer, volume);
        return 0;
    }
    // -10000 is silence and 0 is full level; any other value goes through LevelOf, so -600 gives
    // 64.
    if (volume == -10000)
        buffer->Volume = 0;
    else if (volume == 0)
        buffer->Volume = 256;
    else
        buffer->Volume = LevelOf(volume);
    return 0;
}

int GetVoiceBufferVolume(VoiceBuffer *buffer, int *volume)
{
    if (!buffer->Valid) return -1;
    if (!Emulated()) {
        if (DeviceReady(buffer)) VoiceDevice->GetVolume(buffer->Buffer, volume);
        return 0;
    }
    int s = buffer->Volume;
    // The inverse of the setter: 64 gives 1000 × log10(0.25) ≈ -602.
    if (s == 0)
        *volume = -10000;
    else if (s == 256)
        *volume = 0;
    else
        *volume = (int)(1000.0 * log10(s / 256.0));
    return 0;
}

int GetVoiceBufferPosition(VoiceBuffer *buffer, int *play, int *write)
{
    if (!buffer->Valid) return -1;
    if (!Emulated()) {
        if (DeviceReady(buffer)) VoiceDevice->GetPosition(buffer->Buffer, play, write);
        return 0;
    }
    // Play and write positions are the same frame position, given in bytes.
    int bytes = buffer->Position * buffer->Format.BlockAlign;
    if (play) *play = bytes;
    if (write) *write = bytes;
    return 0;
}

int SetVoiceBufferPosition(VoiceBuffer *buffer, int offset)
{
    if (!buffer->Valid) return -1;
    // The byte offset is truncated to a whole frame.
    if (Emulated())
        buffer->Position = offset / buffer->Format.BlockAlign;
    else if (DeviceReady(buffer))
        VoiceDevice->SetPosition(buffer->Buffer, offset);
    return 0;
}
