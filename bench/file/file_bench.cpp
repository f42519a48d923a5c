// Reading a large file in 16-byte and 1 MB pieces: through a plain ReadFile
// loop, a direct file and a threaded file with its read-ahead cache.
#include "file/plain_file.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

// One copy per way of reading: a threaded file holds its file without sharing.
const char *const BenchFileNames[3] = {"file_bench_0.bin", "file_bench_1.bin", "file_bench_2.bin"};
const DWORD BenchFileSize = 64 << 20;

void DeleteBenchFiles()
{
    for (const char *name : BenchFileNames) DeleteFileA(name);
}

// Written once per run; the system keeps them in memory afterwards.
bool MakeBenchFiles()
{
    static bool made = [] {
        std::vector<unsigned char> block(1 << 20);
        for (size_t i = 0; i < block.size(); i++) block[i] = (unsigned char)(i * 131 >> 3);
        atexit(DeleteBenchFiles);
        for (const char *name : BenchFileNames) {
            HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) return false;
            DWORD done;
            bool ok = true;
            for (DWORD at = 0; at < BenchFileSize && ok; at += (DWORD)block.size())
                ok = WriteFile(h, block.data(), (DWORD)block.size(), &done, nullptr) && done == block.size();
            CloseHandle(h);
            if (!ok) return false;
        }
        return true;
    }();
    return made;
}

// Bytes read per pass: the whole file in 1 MB pieces, 1 MB in 16-byte ones.
DWORD SpanFor(DWORD piece) { return piece >= (1u << 20) ? BenchFileSize : 1u << 20; }

struct Reader {
    const char *Name;
    HANDLE Handle;  // the ReadFile loop's
    int File;       // a plain file's
};

// One pass over `span` bytes from the start, in pieces.
void ReadPass(const Reader &r, unsigned char *buffer, DWORD piece, DWORD span)
{
    if (r.Handle) {
        SetFilePointer(r.Handle, 0, nullptr, FILE_BEGIN);
        DWORD done;
        for (DWORD at = 0; at < span; at += piece) ReadFile(r.Handle, buffer, piece, &done, nullptr);
    } else {
        SeekPlainFile(r.File, 0, 0);
        for (DWORD at = 0; at < span; at += piece) ReadPlainFile(buffer, 1, piece, r.File);
    }
    benchmark::DoNotOptimize(buffer);
}

double Seconds()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart / (double)f.QuadPart;
}

// Each iteration makes one pass by every way, in a rotating order, so that the
// load of the rest of the machine weighs on all three alike. The counters give
// each way's MB/s and the plain files' speed as a share of the ReadFile loop's.
void BM_ReadLargeFile(benchmark::State &state)
{
    if (!MakeBenchFiles()) return state.SkipWithError("no bench file");
    DWORD piece = (DWORD)state.range(0), span = SpanFor(piece);
    std::vector<unsigned char> buffer(piece);
    Reader readers[3] = {
        {"ReadFile", CreateFileA(BenchFileNames[0], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr), 0},
        {"Direct", nullptr, OpenPlainFile(BenchFileNames[1], 0, 1, 0)},
        {"Threaded", nullptr, OpenPlainFile(BenchFileNames[2], 1, 1, 0)},
    };
    if (readers[0].Handle == INVALID_HANDLE_VALUE || !readers[1].File || !readers[2].File)
        return state.SkipWithError("open failed");
    double seconds[3] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; k++) {
            int i = (turn + k) % 3;
            double t0 = Seconds();
            ReadPass(readers[i], buffer.data(), piece, span);
            seconds[i] += Seconds() - t0;
        }
        turn++;
    }
    double mb = (double)state.iterations() * span / 1e6;
    for (int i = 0; i < 3; i++) state.counters[std::string(readers[i].Name) + "_MB/s"] = mb / seconds[i];
    state.counters["Direct/ReadFile"] = seconds[0] / seconds[1];
    state.counters["Threaded/ReadFile"] = seconds[0] / seconds[2];
    CloseHandle(readers[0].Handle);
    ClosePlainFile(readers[1].File);
    ClosePlainFile(readers[2].File);
}
BENCHMARK(BM_ReadLargeFile)->ArgName("piece")->Arg(16)->Arg(1 << 20)->UseRealTime()->MinTime(2.0);

}  // namespace
