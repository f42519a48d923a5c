// Reading an uncompressed archive member beside reading the same bytes as a
// plain file, both as the library's readers do: opened, read to the end and
// closed through the installed (archive-aware) file set, in reads of 64 KB and
// of 1 MB. The member is descrambled as it is read; the archive stays cached
// between runs, while every open of the plain file first tries its leading
// directories as archives.
#include "file/archive_cache.h"
#include "file/file_access.h"
#include "mixed_data.h"
#include "mva_writer.h"
#include "window/system_state.h"
#include <benchmark/benchmark.h>
#include <windows.h>
#include <vector>

namespace {

const size_t MemberSize = 32u << 20;

void Write(const char *name, const std::vector<uint8_t> &bytes)
{
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    CloseHandle(h);
}

void Prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<MvaEntry> m(1);
    m[0].Path = "BIG.BIN";
    m[0].Data = MakeMixedData(MemberSize, 7);
    Write("bench_member.bin", m[0].Data);
    Write("BENCHDATA.MVA", WriteMva(m));
    InitArchives();
    Sys.UsePlainFileAccess = 0;
    InstallFileAccessTable(nullptr);
}

void ReadWhole(benchmark::State &state, const char *path)
{
    Prepare();
    const unsigned readSize = (unsigned)state.range(0);
    std::vector<uint8_t> buffer(readSize);
    for (auto _ : state) {
        int file = OpenDataFile(path, 0, 1, 0);
        if (!file) {
            state.SkipWithError("cannot open");
            return;
        }
        size_t total = 0;
        int n;
        while ((n = ReadDataFile(buffer.data(), 1, readSize, file)) > 0) total += n;
        CloseDataFile(file);
        if (total != MemberSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)MemberSize);
}

}  // namespace

static void BM_ReadPlainFile(benchmark::State &state) { ReadWhole(state, "bench_member.bin"); }
BENCHMARK(BM_ReadPlainFile)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ReadStoredMember(benchmark::State &state) { ReadWhole(state, "BENCHDATA\\BIG.BIN"); }
BENCHMARK(BM_ReadStoredMember)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
