// Sound decoders: a RIFF WAVE, compressed WAVE, Ogg Vorbis or MPEG audio file,
// read through a DataStream, delivered as PCM in the decoder's output format,
// block by block, with seeking to a sample frame and whole-sound decoding.
#pragma once
#include "file/stream.h"
#include "sound/acm_decoder.h"
#include "sound/ogg_reader.h"
#include "sound/sound_format.h"

enum SoundDecoderKind {
    SoundDecoderWavePcm = 0,
    SoundDecoderAcm = 1,
    SoundDecoderOggVorbis = 2,
};

struct SoundDecoder {
    int Open;
    int End;                  // a read delivered fewer bytes than asked
    int Kind;
    DataStream Source;        // a copy of the caller's stream
    int FmtPosition, FmtSize; // the fmt chunk's contents (WAVE kinds)
    int DataStart, DataSize;  // the data in the stream
    WaveFormat Output;        // always PCM
    union {
        AcmDecoderState Acm;
        OggReaderState Ogg;
        unsigned char Room[1026];
    } KindArea;
    uint8_t *Block;
    int BlockSize;            // how much one decoding step may deliver
    int BlockValid;
    int BlockRead;
    int OutputPosition;       // PCM bytes delivered or skipped since the start
};

// What works on a decoder of one kind, once an opener has set it up.
struct SoundDecoderKindOps {
    int (*DecodeBlock)(SoundDecoder *decoder);   // 0, or -1 at the end of the data
    int (*Seek)(SoundDecoder *decoder, int64_t target);  // target in output bytes
    int (*PcmSize)(SoundDecoder *decoder);
    int (*Close)(SoundDecoder *decoder);
};

int OpenSoundDecoder(DataStream *stream, SoundDecoder *decoder);
// The same for RIFF WAVE with PCM data only (the first kind tried), so that a
// reader can take such data straight from its file and leave every other kind,
// whose openers may read far into the stream, to a whole image in memory.
int OpenSoundDecoderForPcmWave(DataStream *stream, SoundDecoder *decoder);
int SeekSoundDecoder(SoundDecoder *decoder, int sample);
int ReadSoundDecoder(SoundDecoder *decoder, void *buffer, int bytes);
int CloseSoundDecoder(SoundDecoder *decoder);
int GetSoundDecoderFormat(SoundDecoder *decoder, WaveFormat *format);
int GetSoundDecoderPcmSize(SoundDecoder *decoder);
// The caller owns the block handed out.
int DecodeWholeSound(SoundDecoder *decoder, WaveFormat *format, uint8_t **pcm, int *size);

// The RIFF WAVE layout both WAVE openers read: the fmt chunk first, then the
// chunks up to "data". On success the fmt contents are in *fmt (tracked memory,
// the caller's) and the decoder's chunk fields are set.
int ReadWaveChunks(SoundDecoder *decoder, uint8_t **fmt);
// The fields of a fmt chunk that every kind needs: at least 16 bytes, with no
// zero channel count, rate, block align or byte rate. A 16-byte PCM chunk gets
// its bits per sample from the block align. Returns 0 or -1.
int CheckWaveFmtChunk(const uint8_t *fmt, int size, WaveFormat *format);
// An output format a DirectSound buffer takes (PCM, a rate in its range, the
// block align of the channels and bits) whose 6-second ring the sizes allow.
int CheckOutputFormat(const WaveFormat *format);

// Reads PCM WAVE data straight into the caller's buffer: the bytes read, at
// most what is left of the data.
int ReadWavePcmDirect(SoundDecoder *decoder, uint8_t *to, int bytes);

// The openers, each 0 or -1 with nothing left allocated on failure.
int OpenWavePcmDecoder(SoundDecoder *decoder);

extern const SoundDecoderKindOps WavePcmDecoderOps;
extern const SoundDecoderKindOps AcmDecoderOps;
extern const SoundDecoderKindOps OggVorbisDecoderOps;
