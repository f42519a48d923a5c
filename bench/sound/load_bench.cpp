// Loading a 60-s 44.1 kHz stereo WAV as a sound through the real DirectSound
// device, beside ReadFile and one copy into a DirectSound buffer made by hand,
// in the same process.
#include "file/archive_cache.h"
#include "file/file_access.h"
#include "file/stream.h"
#include "sound/sound_format.h"
#include "sound/sound_handle.h"
#include "sound/sound_service.h"
#include "sound/sound_state.h"
#include <benchmark/benchmark.h>
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

const char *const FileName = "sound_load_bench.wav";
const int Bytes = 44100 * 4 * 60;

void DeleteBenchFile() { DeleteFileA(FileName); }

bool Prepare()
{
    static bool ready = [] {
        CoInitialize(nullptr);
        FillStreamTables();
        InstallFileAccessTable(nullptr);
        std::vector<uint8_t> b(44 + Bytes);
        WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
        memcpy(b.data(), "RIFF", 4);
        *(uint32_t *)&b[4] = 36 + Bytes;
        memcpy(&b[8], "WAVEfmt ", 8);
        *(uint32_t *)&b[16] = 16;
        memcpy(&b[20], &f, 16);
        memcpy(&b[36], "data", 4);
        *(uint32_t *)&b[40] = Bytes;
        for (int i = 0; i < Bytes; i++) b[44 + i] = (uint8_t)(i * 131 >> 5);
        HANDLE h = CreateFileA(FileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        WriteFile(h, b.data(), (DWORD)b.size(), &done, nullptr);
        CloseHandle(h);
        atexit(DeleteBenchFile);
        return done == b.size() && OpenSoundDevice() == 0;
    }();
    return ready;
}

void BM_LoadAsSound(benchmark::State &state)
{
    if (!Prepare()) return state.SkipWithError("no sound device");
    for (auto _ : state) {
        int h = CreateSoundFromFile(FileName, 1, -1);
        if (h == -1) return state.SkipWithError("load failed");
        state.PauseTiming();
        DeleteSoundHandle(h, 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Bytes);
}
BENCHMARK(BM_LoadAsSound)->Unit(benchmark::kMillisecond);

// ReadFile of the whole file and one copy into a buffer made and locked by hand.
void BM_ReadFileAndOneCopy(benchmark::State &state)
{
    if (!Prepare()) return state.SkipWithError("no sound device");
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    std::vector<uint8_t> file(44 + Bytes);
    for (auto _ : state) {
        HANDLE h = CreateFileA(FileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD done = 0;
        ReadFile(h, file.data(), (DWORD)file.size(), &done, nullptr);
        CloseHandle(h);
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                       DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = Bytes;
        desc.lpwfxFormat = (WAVEFORMATEX *)&f;
        IDirectSoundBuffer *b = nullptr;
        if (FAILED(SoundSys.DirectSound->CreateSoundBuffer(&desc, &b, nullptr))) return state.SkipWithError("buffer");
        void *p1, *p2;
        DWORD s1, s2;
        b->Lock(0, Bytes, &p1, &s1, &p2, &s2, 0);
        memcpy(p1, file.data() + 44, s1);
        b->Unlock(p1, s1, p2, s2);
        state.PauseTiming();
        b->Release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)Bytes);
}
BENCHMARK(BM_ReadFileAndOneCopy)->Unit(benchmark::kMillisecond);

}  // namespace

