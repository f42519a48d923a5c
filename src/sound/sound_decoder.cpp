// The decoder common to every kind: the openers tried in turn, the block
// buffer between the kind's decoding steps and the caller, seeking, and the
// whole-sound decode.
#include "sound/sound_decoder.h"
#include "core/memory.h"
#include "core/size_check.h"
#include <string.h>

// The formats a decoder reads: their openers, tried in this order (the stream
// set back to its start before each); the opener that takes the data sets the
// decoder's kind, and the kind picks what works on the decoder from then on.
static int (*const Openers[])(SoundDecoder *) = {
    OpenWavePcmDecoder,
    OpenWaveAcmDecoder,
    OpenOggVorbisDecoder,
    OpenMp3Decoder,
};
static const SoundDecoderKindOps *const KindOps[] = {
    &WavePcmDecoderOps,    // SoundDecoderWavePcm
    &AcmDecoderOps,        // SoundDecoderAcm: compressed WAVE and MPEG audio
    &OggVorbisDecoderOps,  // SoundDecoderOggVorbis
};

static const SoundDecoderKindOps *OpsOf(const SoundDecoder *decoder) { return KindOps[decoder->Kind]; }

// Tries the openers from first to last, then sets up the block buffer.
static int OpenWith(DataStream *stream, SoundDecoder *decoder, int (*const *first)(SoundDecoder *),
                    int (*const *last)(SoundDecoder *))
{
    memset(decoder, 0, sizeof *decoder);
    decoder->Source = *stream;
    bool opened = false;
    for (; first != last && !opened; first++) {
        stream->Functions.Seek(stream->Handle, 0, 0);
        opened = (*first)(decoder) == 0;
    }
    if (!opened) return -1;
    decoder->Open = decoder->End = 0;
    decoder->Block = (uint8_t *)MV_ALLOC(decoder->BlockSize);
    if (!decoder->Block) {
        OpsOf(decoder)->Close(decoder);
        return -1;
    }
    decoder->BlockValid = decoder->BlockRead = decoder->OutputPosition = 0;
    decoder->Open = 1;
    return 0;
}

int OpenSoundDecoder(DataStream *stream, SoundDecoder *decoder)
{
    return OpenWith(stream, decoder, Openers, Openers + sizeof Openers / sizeof *Openers);
}

int OpenSoundDecoderForPcmWave(DataStream *stream, SoundDecoder *decoder)
{
    return OpenWith(stream, decoder, Openers, Openers + 1);
}

int SeekSoundDecoder(SoundDecoder *decoder, int sample)
{
    int64_t target = (int64_t)sample * decoder->Output.BlockAlign;
    int64_t distance = target - decoder->OutputPosition;
    if (distance > -16 && distance < 16) return 0;  // close enough: nothing happens
    if (target < 0) target = 0;
    if (target > 0x7FFFFFFF) target = 0x7FFFFFFF;
    decoder->End = 0;
    OpsOf(decoder)->Seek(decoder, target);  // a seek past the end of compressed data sets it again
    return 0;
}

int ReadSoundDecoder(SoundDecoder *decoder, void *buffer, int bytes)
{
    if (!decoder->Open) return -1;
    if (decoder->End) return 0;
    uint8_t *out = (uint8_t *)buffer;
    int done = 0;
    while (done < bytes) {
        if (decoder->BlockRead >= decoder->BlockValid && decoder->Kind == SoundDecoderWavePcm) {
            // PCM needs no decoding: straight from the source, one copy fewer.
            int n = ReadWavePcmDirect(decoder, out + done, bytes - done);
            if (n <= 0) break;
            decoder->OutputPosition += n;
            done += n;
            continue;
        }
        if (decoder->BlockRead >= decoder->BlockValid) {
            decoder->BlockValid = decoder->BlockRead = 0;
            if (OpsOf(decoder)->DecodeBlock(decoder) != 0 || decoder->BlockValid <= 0) break;
        }
        int n = decoder->BlockValid - decoder->BlockRead;
        if (n > bytes - done) n = bytes - done;
        memcpy(out + done, decoder->Block + decoder->BlockRead, n);
        decoder->BlockRead += n;
        decoder->OutputPosition += n;
        done += n;
    }
    if (done < bytes) decoder->End = 1;
    return done;
}

int CloseSoundDecoder(SoundDecoder *decoder)
{
    if (!decoder->Open) return -1;
    MV_FREE(decoder->Block);
    decoder->Block = nullptr;
    OpsOf(decoder)->Close(decoder);
    decoder->Open = 0;
    return 0;
}

int GetSoundDecoderFormat(SoundDecoder *decoder, WaveFormat *format)
{
    *format = decoder->Output;
    return 0;
}

int GetSoundDecoderPcmSize(SoundDecoder *decoder) { return OpsOf(decoder)->PcmSize(decoder); }

int DecodeWholeSound(SoundDecoder *decoder, WaveFormat *format, uint8_t **pcm, int *size)
{
    int want = GetSoundDecoderPcmSize(decoder);
    int checked;
    if (want < 0 || CheckedBlockSize(want, 1, &checked) != 0) return -1;
    uint8_t *block = (uint8_t *)MV_ALLOC(want);
    if (!block) return -1;
    SeekSoundDecoder(decoder, 0);
    int got;
    if (decoder->Kind == SoundDecoderWavePcm) {
        // Straight from the source: the data size was cut to the bytes present.
        DataStream *s = &decoder->Source;
        s->Functions.Seek(s->Handle, decoder->DataStart, 0);
        got = want ? s->Functions.Read(block, 1, (unsigned)want, s->Handle) : 0;
        if (got < 0) got = 0;
    } else {
        got = ReadSoundDecoder(decoder, block, want);
        if (got < 0) got = 0;
    }
    *format = decoder->Output;
    *pcm = block;
    *size = got;
    return 0;
}
