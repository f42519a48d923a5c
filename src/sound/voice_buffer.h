// One playable buffer of a sound: a DirectSound secondary buffer, or, in the
// emulation mode, PCM in tracked memory with the playing state kept here. The
// sound handles and stream sounds touch buffers only through these operations.
#pragma once
#include "sound/sound_format.h"
#include <stdint.h>

struct IDirectSound;
struct IDirectSoundBuffer;

struct VoiceBuffer {
    int Valid;
    IDirectSoundBuffer *Buffer;   // DirectSound form
    uint8_t *Pcm;                 // emulation: the block
    int Playing;
    int Position;                 // emulation: play position in sample frames
    int Looping;
    int Pan;                      // -256 to 256
    int Volume;                   // 0 to 256, 256 = 0 dB; 255 = not scaled
    int Frequency;                // -1: the format's rate (not mixed)
    int Length;                   // in sample frames
    WaveFormat Format;
};

// What a new buffer is asked to be (the DSBUFFERDESC the device gets).
struct VoiceBufferDesc {
    uint32_t Flags;
    int Bytes;
    const WaveFormat *Format;
};

enum : uint32_t {
    VoiceFlagsNormal = 0x80E2,       // static, frequency, pan, volume, global focus
    VoiceFlagsNormalRetry = 0xC2,    // static, pan, volume
    VoiceFlagsStream = 0x180E2,      // the first set and the second play cursor
};

// The DirectSound form, one call per slot, filled by the platform side. Each
// answers 0 on success and a negative value when the device refuses.
struct VoiceBufferDevice {
    int (*Create)(IDirectSound *device, const VoiceBufferDesc *desc, IDirectSoundBuffer **out);
    int (*Duplicate)(IDirectSound *device, IDirectSoundBuffer *source, IDirectSoundBuffer **out);
    void (*Release)(IDirectSoundBuffer *buffer);
    int (*Play)(IDirectSoundBuffer *buffer, int looping);
    int (*Stop)(IDirectSoundBuffer *buffer);
    int (*GetStatus)(IDirectSoundBuffer *buffer, uint32_t *status);
    int (*Lock)(IDirectSoundBuffer *buffer, int offset, int bytes, void **part1, int *size1, void **part2,
                int *size2);
    int (*Unlock)(IDirectSoundBuffer *buffer, void *part1, int size1, void *part2, int size2);
    int (*SetFrequency)(IDirectSoundBuffer *buffer, int hz);
    int (*SetPan)(IDirectSoundBuffer *buffer, int pan);
    int (*SetVolume)(IDirectSoundBuffer *buffer, int volume);
    int (*GetVolume)(IDirectSoundBuffer *buffer, int *volume);
    int (*GetPosition)(IDirectSoundBuffer *buffer, int *play, int *write);
    int (*SetPosition)(IDirectSoundBuffer *buffer, int offset);
};
// Null until the platform side sets it; without it only the emulation works.
extern const VoiceBufferDevice *VoiceDevice;

int CreateVoiceBuffer(VoiceBuffer *buffer, const VoiceBufferDesc *desc);
int DuplicateVoiceBuffer(VoiceBuffer *buffer, VoiceBuffer *source);
int ReleaseVoiceBuffer(VoiceBuffer *buffer);
int PlayVoiceBuffer(VoiceBuffer *buffer, int looping);
int StopVoiceBuffer(VoiceBuffer *buffer);
int GetVoiceBufferStatus(VoiceBuffer *buffer, int *status);
int LockVoiceBuffer(VoiceBuffer *buffer, int offset, int bytes, void **part1, int *size1, void **part2,
                    int *size2);
int UnlockVoiceBuffer(VoiceBuffer *buffer, void *part1, int size1, void *part2, int size2);
int SetVoiceBufferFrequency(VoiceBuffer *buffer, int hz);
int SetVoiceBufferPan(VoiceBuffer *buffer, int pan);
int SetVoiceBufferVolume(VoiceBuffer *buffer, int volume);
int GetVoiceBufferVolume(VoiceBuffer *buffer, int *volume);
int GetVoiceBufferPosition(VoiceBuffer *buffer, int *play, int *write);
int SetVoiceBufferPosition(VoiceBuffer *buffer, int offset);
// Adds frameCount frames of 44100 Hz output (16-bit stereo, first sample left)
// from the buffer, emulation mode only.
int MixVoiceBuffer(VoiceBuffer *buffer, int frameCount, int16_t *output);
