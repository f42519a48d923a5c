// LZ decoding of a large mixed member (script text, sprite pixels, tables,
// sound), interleaved in one run with LZ4's safe decoder and zlib's inflate,
// each decoding the same bytes from its own format, and a plain memcpy of
// them. Figures are decoded bytes per second; "stored_%" is each format's
// size against the plain bytes.
#include "compare.h"
#include "file/lz_decode.h"
#include "lz_encode.h"
#include "mixed_data.h"
#include <lz4.h>
#include <lz4hc.h>
#include <string.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

const size_t MemberSize = 24u << 20;

struct Data {
    std::vector<uint8_t> Plain, Lz, Lz4, Zlib;
    std::vector<uint8_t> Out[4];
    Data()
    {
        Plain = MakeMixedData(MemberSize, 2024);
        Lz = EncodeArchiveLz(Plain, 32);
        Lz4.resize((size_t)LZ4_compressBound((int)Plain.size()));
        Lz4.resize((size_t)LZ4_compress_HC((const char *)Plain.data(), (char *)Lz4.data(), (int)Plain.size(),
                                           (int)Lz4.size(), LZ4HC_CLEVEL_DEFAULT));
        uLongf n = compressBound(Plain.size());
        Zlib.resize(n);
        compress2(Zlib.data(), &n, Plain.data(), Plain.size(), 6);
        Zlib.resize(n);
        for (auto &o : Out) o.resize(Plain.size());
    }
};

void BM_LzDecode(benchmark::State &state)
{
    static Data d;
    bool ok = true;
    const std::vector<benchcompare::Side> sides = {
        {"morva",
         [&] {
             ok &= DecodeArchiveLz(d.Lz.data(), (uint32_t)d.Lz.size(), d.Out[0].data(), (uint32_t)d.Out[0].size()) ==
                   (int64_t)d.Plain.size();
         }},
        {"lz4",
         [&] {
             ok &= LZ4_decompress_safe((const char *)d.Lz4.data(), (char *)d.Out[1].data(), (int)d.Lz4.size(),
                                       (int)d.Out[1].size()) == (int)d.Plain.size();
         }},
        {"zlib",
         [&] {
             uLongf n = d.Out[2].size();
             ok &= uncompress(d.Out[2].data(), &n, d.Zlib.data(), d.Zlib.size()) == Z_OK && n == d.Plain.size();
         }},
        {"memcpy", [&] { memcpy(d.Out[3].data(), d.Plain.data(), d.Plain.size()); }},
    };
    benchcompare::RunSides(state, sides, (double)d.Plain.size());
    for (int i = 0; i < 3; i++) ok &= d.Out[i] == d.Plain;
    if (!ok) state.SkipWithError("a decoder did not give the plain bytes back");
    state.counters["morva_stored_%"] = 100.0 * (double)d.Lz.size() / (double)d.Plain.size();
    state.counters["lz4_stored_%"] = 100.0 * (double)d.Lz4.size() / (double)d.Plain.size();
    state.counters["zlib_stored_%"] = 100.0 * (double)d.Zlib.size() / (double)d.Plain.size();
}

}  // namespace

BENCHMARK(BM_LzDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
