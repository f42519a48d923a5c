// The stream refill's throughput with 1, 4 and 16 looping PCM streams over
// buffers whose play cursor the benchmark moves (the emulation's buffers in
// memory), beside memcpy of the same bytes; the longest single refill is
// reported as a counter.
#include "noise_wave.h"
#include "file/stream.h"
#include "sound/sound_handle.h"
#include "sound/sound_record.h"
#include "sound/sound_state.h"
#include "sound/stream_sound.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <string.h>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
const int Rate = 44100, A = Rate * 4, Ring = 6 * A, Step = A / 8;

// 60 s of 16-bit stereo noise as a WAVE image.
const Bytes &Wave()
{
    static Bytes w = NoiseWaveImage(Rate, A * 60);
    return w;
}

struct EmulatedDevice {
    EmulatedDevice()
    {
        static char marker;
        FillStreamTables();
        PrepareSoundTables();
        SoundSys.EmulationMode = 1;
        SoundSys.DirectSound = (IDirectSound *)&marker;
        SetSoundStoreMode(2);
    }
    ~EmulatedDevice()
    {
        DeleteAllSoundHandles();
        SoundSys.DirectSound = nullptr;
        SoundSys.EmulationMode = 0;
        SoundSys.Create.StoreMode = 0;
    }
};

void BM_RefillStreams(benchmark::State &state)
{
    EmulatedDevice device;
    int count = (int)state.range(0);
    std::vector<int> handles;
    for (int i = 0; i < count; i++) {
        int h = CreateSoundFromImage(Wave().data(), (int)Wave().size(), 1, -1);
        PlaySoundHandle(h, 3, 0);
        handles.push_back(h);
    }
    int64_t bytes = 0;
    double longest = 0;
    for (auto _ : state) {
        for (int h : handles) {
            VoiceBuffer *b = &GetSoundRecord(h)->Buffers[0];
            int c;
            GetVoiceBufferPosition(b, &c, nullptr);
            SetVoiceBufferPosition(b, (c + Step) % Ring);
        }
        auto t0 = std::chrono::steady_clock::now();
        RefillStreamSounds();
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (took > longest) longest = took;
        bytes += (int64_t)count * Step;
    }
    state.SetBytesProcessed(bytes);
    state.counters["longest_refill_us"] = longest * 1e6;
}
BENCHMARK(BM_RefillStreams)->Arg(1)->Arg(4)->Arg(16);

// The same bytes copied by memcpy from each stream's own PCM into its ring,
// with the wrap.
void BM_MemcpySameBytes(benchmark::State &state)
{
    int count = (int)state.range(0);
    std::vector<Bytes> sources(count, Wave()), rings(count, Bytes(Ring));
    int64_t bytes = 0, read = 0, at = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            uint8_t *r = rings[i].data();
            const uint8_t *pcm = sources[i].data() + 44;
            int first = Ring - (int)at < Step ? Ring - (int)at : Step;
            memcpy(r + at, pcm + read, first);
            memcpy(r, pcm + read + first, Step - first);
            benchmark::DoNotOptimize(r);
        }
        at = (at + Step) % Ring;
        read = (read + Step) % (A * 59);
        bytes += (int64_t)count * Step;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_MemcpySameBytes)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
