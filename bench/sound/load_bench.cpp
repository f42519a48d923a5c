// Loading a 60-s 44.1 kHz stereo WAV as a sound through the real DirectSound
// device, beside ReadFile of its data and one copy into a DirectSound buffer
// made by hand, the two sides interleaved in one run.
#include "load_sides.h"
#include "noise_wave.h"
#include "file/archive_cache.h"
#include "file/file_access.h"
#include "file/stream.h"
#include "sound/sound.h"
#include "sound/sound_format.h"
#include "sound/sound_handle.h"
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
        std::vector<uint8_t> b = NoiseWaveImage(44100, Bytes);
        HANDLE h = CreateFileA(FileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        WriteFile(h, b.data(), (DWORD)b.size(), &done, nullptr);
        CloseHandle(h);
        atexit(DeleteBenchFile);
        return done == b.size() && OpenSoundDevice() == 0;
    }();
    return ready;
}

// What the peer keeps, as a sound keeps its PCM block and its buffer.
struct PlainSound {
    uint8_t *Data = nullptr;
    IDirectSoundBuffer *Buffer = nullptr;
    void Free()
    {
        free(Data);
        Data = nullptr;
        if (Buffer) Buffer->Release();
        Buffer = nullptr;
    }
};

// The plainest equal work: the file's data read once with ReadFile into a new
// block of its size, and one copy into a buffer made and locked by hand.
bool PlainLoad(PlainSound *p)
{
    HANDLE h = CreateFileA(FileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    p->Data = (uint8_t *)malloc(Bytes);
    DWORD done = 0;
    bool ok = p->Data && SetFilePointer(h, 44, nullptr, FILE_BEGIN) == 44 &&
              ReadFile(h, p->Data, Bytes, &done, nullptr) && done == (DWORD)Bytes;
    CloseHandle(h);
    if (!ok) return false;
    WaveFormat f = MakePcmWaveFormat(44100, 2, 16);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                   DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = Bytes;
    desc.lpwfxFormat = (WAVEFORMATEX *)&f;
    if (FAILED(SoundSys.DirectSound->CreateSoundBuffer(&desc, &p->Buffer, nullptr))) return false;
    void *p1, *p2;
    DWORD s1, s2;
    if (FAILED(p->Buffer->Lock(0, Bytes, &p1, &s1, &p2, &s2, 0))) return false;
    memcpy(p1, p->Data, s1);
    p->Buffer->Unlock(p1, s1, p2, s2);
    return true;
}

void BM_LoadAsSound(benchmark::State &state)
{
    if (!Prepare()) return state.SkipWithError("no sound device");
    PlainSound plain;
    RunLoadSides(state, FileName, Bytes, "readfile_copy", [&] { return PlainLoad(&plain); }, [&] { plain.Free(); });
}

}  // namespace

BENCHMARK(BM_LoadAsSound)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
