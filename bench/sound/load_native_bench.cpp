// Loading a 60-s 44.1 kHz 16-bit stereo WAV file as a whole sound through
// CreateSoundFromFile, over the platform the program runs on: the files are
// read through a file-operation table over unbuffered C files, and the sound's
// buffer is the emulation's block in memory. Beside it, in the same run, the
// plainest equal work: the file's data read once into a new block of the same
// size, then a second new block given the same content (the sound's buffer).
//
// Two arms, by how the C library hands out blocks of this size: "fresh", new
// pages from the system on every pass on both sides, as the Windows heap gives
// large blocks (each side pays for the pages it touches); "kept", the same
// pages again from the heap (each side pays for its reads and copies only).
// Only glibc can be told which; elsewhere both arms get the platform's way.
// The setting is the whole process's, hence a program of its own.
#include "load_sides.h"
#include "noise_wave.h"
#include "file/file_access.h"
#include "file/stream.h"
#include "sound/sound_format.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const int Rate = 44100, Frame = 4, Bytes = Rate * Frame * 60, HeaderBytes = 44;

// ---- C files as a file-operation table (a handle is a slot + 1) ----

FILE *Files[8];

FILE *FileOf(int file) { return file >= 1 && file <= 8 ? Files[file - 1] : nullptr; }

FILE *OpenUnbuffered(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (f) setvbuf(f, nullptr, _IONBF, 0);  // large reads straight into the caller's block
    return f;
}

int FileOpen(const char *path, int, int, int)
{
    for (int i = 0; i < 8; i++)
        if (!Files[i]) return (Files[i] = OpenUnbuffered(path)) ? i + 1 : 0;
    return 0;
}
int FileClose(int file)
{
    FILE *f = FileOf(file);
    if (!f) return -1;
    Files[file - 1] = nullptr;
    return fclose(f);
}
int FileTell(int file) { return FileOf(file) ? (int)ftell(FileOf(file)) : -1; }
int FileSeek(int file, int offset, int origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!FileOf(file) || origin < 0 || origin > 2) return -1;
    return fseek(FileOf(file), offset, whence[origin]) == 0 ? 0 : -1;
}
int FileRead(void *buffer, unsigned size, unsigned count, int file)
{
    return FileOf(file) ? (int)fread(buffer, size, count, FileOf(file)) : -1;
}
int FileEof(int file) { return FileOf(file) ? (feof(FileOf(file)) ? -1 : 0) : -1; }

const FileAccessTable CFiles = {FileOpen, FileClose, FileTell, FileSeek, FileRead, FileEof,
                                nullptr,  nullptr,   nullptr,  nullptr,  nullptr,  nullptr};

// ---- the fixture ----

std::string FilePath;

void RemoveFile() { remove(FilePath.c_str()); }

// The WAV file in the temporary folder, the file table and an open device
// over the emulation, once.
bool Prepare()
{
    static bool ready = [] {
        FilePath = "sound_load_native_bench.wav";
        std::vector<uint8_t> b = NoiseWaveImage(Rate, Bytes);
        FILE *out = fopen(FilePath.c_str(), "wb");
        if (!out) return false;
        bool written = fwrite(b.data(), 1, b.size(), out) == b.size();
        fclose(out);
        atexit(RemoveFile);
        if (!written) return false;

        InstalledFileAccess = CFiles;  // as start installs its table
        FillStreamTables();
        static char marker;
        PrepareSoundTables();
        SoundSys.EmulationMode = 1;
        SoundSys.DirectSound = (IDirectSound *)&marker;  // open, in the emulation's form
        SoundSys.Create.OggBytesPerSample = 2;
        SetSoundStoreMode(0);
        return true;
    }();
    return ready;
}

// What the peer keeps, as the sound keeps its block and its buffer.
struct PlainSound {
    uint8_t *Data = nullptr;
    uint8_t *Buffer = nullptr;
    void Free()
    {
        free(Data);
        free(Buffer);
        Data = Buffer = nullptr;
    }
};

bool PlainLoad(PlainSound *p)
{
    FILE *f = OpenUnbuffered(FilePath.c_str());
    if (!f) return false;
    p->Data = (uint8_t *)malloc(Bytes);
    bool ok = p->Data && fseek(f, HeaderBytes, SEEK_SET) == 0 && fread(p->Data, 1, Bytes, f) == (size_t)Bytes;
    fclose(f);
    p->Buffer = ok ? (uint8_t *)malloc(Bytes) : nullptr;
    if (!p->Buffer) return false;
    memcpy(p->Buffer, p->Data, Bytes);
    return true;
}

// Fixed thresholds, so that glibc's own adjustment after a free cannot move them.
void SetLargeBlocks(bool fresh)
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, fresh ? 1 << 20 : 32 << 20);
    mallopt(M_TRIM_THRESHOLD, fresh ? 2 << 20 : 256 << 20);
#else
    (void)fresh;
#endif
}

void BM_LoadWholeSound(benchmark::State &state)
{
    if (!Prepare()) return state.SkipWithError("no fixture file");
    SetLargeBlocks(state.range(0) != 0);
    PlainSound plain;
    RunLoadSides(state, FilePath.c_str(), Bytes, "plain", [&] { return PlainLoad(&plain); }, [&] { plain.Free(); });
}

}  // namespace

BENCHMARK(BM_LoadWholeSound)->ArgName("fresh")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
