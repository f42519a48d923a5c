/*
 * Adapts a SoundDecoder's DataStream to vorbisfile through four callbacks and implements the Ogg
 * Vorbis decoder kind. Opening checks the stream info and builds a PCM output format. Decoding
 * fills the decoder's block with ov_read, seeking turns output bytes into sample frames, and
 * closing clears vorbisfile's state. The state lives in the decoder's KindArea union, and its Open
 * flag records whether ov_clear is still owed.
 */
#include "sound/ogg_reader.h"
#include "sound/sound_decoder.h"
#include "sound/sound_state.h"

static OggReaderState &StateOf(SoundDecoder *d) { return d->KindArea.Ogg; }

size_t OggReadCallback(void *buffer, size_t size, size_t count, void *source)
{
    if (!source) return (size_t)-1;
    DataStream *s = (DataStream *)source;
    int got = s->Functions.Read(buffer, (unsigned)size, (unsigned)count, s->Handle);
    // A negative read result from the stream reaches vorbisfile as 0 bytes.
    return got < 0 ? 0 : (size_t)got;
}

int OggSeekCallback(void *source, ogg_int64_t offset, int origin)
{
    if (!source) return -1;
    DataStream *s = (DataStream *)source;
    // The 64-bit offset is narrowed to int for the stream's Seek.
    return s->Functions.Seek(s->Handle, (int)offset, origin);
}

// The stream belongs to the piece or the caller, who close it.
int OggCloseCallback(void *) { return 0; }

long OggTellCallback(void *source)
{
    if (!source) return -1;
    DataStream *s = (DataStream *)source;
    return s->Functions.Tell(s->Handle);
}

static const ov_callbacks Callbacks = {OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback};

int OpenOggVorbisDecoder(SoundDecoder *d)
{
    OggReaderState &o = StateOf(d);
    o.Open = 0;
    // When opening fails, Open stays 0, so closing later calls no ov_clear.
    if (ov_open_callbacks(&d->Source, &o.File, nullptr, 0, Callbacks) != 0) return -1;
    o.Open = 1;
    vorbis_info *info = ov_info(&o.File, -1);
    // Samples are 1 byte only when the create setting asks for 1; otherwise they are 2. For
    // example, stereo at 44100 Hz with 2 bytes gives block align 4 and 176400 bytes/s.
    int bytes = SoundSys.Create.OggBytesPerSample == 1 ? 1 : 2;
    WaveFormat f = {};
    f.FormatTag = WaveFormatPcm;
    f.Channels = info ? (uint16_t)info->channels : 0;
    f.SamplesPerSec = info ? (uint32_t)info->rate : 0;
    f.BitsPerSample = (uint16_t)(bytes * 8);
    f.BlockAlign = (uint16_t)(f.Channels * bytes);
    f.AvgBytesPerSec = f.BlockAlign * f.SamplesPerSec;
    // Once the open has succeeded, vorbisfile holds the stream, so a rejected format still needs
    // ov_clear before returning.
    if (!info || info->channels <= 0 || info->rate <= 0 || CheckOutputFormat(&f) != 0) {
        ov_clear(&o.File);
        o.Open = 0;
        return -1;
    }
    d->Output = f;
    o.BytesPerSample = bytes;
    d->BlockSize = 4096;
    // DataSize is the exact size; the kind's PcmSize operation reports the larger bound instead.
    d->DataSize = GetOggVorbisPcmSize(d);
    d->Kind = SoundDecoderOggVorbis;
    return 0;
}

// Frames × the output block align, kept within an int.
static int PcmBytes(SoundDecoder *d, int64_t frames)
{
    // ov_pcm_total returns a negative value on error, which counts as no frames here; anything
    // past the int range is clamped to 0x7FFFFFFF.
    if (frames < 0) frames = 0;
    int64_t bytes = frames * d->Output.BlockAlign;
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)bytes;
}

int GetOggVorbisPcmSize(SoundDecoder *d)
{
    return PcmBytes(d, (int32_t)ov_pcm_total(&StateOf(d).File, -1));
}

int GetOggVorbisPcmBound(SoundDecoder *d)
{
    int64_t total = (int32_t)ov_pcm_total(&StateOf(d).File, -1);
    // For example, 100000 frames at block align 4 give (100000 + 44100) × 4 = 576400 bytes.
    return PcmBytes(d, total < 0 ? 0 : total + 44100);
}

static int DecodeOggVorbisBlock(SoundDecoder *d)
{
    OggReaderState &o = StateOf(d);
    int bitstream = 0;
    // The output is little-endian (0) with words of BytesPerSample bytes; it is signed only for
    // 16-bit output, since 8-bit PCM is unsigned.
    long n = ov_read(&o.File, (char *)d->Block, d->BlockSize, 0, o.BytesPerSample, o.BytesPerSample == 1 ? 0 : 1,
                     &bitstream);
    if (n <= 0) return -1;  // the end, or an error taken as the end
    d->BlockValid = (int)n;
    return 0;
}

static int SeekOggVorbisDecoder(SoundDecoder *d, int64_t target)
{
    // The byte target is divided into a frame index; for example, 400000 bytes at block align 4
    // give frame 100000.
    ov_pcm_seek(&StateOf(d).File, target / d->Output.BlockAlign);  // its result is not looked at
    // Emptying the block makes the next read decode from the new position.
    d->BlockValid = d->BlockRead = 0;
    d->OutputPosition = (int)target;
    return 0;
}

static int CloseOggVorbisDecoder(SoundDecoder *d)
{
    OggReaderState &o = StateOf(d);
    if (o.Open) ov_clear(&o.File);
    o.Open = 0;
    return 0;
}

const SoundDecoderKindOps OggVorbisDecoderOps = {DecodeOggVorbisBlock, SeekOggVorbisDecoder, GetOggVorbisPcmBound,
                                                 CloseOggVorbisDecoder};
