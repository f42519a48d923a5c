// LZ decoding of a large mixed member (script text, sprite pixels, tables,
// sound) beside zlib's inflate of the same data and a plain memcpy of it, in
// one run. Figures are decoded megabytes per second.
#include "file/lz_decode.h"
#include "lz_encode.h"
#include "mixed_data.h"
#include <benchmark/benchmark.h>
#include <string.h>
#include <vector>
#include <zlib.h>

namespace {

const size_t MemberSize = 24u << 20;

struct Data {
    std::vector<uint8_t> Plain, Lz, Zlib;
    std::vector<uint8_t> Out;
    Data()
    {
        Plain = MakeMixedData(MemberSize, 2024);
        Lz = EncodeArchiveLz(Plain, 32);
        uLongf n = compressBound(Plain.size());
        Zlib.resize(n);
        compress2(Zlib.data(), &n, Plain.data(), Plain.size(), 6);
        Zlib.resize(n);
        Out.resize(Plain.size());
    }
};

Data &Shared()
{
    static Data d;
    return d;
}

void Report(benchmark::State &state, size_t stored)
{
    Data &d = Shared();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)d.Plain.size());
    state.counters["stored_%"] = 100.0 * (double)stored / (double)d.Plain.size();
}

}  // namespace

static void BM_LzDecode(benchmark::State &state)
{
    Data &d = Shared();
    for (auto _ : state) {
        int64_t n = DecodeArchiveLz(d.Lz.data(), (uint32_t)d.Lz.size(), d.Out.data(), (uint32_t)d.Out.size());
        if (n != (int64_t)d.Plain.size()) state.SkipWithError("decoding failed");
        benchmark::ClobberMemory();
    }
    if (d.Out != d.Plain) state.SkipWithError("decoded bytes differ");
    Report(state, d.Lz.size());
}
BENCHMARK(BM_LzDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ZlibInflate(benchmark::State &state)
{
    Data &d = Shared();
    for (auto _ : state) {
        uLongf n = d.Out.size();
        if (uncompress(d.Out.data(), &n, d.Zlib.data(), d.Zlib.size()) != Z_OK || n != d.Plain.size())
            state.SkipWithError("inflate failed");
        benchmark::ClobberMemory();
    }
    Report(state, d.Zlib.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Memcpy(benchmark::State &state)
{
    Data &d = Shared();
    for (auto _ : state) {
        memcpy(d.Out.data(), d.Plain.data(), d.Plain.size());
        benchmark::ClobberMemory();
    }
    Report(state, d.Plain.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
