/*
 * Holds the one sound state block, sets up its handle tables and stream list, and builds PCM wave
 * formats from rate, channels and bits.
 */
#include "sound/sound_state.h"
#include "sound/sound_format.h"

SoundSystemState SoundSys;

void PrepareSoundTables()
{
    // Records is null only before the first call, so later calls keep the tables and their check
    // counters.
    if (!SoundSys.Sounds.Records) {
        InitHandleTable(&SoundSys.Sounds, HandleKindSound, HandleSlotHighWaterMark, SoundSys.SoundSlots,
                        MaxSoundHandles, MaxSoundHandles);
        InitHandleTable(&SoundSys.Musics, HandleKindMusic, HandleSlotHighWaterMark, SoundSys.MusicSlots,
                        MaxMusicHandles, MaxMusicHandles);
    }
    InitHandleList(&SoundSys.StreamListHead, &SoundSys.StreamListTail);
}

WaveFormat MakePcmWaveFormat(int rate, int channels, int bits)
{
    WaveFormat f = {};
    f.FormatTag = WaveFormatPcm;
    f.Channels = (uint16_t)channels;
    f.SamplesPerSec = (uint32_t)rate;
    f.BitsPerSample = (uint16_t)bits;
    // For example, 16 bits in two channels at 44100 Hz give a block align of 4 and 176400 bytes a
    // second.
    f.BlockAlign = (uint16_t)(bits / 8 * channels);
    f.AvgBytesPerSec = (uint32_t)(f.BlockAlign * rate);
    return f;
}
