// The BMP and TGA loaders on bottom-up 1024 × 1024 files (8- and 24-bit BMP;
// 24- and 32-bit TGA, raw and run-length encoded), and natively stb_image's
// stbi_load_from_memory on the same bytes, in turn within one run.
#include "loader_bench_files.h"
#include "compare.h"
#include <stdlib.h>
#include <string>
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

// Builds each kind's file on its first request and keeps it in a static slot, so later calls and
// repeated benchmark runs get the same bytes; a non-empty slot means already built.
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
            // For 8-bit, each channel is a multiple of 42 from BenchPixels, and dividing by 43
            // gives 0..5, a 6 × 6 × 6 cube index: (252, 126, 0) gives 5×36 + 2×6 + 0 = 192. For
            // 24-bit the channels pack as 0xRRGGBB.
            values[i] = kind == Bmp8 ? (uint32_t)(p[0] / 43 * 36 + p[1] / 43 * 6 + p[2] / 43)
                                     : (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
        }
        if (kind == Bmp8) {
            // Entry i decodes the same cube at 51 per step: entry 192 is (255, 102, 0). Entries
            // 216..255 repeat the cube and are never indexed.
            for (int i = 0; i < 256; i++) s.Palette.push_back((uint32_t)(i / 36 % 6 * 51) << 16 | (i / 6 % 6 * 51) << 8 | i % 6 * 51);
        }
        s.Data = PackBmpRows(values, Side, Side, s.BitCount);
        f = WriteBmp(s);
        return f;
    }
    int bytes = kind == Tga24 || kind == Tga24Rle ? 3 : 4;
    Bytes pixels;
    for (size_t i = 0; i < count; i++) {
        // TGA stores blue first; the 32-bit forms add alpha 128 on every pixel whose index divides
        // by 7 and 255 elsewhere, so alpha varies.
        pixels.insert(pixels.end(), {rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3]});
        if (bytes == 4) pixels.push_back((uint8_t)(i % 7 ? 255 : 128));
    }
    TgaRecipe s;
    s.Width = Side, s.Height = Side, s.PixelDepth = bytes * 8, s.Descriptor = bytes == 4 ? 8 : 0;  // bottom-up
    bool rle = kind == Tga24Rle || kind == Tga32Rle;
    // Type 10 is run-length true-colour and 2 raw true-colour; the RLE forms encode the rows
    // already put in stored order.
    s.Type = rle ? 10 : 2;
    Bytes stored = StoreTgaOrder(pixels, Side, Side, bytes, s.Descriptor);
    s.Data = rle ? EncodeTgaRle(stored, bytes) : stored;
    f = WriteTga(s);
    return f;
}

#if MORVA_BENCH_OTHERS
// stb_image's decode of the bytes, as many channels as the file has.
void StbLoad(const Bytes &file)
{
    int w, h, comp;
    stbi_uc *p = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &comp, 0);
    if (!p) abort();
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
}
#endif

// The loader, and natively stb_image, in turn on one file; rates are pixels per second.
void CompareLoaders(benchmark::State &state, int kind)
{
    PinAllocator();
    FillStreamTables();
    const Bytes &file = File(kind);
    // Relies on the enum order: only Bmp8 and Bmp24 go to the BMP loader.
    ImageLoader loader = kind <= Bmp24 ? DecodeBMPImage : DecodeTGAImage;
    std::vector<benchcompare::Side> sides = {{"morva", [&] {
                                                  // A failed load aborts the run instead of timing an
                                                  // early return.
                                                  if (LoadOnce(loader, file) < 0) abort();
                                              }}};
#if MORVA_BENCH_OTHERS
    sides.emplace_back("stb_image", [&] { StbLoad(file); });
#endif
    // Each pass counts 1024 × 1024 = 1,048,576 pixels.
    benchcompare::RunSides(state, sides, (double)Side * Side);
    state.SetLabel(KindNames[kind]);
}
// Keys follow the Kind order, so kind 3 registers as BM_Loader/tga24_rle.
const char *const KindKeys[KindCount] = {"bmp8", "bmp24", "tga24", "tga24_rle", "tga32", "tga32_rle"};
// Runs during static initialisation, before main, registering one millisecond-unit benchmark per
// kind.
const bool Registered = [] {
    for (int kind = 0; kind < KindCount; kind++)
        benchcompare::Register(std::string("BM_Loader/") + KindKeys[kind],
                               [kind](benchmark::State &state) { CompareLoaders(state, kind); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
