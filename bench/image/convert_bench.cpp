// Conversion throughput of the common format pairs on 640×480 images: the
// blit as callers get it, its general path forced, and (natively) SDL's and
// pixman's conversions of the same pixels.
#include "image/convert_blt.h"
#include <benchmark/benchmark.h>
#include <string.h>
#include <vector>
#if MORVA_BENCH_OTHERS
#include <SDL2/SDL.h>
#include <pixman.h>
#endif

namespace {

const int Width = 640, Height = 480;

enum Pair { XRGB8888ToRGB565, RGB565ToXRGB8888, ARGB8888ToXRGB8888, RGB888ToXRGB8888, Pal8ToXRGB8888, PairCount };
const char *PairNames[PairCount] = {"XRGB8888 -> RGB565", "RGB565 -> XRGB8888", "ARGB8888 -> XRGB8888",
                                    "RGB888 -> XRGB8888", "8-bit palette -> XRGB8888"};

enum Layout { L8, L565, L888, LX8888, LA8888 };
const Layout PairSrc[PairCount] = {LX8888, L565, LA8888, L888, L8};
const Layout PairDst[PairCount] = {L565, LX8888, LX8888, LX8888, LX8888};

int BytesOf(Layout l) { return l == L8 ? 1 : l == L565 ? 2 : l == L888 ? 3 : 4; }

PixelFormat FormatOf(Layout l)
{
    PixelFormat f;
    memset(&f, 0, sizeof f);
    switch (l) {
    case L8:
        MakePalette8PixelFormat(&f);
        for (int i = 0; i < 256; i++) f.Palette[i] = {(uint8_t)(i * 3), (uint8_t)(i * 5), (uint8_t)(i * 7), 0};
        break;
    case L565: MakePixelFormatFromMasks(&f, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case L888: MakeRGB888PixelFormat(&f); break;
    case LX8888: MakeXRGB8888PixelFormat(&f); break;
    case LA8888: MakeARGB8888PixelFormat(&f); break;
    }
    return f;
}

struct Images {
    PixelFormat SrcFormat, DstFormat;
    int SrcPitch, DstPitch;
    std::vector<uint8_t> Src, Dst;
    explicit Images(int pair)
        : SrcFormat(FormatOf(PairSrc[pair])), DstFormat(FormatOf(PairDst[pair])),
          SrcPitch(Width * BytesOf(PairSrc[pair])), DstPitch(Width * BytesOf(PairDst[pair])),
          Src((size_t)SrcPitch * Height), Dst((size_t)DstPitch * Height)
    {
        uint32_t seed = 2024;
        for (uint8_t &b : Src) {
            seed = seed * 1664525u + 1013904223u;
            b = (uint8_t)(seed >> 24);
        }
    }
};

void Report(benchmark::State &state, int pair, const char *who)
{
    double pixels = (double)Width * Height * state.iterations();
    state.counters["Mpixels/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(who) + ": " + PairNames[pair]);
}

// simdLevel -1: as the processor allows.
void RunMorva(benchmark::State &state, int forceGeneral, int simdLevel)
{
    int pair = (int)state.range(0);
    Images img(pair);
    IntRect r = {0, 0, Width, Height};
    ConvertBltState saved = ConvertBlt;
    ConvertBlt.ForceGeneral = forceGeneral;
    if (simdLevel >= 0 && simdLevel < ConvertBlt.SimdLevel) ConvertBlt.SimdLevel = simdLevel;
    for (auto _ : state) {
        BltConvertPixelFormat(img.Dst.data(), img.DstPitch, &img.DstFormat, img.Src.data(), img.SrcPitch,
                              &img.SrcFormat, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(img.Dst.data());
        benchmark::ClobberMemory();
    }
    ConvertBlt = saved;
    Report(state, pair, forceGeneral ? "Morva general" : simdLevel == 1 ? "Morva SSE2" : simdLevel == 0 ? "Morva scalar" : "Morva");
}

void BM_Morva(benchmark::State &state) { RunMorva(state, 0, -1); }
void BM_MorvaSse2(benchmark::State &state) { RunMorva(state, 0, 1); }
void BM_MorvaScalar(benchmark::State &state) { RunMorva(state, 0, 0); }
void BM_MorvaGeneral(benchmark::State &state) { RunMorva(state, 1, -1); }
BENCHMARK(BM_Morva)->DenseRange(0, PairCount - 1);
BENCHMARK(BM_MorvaSse2)->DenseRange(0, PairCount - 1);
BENCHMARK(BM_MorvaScalar)->DenseRange(0, PairCount - 1);
BENCHMARK(BM_MorvaGeneral)->DenseRange(0, PairCount - 1);

#if MORVA_BENCH_OTHERS
Uint32 SdlFormatOf(Layout l)
{
    switch (l) {
    case L8: return SDL_PIXELFORMAT_INDEX8;
    case L565: return SDL_PIXELFORMAT_RGB565;
    case L888: return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    case LX8888: return SDL_PIXELFORMAT_RGB888;
    default: return SDL_PIXELFORMAT_ARGB8888;
    }
}

// SDL_ConvertPixels, or for the palette source (which it does not take) a
// blit between surfaces over the same buffers, SDL's own road for them.
void BM_Sdl(benchmark::State &state)
{
    int pair = (int)state.range(0);
    Images img(pair);
    Uint32 sf = SdlFormatOf(PairSrc[pair]), df = SdlFormatOf(PairDst[pair]);
    if (PairSrc[pair] != L8) {
        for (auto _ : state) {
            if (SDL_ConvertPixels(Width, Height, sf, img.Src.data(), img.SrcPitch, df, img.Dst.data(), img.DstPitch) < 0) {
                state.SkipWithError(SDL_GetError());
                return;
            }
            benchmark::ClobberMemory();
        }
    } else {
        SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(img.Src.data(), Width, Height, 8, img.SrcPitch, sf);
        SDL_Surface *d = SDL_CreateRGBSurfaceWithFormatFrom(img.Dst.data(), Width, Height, 32, img.DstPitch, df);
        SDL_Color colours[256];
        for (int i = 0; i < 256; i++)
            colours[i] = {img.SrcFormat.Palette[i].Red, img.SrcFormat.Palette[i].Green, img.SrcFormat.Palette[i].Blue, 255};
        SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        for (auto _ : state) {
            SDL_BlitSurface(s, nullptr, d, nullptr);
            benchmark::ClobberMemory();
        }
        SDL_FreeSurface(s);
        SDL_FreeSurface(d);
    }
    Report(state, pair, "SDL2");
}
BENCHMARK(BM_Sdl)->DenseRange(0, PairCount - 1);

pixman_format_code_t PixmanFormatOf(Layout l)
{
    switch (l) {
    case L8: return PIXMAN_c8;
    case L565: return PIXMAN_r5g6b5;
    case L888: return PIXMAN_r8g8b8;
    case LX8888: return PIXMAN_x8r8g8b8;
    default: return PIXMAN_a8r8g8b8;
    }
}

void BM_Pixman(benchmark::State &state)
{
    int pair = (int)state.range(0);
    Images img(pair);
    pixman_image_t *s = pixman_image_create_bits(PixmanFormatOf(PairSrc[pair]), Width, Height,
                                                 (uint32_t *)img.Src.data(), img.SrcPitch);
    pixman_image_t *d = pixman_image_create_bits(PixmanFormatOf(PairDst[pair]), Width, Height,
                                                 (uint32_t *)img.Dst.data(), img.DstPitch);
    static pixman_indexed_t indexed;
    if (PairSrc[pair] == L8) {
        memset(&indexed, 0, sizeof indexed);
        for (int i = 0; i < 256; i++) {
            const PaletteColor &c = img.SrcFormat.Palette[i];
            indexed.rgba[i] = 0xFF000000u | (uint32_t)c.Red << 16 | (uint32_t)c.Green << 8 | c.Blue;
        }
        pixman_image_set_indexed(s, &indexed);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, Width, Height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    Report(state, pair, "pixman");
}
BENCHMARK(BM_Pixman)->DenseRange(0, PairCount - 1);
#endif

}  // namespace
