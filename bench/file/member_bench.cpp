// Reading an uncompressed archive member beside reading the same bytes as a
// plain file, interleaved in one run, both as the library's readers do:
// opened, read to the end and closed through the installed (archive-aware)
// file set, in reads of 64 KB and of 1 MB. The member is descrambled as it is
// read; the archive stays cached between passes, while every open of the
// plain file first tries its leading directories as archives.
#include "compare.h"
#include "core/core_state.h"
#include "file/archive_cache.h"
#include "file/file.h"
#include "file/file_access.h"
#include "mixed_data.h"
#include "mva_writer.h"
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
    Core.UsePlainFileAccess = 0;
    InstallFileAccessTable(nullptr);
}

// One pass: the whole file opened, read and closed; false when it came short.
bool ReadWhole(const char *path, std::vector<uint8_t> &buffer)
{
    int file = OpenDataFile(path, 0, 1, 0);
    if (!file) return false;
    size_t total = 0;
    int n;
    while ((n = ReadDataFile(buffer.data(), 1, (unsigned)buffer.size(), file)) > 0) total += n;
    CloseDataFile(file);
    benchmark::DoNotOptimize(buffer.data());
    return total == MemberSize;
}

void BM_ReadMember(benchmark::State &state)
{
    Prepare();
    std::vector<uint8_t> a((size_t)state.range(0)), b((size_t)state.range(0));
    bool ok = true;
    benchcompare::RunSides(state,
                           {{"morva", [&] { ok &= ReadWhole("BENCHDATA\\BIG.BIN", a); }},
                            {"plain_file", [&] { ok &= ReadWhole("bench_member.bin", b); }}},
                           (double)MemberSize);
    if (!ok) state.SkipWithError("a read came short");
}

}  // namespace

BENCHMARK(BM_ReadMember)->ArgName("read")->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
