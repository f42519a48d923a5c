// RIFF WAVE with PCM data, and the chunk walk that both WAVE openers share.
#include "core/memory.h"
#include "core/size_check.h"
#include "sound/sound_decoder.h"
#include <string.h>

static uint32_t Le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The stream's size, with the position put back to where it was.
static int64_t StreamSize(DataStream *s)
{
    int here = s->Functions.Tell(s->Handle);
    if (s->Functions.Seek(s->Handle, 0, 2) != 0) return -1;
    int size = s->Functions.Tell(s->Handle);
    s->Functions.Seek(s->Handle, here, 0);
    return size;
}

int ReadWaveChunks(SoundDecoder *decoder, uint8_t **fmt)
{
    DataStream *s = &decoder->Source;
    int64_t size = StreamSize(s);
    if (size < 0) return -1;
    uint8_t h[8];
    if (ReadExact(s, h, 8) != 0 || memcmp(h, "RIFF", 4) != 0) return -1;
    if (ReadExact(s, h, 4) != 0 || memcmp(h, "WAVE", 4) != 0) return -1;
    if (ReadExact(s, h, 8) != 0 || memcmp(h, "fmt ", 4) != 0) return -1;  // fmt must come first
    int64_t position = s->Functions.Tell(s->Handle);
    uint32_t fmtSize = Le32(h + 4);
    if (fmtSize < 16 || fmtSize > size - position) return -1;
    uint8_t *copy = (uint8_t *)MV_ALLOC((int)fmtSize);
    if (!copy) return -1;
    if (ReadExact(s, copy, fmtSize) != 0) {
        MV_FREE(copy);
        return -1;
    }
    decoder->FmtPosition = (int)position;
    decoder->FmtSize = (int)fmtSize;
    position += fmtSize;

    // Sizes are unsigned and must fit the bytes left: a skip past the end, or
    // any short read, means there is no data chunk.
    for (;;) {
        if (ReadExact(s, h, 8) != 0) break;
        position += 8;
        uint32_t chunk = Le32(h + 4);
        if (memcmp(h, "data", 4) == 0) {
            decoder->DataStart = (int)position;
            int64_t present = size - position;
            decoder->DataSize = (int)(chunk < present ? chunk : present);
            *fmt = copy;
            return 0;
        }
        int64_t skip = (int64_t)chunk + (chunk & 1);
        if (skip > size - position) break;
        position += skip;
        if (s->Functions.Seek(s->Handle, (int)position, 0) != 0) break;
    }
    MV_FREE(copy);
    return -1;
}

int CheckWaveFmtChunk(const uint8_t *fmt, int size, WaveFormat *format)
{
    if (size < 16) return -1;
    *format = {};
    memcpy(format, fmt, size < 18 ? size : 18);
    if (size == 16) format->ExtraSize = 0;
    if (format->Channels == 0 || format->SamplesPerSec == 0 || format->BlockAlign == 0 ||
        format->AvgBytesPerSec == 0)
        return -1;
    if (size == 16 && format->FormatTag == WaveFormatPcm)
        format->BitsPerSample = (uint16_t)(format->BlockAlign / format->Channels * 8);
    return 0;
}

int CheckOutputFormat(const WaveFormat *format)
{
    // What a DirectSound buffer takes: a rate in its range and whole frames of
    // the channels and bits (each sample in whole bytes, as RIFF lays PCM out).
    const WaveFormat &f = *format;
    if (f.FormatTag != WaveFormatPcm || f.Channels == 0 || f.BitsPerSample == 0) return -1;
    if (f.SamplesPerSec < SoundRateMin || f.SamplesPerSec > SoundRateMax) return -1;
    if (!HasWholeFrames(&f)) return -1;
    int bytes;
    return CheckedBlockSize(FormatBytesPerSecond(format), 6, &bytes);
}

int OpenWavePcmDecoder(SoundDecoder *decoder)
{
    uint8_t *fmt;
    if (ReadWaveChunks(decoder, &fmt) != 0) return -1;
    WaveFormat format;
    int ok = CheckWaveFmtChunk(fmt, decoder->FmtSize, &format) == 0 && format.FormatTag == WaveFormatPcm &&
             CheckOutputFormat(&format) == 0;
    MV_FREE(fmt);
    if (!ok) return -1;
    format.AvgBytesPerSec = (uint32_t)FormatBytesPerSecond(&format);
    decoder->Output = format;
    // One second a step, but never more than the data: whole frames, at least one.
    int64_t block = format.AvgBytesPerSec;
    int64_t data = ((int64_t)decoder->DataSize + format.BlockAlign - 1) / format.BlockAlign * format.BlockAlign;
    if (block > data) block = data > 0 ? data : format.BlockAlign;
    decoder->BlockSize = (int)block;
    decoder->Kind = SoundDecoderWavePcm;
    return 0;
}

int ReadWavePcmDirect(SoundDecoder *decoder, uint8_t *to, int bytes)
{
    DataStream *s = &decoder->Source;
    int64_t unread = (int64_t)decoder->DataSize - (s->Functions.Tell(s->Handle) - decoder->DataStart);
    if (unread <= 0) return 0;
    int want = unread < bytes ? (int)unread : bytes;
    int got = s->Functions.Read(to, 1, (unsigned)want, s->Handle);
    return got < 0 ? 0 : got;
}

static int DecodeWavePcmBlock(SoundDecoder *decoder)
{
    int got = ReadWavePcmDirect(decoder, decoder->Block, decoder->BlockSize);
    if (got <= 0) return -1;
    decoder->BlockValid = got;
    return 0;
}

static int SeekWavePcmDecoder(SoundDecoder *decoder, int64_t target)
{
    if (target > decoder->DataSize) target = decoder->DataSize;
    decoder->Source.Functions.Seek(decoder->Source.Handle, decoder->DataStart + (int)target, 0);
    decoder->BlockValid = decoder->BlockRead = 0;
    decoder->OutputPosition = (int)target;
    return 0;
}

static int GetWavePcmSize(SoundDecoder *decoder) { return decoder->DataSize; }
static int CloseWavePcmDecoder(SoundDecoder *) { return 0; }

const SoundDecoderKindOps WavePcmDecoderOps = {DecodeWavePcmBlock, SeekWavePcmDecoder,
                                               GetWavePcmSize, CloseWavePcmDecoder};
