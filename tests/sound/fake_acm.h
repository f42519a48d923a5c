// A stand-in for the audio compression manager: it "decodes" every source
// byte into one 16-bit stereo frame of that value, takes at most what fits,
// and records the streams it has open, so the ACM decoders' own logic (chunk
// walk, ID3 rules, frame scan, blocks, seeks) runs natively and exactly.
#pragma once
#include "sound/acm_calls.h"
#include <string.h>

struct FakeAcmState {
    int OpenStreams = 0;
    int Conversions = 0;
    int Suggestions = 0;   // source formats the ACM was shown
    bool RefuseSuggest = false;
};
inline FakeAcmState FakeAcmLog;

inline int FakeSuggest(const void *source, WaveFormat *pcm)
{
    FakeAcmLog.Suggestions++;
    if (FakeAcmLog.RefuseSuggest) return -1;
    WaveFormat f;
    memcpy(&f, source, sizeof f);
    if (f.SamplesPerSec == 0 || f.SamplesPerSec > 384000) return -1;  // no codec of that rate
    *pcm = MakePcmWaveFormat((int)f.SamplesPerSec, 2, 16);
    return 0;
}
inline int FakeOpen(void **stream, const void *, const WaveFormat *)
{
    *stream = new int(0);
    FakeAcmLog.OpenStreams++;
    return 0;
}
inline void FakeClose(void *stream)
{
    delete (int *)stream;
    FakeAcmLog.OpenStreams--;
}
inline int FakeConvert(void *, const uint8_t *source, int sourceBytes, uint8_t *pcm, int pcmBytes, int *used,
                       int *made)
{
    int n = sourceBytes < pcmBytes / 4 ? sourceBytes : pcmBytes / 4;
    for (int i = 0; i < n; i++) {
        int16_t v = (int16_t)(source[i] * 100);
        memcpy(pcm + 4 * i, &v, 2);
        memcpy(pcm + 4 * i + 2, &v, 2);
    }
    *used = n;
    *made = 4 * n;
    FakeAcmLog.Conversions++;
    return 0;
}
inline int FakeSize(void *, int sourceBytes, int *pcmBytes)
{
    *pcmBytes = sourceBytes * 4;
    return 0;
}
inline int FakeMaxFormat() { return 50; }

inline const AcmCalls FakeAcm = {FakeSuggest, FakeOpen, FakeClose, FakeConvert, FakeSize, FakeMaxFormat};

// Puts the fake in place of whatever ACM the build has, for a scope.
struct FakeAcmScope {
    const AcmCalls *Saved = Acm;
    FakeAcmScope()
    {
        Acm = &FakeAcm;
        FakeAcmLog = FakeAcmState{};
    }
    ~FakeAcmScope() { Acm = Saved; }
};
struct NoAcmScope {
    const AcmCalls *Saved = Acm;
    NoAcmScope() { Acm = nullptr; }
    ~NoAcmScope() { Acm = Saved; }
};
