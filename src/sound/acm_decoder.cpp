#include "sound/acm_decoder.h"
#include "core/memory.h"
#include "sound/acm_calls.h"
#include "sound/mpeg_audio.h"
#include "sound/sound_decoder.h"
#include <string.h>

namespace {

const int MaxConvertBytes = 2048;  // source bytes per conversion
const int Mp3FormatSize = 30;      // MPEGLAYER3WAVEFORMAT

AcmDecoderState &StateOf(SoundDecoder *d) { return d->KindArea.Acm; }

void PutLe(uint8_t *p, uint32_t v, int n)
{
    for (int i = 0; i < n; i++) p[i] = (uint8_t)(v >> (8 * i));
}

void ReleaseAcm(AcmDecoderState &a)
{
    if (a.MainStream) Acm->CloseStream(a.MainStream);
    if (a.SpareStream) Acm->CloseStream(a.SpareStream);
    MV_FREE(a.SourceFormat);
    MV_FREE(a.SourceData);
    MV_FREE(a.SpareOutput);
    a = AcmDecoderState{};
}

// The steps both openers share once the source format and the data span are
// known: the suggested PCM, the data in memory, the two streams, the spare block.
int OpenAcmStreams(SoundDecoder *d, bool mpeg)
{
    AcmDecoderState &a = StateOf(d);
    WaveFormat out = {};
    out.FormatTag = WaveFormatPcm;
    if (Acm->SuggestPcm(a.SourceFormat, &out) != 0 || CheckOutputFormat(&out) != 0) return -1;
    DataStream *s = &d->Source;
    a.SourceSize = d->DataSize;
    a.SourceData = (uint8_t *)MV_ALLOC(a.SourceSize);
    if (!a.SourceData) return -1;
    s->Functions.Seek(s->Handle, d->DataStart, 0);
    if (ReadExact(s, a.SourceData, (unsigned)a.SourceSize) != 0) return -1;
    s->Functions.Seek(s->Handle, d->DataStart, 0);
    a.MainReadOffset = 0;
    if (Acm->OpenStream(&a.MainStream, a.SourceFormat, &out) != 0) {
        a.MainStream = nullptr;
        return -1;
    }
    if (Acm->OpenStream(&a.SpareStream, a.SourceFormat, &out) != 0) {
        a.SpareStream = nullptr;
        return -1;
    }
    out.AvgBytesPerSec = (uint32_t)FormatBytesPerSecond(&out);
    d->Output = out;
    d->BlockSize = mpeg ? (int)(out.AvgBytesPerSec * 4u / 3u) : (int)out.AvgBytesPerSec;
    a.SpareOutput = (uint8_t *)MV_ALLOC(d->BlockSize);
    if (!a.SpareOutput) return -1;
    d->Kind = SoundDecoderAcm;
    return 0;
}

uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

// The ADPCM codecs divide by the samples per block and read the block by the
// format's word: a block must hold its header and the samples it claims, and
// MS ADPCM must carry its coefficient table. Each answers true when the codec
// may see the format (the extra bytes are known to be present).
bool MsAdpcmUsable(const WaveFormat &f, const uint8_t *format)
{
    if (f.ExtraSize < 4 || f.BitsPerSample != 4 || f.Channels > 2) return false;
    int samples = Le16(format + 18), coefficients = Le16(format + 20);
    if (coefficients < 7 || 4 + 4 * coefficients > f.ExtraSize) return false;
    int header = 7 * f.Channels;
    return f.BlockAlign > header && samples >= 2 && samples <= (f.BlockAlign - header) * 2 / f.Channels + 2;
}

bool ImaAdpcmUsable(const WaveFormat &f, const uint8_t *format)
{
    if (f.ExtraSize < 2 || f.BitsPerSample != 4 || f.Channels > 2) return false;
    int samples = Le16(format + 18), header = 4 * f.Channels;
    return f.BlockAlign > header && samples >= 1 && samples <= (f.BlockAlign - header) * 2 / f.Channels + 1;
}

// PCM the PCM opener refused may still convert, but only in whole frames.
bool PcmUsable(const WaveFormat &f, const uint8_t *)
{
    return HasWholeFrames(&f);
}

const struct {
    uint16_t Tag;
    bool (*Usable)(const WaveFormat &f, const uint8_t *format);
} CodecChecks[] = {
    {WaveFormatPcm, PcmUsable},
    {0x0002, MsAdpcmUsable},
    {0x0011, ImaAdpcmUsable},
};

// Whether a compressed source format may go to the ACM at all: a rate a
// buffer could play, and the fields its codec divides by.
bool SourceFormatUsable(const uint8_t *format)
{
    WaveFormat f;
    memcpy(&f, format, sizeof f);
    if (f.SamplesPerSec < SoundRateMin || f.SamplesPerSec > SoundRateMax) return false;
    for (const auto &check : CodecChecks)
        if (check.Tag == f.FormatTag) return check.Usable(f, format);
    return true;
}

int Fail(SoundDecoder *d)
{
    ReleaseAcm(StateOf(d));
    return -1;
}

}  // namespace

int OpenWaveAcmDecoder(SoundDecoder *d)
{
    if (!Acm) return -1;
    AcmDecoderState &a = StateOf(d);
    a = AcmDecoderState{};
    uint8_t *fmt;
    if (ReadWaveChunks(d, &fmt) != 0) return -1;
    WaveFormat f;
    int size = d->FmtSize;
    if (CheckWaveFmtChunk(fmt, size, &f) != 0) {
        MV_FREE(fmt);
        return -1;
    }
    // The source format as the ACM reads it: at least the 18 bytes of the
    // record, and never more extra bytes than the chunk holds.
    a.SourceFormat = (uint8_t *)MV_ALLOC_ZEROED(size < 18 ? 18 : size);
    if (!a.SourceFormat) {
        MV_FREE(fmt);
        return -1;
    }
    memcpy(a.SourceFormat, fmt, size);
    MV_FREE(fmt);
    if (size == 16 && f.FormatTag == WaveFormatPcm) PutLe(a.SourceFormat + 14, f.BitsPerSample, 2);
    int extra = a.SourceFormat[16] | a.SourceFormat[17] << 8;
    if (extra > size - 18) PutLe(a.SourceFormat + 16, size > 18 ? size - 18 : 0, 2);
    a.TotalSamples = -1;
    if (!SourceFormatUsable(a.SourceFormat)) return Fail(d);
    return OpenAcmStreams(d, false) == 0 ? 0 : Fail(d);
}

int OpenMp3Decoder(SoundDecoder *d)
{
    if (!Acm) return -1;
    AcmDecoderState &a = StateOf(d);
    a = AcmDecoderState{};
    DataStream *s = &d->Source;
    s->Functions.Seek(s->Handle, 0, 2);
    int64_t size = s->Functions.Tell(s->Handle);
    s->Functions.Seek(s->Handle, 0, 0);
    if (size <= 0) return -1;

    int64_t tagEnd = 0, trailer = 0;
    uint8_t id3[10];
    if (ReadExact(s, id3, 10) == 0 && memcmp(id3, "ID3", 3) == 0) {
        tagEnd = ((int64_t)id3[6] << 21) + ((int64_t)id3[7] << 14) + ((int64_t)id3[8] << 7) + id3[9] + 10;
        if (id3[3] == 4 && (id3[5] & 0x10)) tagEnd += 10;  // a v2.4 footer
    }
    uint8_t tag[3];
    if (size > 128 && s->Functions.Seek(s->Handle, (int)(size - 128), 0) == 0 && ReadExact(s, tag, 3) == 0 &&
        memcmp(tag, "TAG", 3) == 0)
        trailer = 128;
    if (tagEnd >= size) return -1;

    // The frames: each header must parse; the data runs from the first frame to
    // the end of the last one (at most the stream less its trailer).
    s->Functions.Seek(s->Handle, (int)tagEnd, 0);
    int64_t position = tagEnd, first = -1, dataEnd = -1, samples = 0;
    uint8_t firstHeader[4] = {};
    int previous = -1;
    for (;;) {
        uint8_t b;
        if (ReadExact(s, &b, 1) != 0) break;
        position++;
        if (!(previous == 0xFF && (b & 0xF0) == 0xF0)) {
            previous = b;
            continue;
        }
        uint8_t h[4] = {0xFF, b, 0, 0};
        if (ReadExact(s, h + 2, 2) != 0) break;
        MpegAudioHeader m;
        if (ParseMpegAudioHeader(h, &m) != 0) return -1;
        int64_t start = position - 2;
        if (first < 0) {
            first = start;
            memcpy(firstHeader, h, 4);
        }
        samples += m.SamplesPerFrame;
        int64_t end = start + m.FrameSize;
        if (end >= size - trailer) {
            dataEnd = size - trailer;
            break;
        }
        dataEnd = end;
        position = end;
        previous = -1;
        if (s->Functions.Seek(s->Handle, (int)end, 0) != 0) break;
    }
    if (first < 0 || dataEnd <= first || samples > 0x7FFFFFFF) return -1;

    MpegAudioHeader m;
    ParseMpegAudioHeader(firstHeader, &m);
    int formatSize = Acm->MaxFormatSize();
    if (formatSize <= 0) formatSize = 32;
    if (formatSize < Mp3FormatSize) formatSize = Mp3FormatSize;
    a.SourceFormat = (uint8_t *)MV_ALLOC_ZEROED(formatSize);
    if (!a.SourceFormat) return -1;
    uint8_t *f = a.SourceFormat;
    PutLe(f, 0x55, 2);                            // MPEG layer 3
    PutLe(f + 2, m.Channels, 2);
    PutLe(f + 4, (uint32_t)m.SampleRate, 4);
    PutLe(f + 8, (uint32_t)m.Bitrate * 1000 / 8, 4);
    PutLe(f + 12, 1, 2);                          // block align
    PutLe(f + 14, 0, 2);                          // bits per sample
    PutLe(f + 16, 12, 2);                         // extra size
    PutLe(f + 18, 1, 2);                          // MPEGLAYER3_ID_MPEG
    PutLe(f + 20, m.Padding, 4);
    PutLe(f + 24, (uint32_t)m.FrameSize, 2);
    PutLe(f + 26, 1, 2);                          // frames per block
    PutLe(f + 28, 700, 2);                        // codec delay
    d->DataStart = (int)first;
    d->DataSize = (int)(dataEnd - first);
    a.TotalSamples = (int)samples;
    return OpenAcmStreams(d, true) == 0 ? 0 : Fail(d);
}

static int DecodeAcmBlock(SoundDecoder *d)
{
    AcmDecoderState &a = StateOf(d);
    if (a.MainReadOffset >= a.SourceSize) return -1;
    int take = a.SourceSize - a.MainReadOffset;
    if (take > MaxConvertBytes) take = MaxConvertBytes;
    int used = 0, made = 0;
    if (!a.MainStream || Acm->Convert(a.MainStream, a.SourceData + a.MainReadOffset, take, d->Block, d->BlockSize, &used, &made) != 0)
        return -1;
    if (made <= 0) {
        a.MainReadOffset = a.SourceSize;  // a block that converts to nothing ends the data
        return -1;
    }
    a.MainReadOffset += used;
    d->BlockValid = made;
    return 0;
}

static int SeekAcmDecoder(SoundDecoder *d, int64_t target)
{
    AcmDecoderState &a = StateOf(d);
    int64_t blockStart = (int64_t)d->OutputPosition - d->BlockRead;
    if (target < blockStart) {
        // Backward: the spare stream, which has converted nothing, takes over.
        WaveFormat out = d->Output;
        void *fresh = a.SpareStream;
        if (!fresh && Acm->OpenStream(&fresh, a.SourceFormat, &out) != 0) fresh = nullptr;
        if (a.MainStream) Acm->CloseStream(a.MainStream);
        a.MainStream = fresh;
        a.SpareStream = nullptr;
        if (Acm->OpenStream(&a.SpareStream, a.SourceFormat, &out) != 0) a.SpareStream = nullptr;
        a.MainReadOffset = 0;
        d->BlockValid = d->BlockRead = 0;
        blockStart = 0;
    }
    while (target >= blockStart + d->BlockValid) {
        blockStart += d->BlockValid;
        d->BlockValid = d->BlockRead = 0;
        if (DecodeAcmBlock(d) != 0) {
            d->End = 1;
            d->OutputPosition = (int)blockStart;
            return 0;
        }
    }
    d->BlockRead = (int)(target - blockStart);
    d->OutputPosition = (int)target;
    return 0;
}

static int GetAcmPcmSize(SoundDecoder *d)
{
    AcmDecoderState &a = StateOf(d);
    if (a.TotalSamples >= 0) {
        int64_t bytes = (int64_t)a.TotalSamples * d->Output.BlockAlign;
        return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)bytes;
    }
    int pcm = 0;
    if (Acm->PcmSizeOf(a.MainStream, a.SourceSize, &pcm) != 0) return 0;
    return pcm;
}

static int CloseAcmDecoder(SoundDecoder *d)
{
    ReleaseAcm(StateOf(d));
    return 0;
}

const SoundDecoderKindOps AcmDecoderOps = {DecodeAcmBlock, SeekAcmDecoder, GetAcmPcmSize, CloseAcmDecoder};
