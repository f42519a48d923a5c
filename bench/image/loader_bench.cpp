// DecodePNGImage and DecodeJPEGImage from a memory stream beside a plain
// decode of the same bytes by the same library, with the same transforms,
// into one block, in turn within one run (bench/compare.h): photograph-like
// RGB pictures of 256 × 256 and 1024 × 1024.
// The plain decodes take their blocks from Morva's allocator too: under Wine
// the C runtime's heap and the process heap that Morva uses differ by more
// than the glue does. On a busy machine compare them with repetitions in
// random interleaving (--benchmark_repetitions=30
// --benchmark_enable_random_interleaving=true).
#include "loader_bench_files.h"
#include "compare.h"
#include "core/memory.h"
#include <benchmark/benchmark.h>
#include <map>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

const Bytes &PngFile(int side)
{
    static std::map<int, Bytes> files;
    Bytes &f = files[side];
    if (f.empty()) {
        PngRecipe s;
        s.Width = s.Height = side;
        Bytes p = BenchPixels(side, 256);
        for (int y = 0; y < side; y++) s.Rows.emplace_back(p.begin() + (size_t)y * side * 3, p.begin() + (size_t)(y + 1) * side * 3);
        f = WritePng(s);
    }
    return f;
}

const Bytes &JpegFile(int side)
{
    static std::map<int, Bytes> files;
    Bytes &f = files[side];
    if (f.empty()) {
        JpegRecipe s;
        s.Width = s.Height = side, s.Pixels = BenchPixels(side, 256), s.Quality = 90;
        f = WriteJpeg(s);
    }
    return f;
}

void PngLoader(const Bytes &file)
{
    if (LoadOnce(DecodePNGImage, file) < 0) abort();
}

void JpegLoader(const Bytes &file)
{
    if (LoadOnce(DecodeJPEGImage, file) < 0) abort();
}

// libpng with the loader's transforms into one block.
void PlainPng(const Bytes &file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngMemoryReader reader = {&file, 0};
    png_bytep volatile block = nullptr;
    png_bytep *volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)) == 0) {
        AttachPngMemoryReader(png, &reader);
        png_read_info(png, info);
        SetLoaderPngTransforms(png, info);
        size_t rowBytes = png_get_rowbytes(png, info);
        png_uint_32 height = png_get_image_height(png, info);
        block = (png_bytep)MV_ALLOC((int)(rowBytes * height));
        rows = (png_bytep *)MV_ALLOC((int)(height * sizeof(png_bytep)));
        for (png_uint_32 y = 0; y < height; y++) rows[y] = block + y * rowBytes;
        png_read_image(png, rows);
        png_read_end(png, nullptr);
        benchmark::DoNotOptimize(block[0]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    MV_FREE(rows);
    MV_FREE(block);
}

// libjpeg from memory, blue first, into one block.
void PlainJpeg(const Bytes &file)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.out_color_space == JCS_RGB) cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    size_t rowBytes = (size_t)cinfo.output_width * cinfo.output_components;
    uint8_t *block = (uint8_t *)MV_ALLOC((int)(rowBytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        int n = 0;
        for (; n < 4 && cinfo.output_scanline + n < cinfo.output_height; n++) {
            rows[n] = block + (cinfo.output_scanline + n) * rowBytes;
        }
        jpeg_read_scanlines(&cinfo, rows, (JDIMENSION)n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(block[0]);
    MV_FREE(block);
}

// The loader and the plain decode of one file in turn; rates are pixels per second.
void Compare(benchmark::State &state, const Bytes &(*fileOf)(int side), void (*loader)(const Bytes &),
             const char *plainName, void (*plain)(const Bytes &))
{
    PinAllocator();
    FillStreamTables();
    int side = (int)state.range(0);
    const Bytes &file = fileOf(side);
    benchcompare::RunSides(state, {{"morva", [&] { loader(file); }}, {plainName, [&] { plain(file); }}},
                           (double)side * side);
}

void BM_PngLoader(benchmark::State &state) { Compare(state, PngFile, PngLoader, "libpng", PlainPng); }
void BM_JpegLoader(benchmark::State &state) { Compare(state, JpegFile, JpegLoader, "libjpeg", PlainJpeg); }

BENCHMARK(BM_PngLoader)->Arg(256)->Arg(1024)->UseRealTime()->MinTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoader)->Arg(256)->Arg(1024)->UseRealTime()->MinTime(0.3)->Unit(benchmark::kMillisecond);

}  // namespace
