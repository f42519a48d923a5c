// The system's audio compression manager behind the decoders' call table.
#include "sound/acm_calls.h"
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <string.h>

// 84 bytes in the 32-bit build; the 64-bit one has wider user fields and more
// driver words.
static_assert(sizeof(ACMSTREAMHEADER) == (sizeof(void *) == 4 ? 84 : 124), "ACMSTREAMHEADER size");

namespace {

int SuggestPcm(const void *source, WaveFormat *pcm)
{
    WAVEFORMATEX out = {};
    out.wFormatTag = WAVE_FORMAT_PCM;
    // The tag flag limits the suggestion to PCM; the 18-byte record is then copied into pcm as it
    // stands.
    if (acmFormatSuggest(nullptr, (WAVEFORMATEX *)source, &out, sizeof out, ACM_FORMATSUGGESTF_WFORMATTAG) != 0)
        return -1;
    memcpy(pcm, &out, sizeof out);
    return 0;
}

int OpenStream(void **stream, const void *source, const WaveFormat *pcm)
{
    HACMSTREAM h = nullptr;
    // Any driver may serve the stream and no callback is used; non-real-time also admits codecs
    // too slow for live conversion.
    if (acmStreamOpen(&h, nullptr, (WAVEFORMATEX *)source, (WAVEFORMATEX *)pcm, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != 0)
        return -1;
    *stream = h;
    return 0;
}

void CloseStream(void *stream) { acmStreamClose((HACMSTREAM)stream, 0); }

int Convert(void *stream, const uint8_t *source, int sourceBytes, uint8_t *pcm, int pcmBytes, int *sourceUsed,
            int *pcmUsed)
{
    ACMSTREAMHEADER h = {};
    h.cbStruct = sizeof h;
    h.pbSrc = (BYTE *)source;
    h.cbSrcLength = (DWORD)sourceBytes;
    h.pbDst = pcm;
    h.cbDstLength = (DWORD)pcmBytes;
    if (acmStreamPrepareHeader((HACMSTREAM)stream, &h, 0) != 0) return -1;
    // Block-aligned conversion takes only whole source blocks, so sourceUsed can be less than
    // sourceBytes and the decoder resumes at that offset.
    MMRESULT r = acmStreamConvert((HACMSTREAM)stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN);
    *sourceUsed = (int)h.cbSrcLengthUsed;
    *pcmUsed = (int)h.cbDstLengthUsed;
    acmStreamUnprepareHeader((HACMSTREAM)stream, &h, 0);
    // A failed conversion still returns 0 with no PCM made, which the decoder reads as the end of
    // the data.
    if (r != 0) *pcmUsed = 0;
    return 0;
}

int PcmSizeOf(void *stream, int sourceBytes, int *pcmBytes)
{
    DWORD out = 0;
    if (acmStreamSize((HACMSTREAM)stream, (DWORD)sourceBytes, &out, ACM_STREAMSIZEF_SOURCE) != 0) return -1;
    *pcmBytes = out > 0x7FFFFFFF ? 0x7FFFFFFF : (int)out;
    return 0;
}

int MaxFormatSize()
{
    DWORD size = 0;
    // 0 here makes the MP3 opener use its own minimum record size.
    if (acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &size) != 0) return 0;
    return (int)size;
}

const AcmCalls SystemAcm = {SuggestPcm, OpenStream, CloseStream, Convert, PcmSizeOf, MaxFormatSize};

}  // namespace

// The system's from the start; tests may put their own in its place.
const AcmCalls *Acm = &SystemAcm;
