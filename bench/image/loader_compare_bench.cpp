// The BMP and TGA loaders on bottom-up 1024 × 1024 files (8- and 24-bit BMP;
// 24- and 32-bit TGA, raw and run-length encoded), and natively stb_image's
// stbi_load_from_memory on the same bytes.
#include "loader_bench_files.h"
#include <benchmark/benchmark.h>
#include <vector>
#if MORVA_BENCH_OTHERS
#include <stb_image.h>
#endif

namespace {

const int Side = 1024;

enum Kind { Bmp8, Bmp24, Tga24, Tga24Rle, Tga32, Tga32Rle, KindCount };
const char *KindNames[KindCount] = {"BMP 8-bit", "BMP 24-bit", "TGA 24-bit", "TGA 24-bit RLE", "TGA 32-bit",
                                    "TGA 32-bit RLE"};

const Bytes &File(int kind)
{
    static Bytes files[KindCount];
    Bytes &f = files[kind];
    if (!f.empty()) return f;
    Bytes rgb = BenchPixels(Side, kind == Bmp8 ? 6 : 16);  // 6 levels: 216 colours
    size_t count = (size_t)Side * Side;
    if (kind == Bmp8 || kind == Bmp24) {
        BmpRecipe s;
        s.Width = Side, s.Height = Side, s.BitCount = kind == Bmp8 ? 8 : 24;
        std::vector<uint32_t> values(count);
        for (size_t i = 0; i < count; i++) {
            const uint8_t *p = &rgb[i * 3];
            values[i] = kind == Bmp8 ? (uint32_t)(p[0] / 43 * 36 + p[1] / 43 * 6 + p[2] / 43)
                                     : (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
        }
        if (kind == Bmp8) {
            for (int i = 0; i < 256; i++) s.Palette.push_back((uint32_t)(i / 36 % 6 * 51) << 16 | (i / 6 % 6 * 51) << 8 | i % 6 * 51);
        }
        s.Data = PackBmpRows(values, Side, Side, s.BitCount);
        f = WriteBmp(s);
        return f;
    }
    int bytes = kind == Tga24 || kind == Tga24Rle ? 3 : 4;
    Bytes pixels;
    for (size_t i = 0; i < count; i++) {
        pixels.insert(pixels.end(), {rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3]});
        if (bytes == 4) pixels.push_back((uint8_t)(i % 7 ? 255 : 128));
    }
    TgaRecipe s;
    s.Width = Side, s.Height = Side, s.PixelDepth = bytes * 8, s.Descriptor = bytes == 4 ? 8 : 0;  // bottom-up
    bool rle = kind == Tga24Rle || kind == Tga32Rle;
    s.Type = rle ? 10 : 2;
    Bytes stored = StoreTgaOrder(pixels, Side, Side, bytes, s.Descriptor);
    s.Data = rle ? EncodeTgaRle(stored, bytes) : stored;
    f = WriteTga(s);
    return f;
}

void Report(benchmark::State &state, int kind, const char *who)
{
    state.counters["Mpixels/s"] = benchmark::Counter((double)Side * Side * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(who) + ": " + KindNames[kind]);
}

void BM_MorvaLoader(benchmark::State &state)
{
    FillStreamTables();
    int kind = (int)state.range(0);
    const Bytes &file = File(kind);
    ImageLoader loader = kind <= Bmp24 ? DecodeBMPImage : DecodeTGAImage;
    for (auto _ : state) {
        if (LoadOnce(loader, file) < 0) state.SkipWithError("no image");
    }
    Report(state, kind, kind <= Bmp24 ? "DecodeBMPImage" : "DecodeTGAImage");
}
BENCHMARK(BM_MorvaLoader)->DenseRange(0, KindCount - 1)->Unit(benchmark::kMillisecond);

#if MORVA_BENCH_OTHERS
void BM_StbImage(benchmark::State &state)
{
    int kind = (int)state.range(0);
    const Bytes &file = File(kind);
    for (auto _ : state) {
        int w, h, comp;
        stbi_uc *p = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &comp, 0);
        if (!p) state.SkipWithError("no image");
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    Report(state, kind, "stbi_load_from_memory");
}
BENCHMARK(BM_StbImage)->DenseRange(0, KindCount - 1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
