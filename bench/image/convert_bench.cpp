// Conversion throughput of the common format pairs on 640×480 images, in
// pixels per second, one comparison per pair timed in turn: the blit as
// callers get it ("morva"), its narrower vector forms where the processor
// runs wider ones ("morva-sse2", "morva-scalar"), its general path forced
// ("morva-general"), and natively SDL's and pixman's conversions of the same
// pixels ("sdl", "pixman"). Every side converts the one source into its own
// destination, which each pass overwrites whole.
#include "compare.h"
#include "core/kernel_settings.h"
#include "image/convert_blt.h"
#include <memory>
#include <string.h>
#include <string>
#include <vector>
#if MORVA_BENCH_OTHERS
#include <SDL2/SDL.h>
#include <pixman.h>
#endif

namespace {

using benchcompare::Side;

const int Width = 640, Height = 480;

enum Pair { XRGB8888ToRGB565, RGB565ToXRGB8888, ARGB8888ToXRGB8888, RGB888ToXRGB8888, Pal8ToXRGB8888, PairCount };
const char *PairNames[PairCount] = {"XRGB8888-to-RGB565", "RGB565-to-XRGB8888", "ARGB8888-to-XRGB8888",
                                    "RGB888-to-XRGB8888", "Pal8-to-XRGB8888"};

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

// The source of a pair, shared by every side, and the layouts of both ends.
struct Source {
    PixelFormat SrcFormat, DstFormat;
    int SrcPitch, DstPitch;
    std::vector<uint8_t> Src;
    explicit Source(int pair)
        : SrcFormat(FormatOf(PairSrc[pair])), DstFormat(FormatOf(PairDst[pair])),
          SrcPitch(Width * BytesOf(PairSrc[pair])), DstPitch(Width * BytesOf(PairDst[pair])),
          Src((size_t)SrcPitch * Height)
    {
        uint32_t seed = 2024;
        for (uint8_t &b : Src) {
            seed = seed * 1664525u + 1013904223u;
            b = (uint8_t)(seed >> 24);
        }
    }
};

// A side's source (shared) and its own destination, kept alive by its closures.
struct Converted {
    std::shared_ptr<const Source> From;
    std::vector<uint8_t> Dst;
    explicit Converted(std::shared_ptr<const Source> from) : From(from), Dst((size_t)from->DstPitch * Height) {}
};

// Morva's side: the conversion state it runs under (the general path forced,
// or the vector forms capped at simdLevel; -1: as the processor allows) put in
// place before each pass.
Side MorvaSide(const char *name, std::shared_ptr<const Source> from, const KernelSettings &found, int forceGeneral,
               int simdLevel)
{
    auto c = std::make_shared<Converted>(from);
    KernelSettings state = found;
    state.Reference = forceGeneral;
    if (simdLevel >= 0 && simdLevel < state.SimdLevel) state.SimdLevel = simdLevel;
    return {name,
            [c] {
                const Source &s = *c->From;
                IntRect r = {0, 0, Width, Height};
                BltConvertPixelFormat(c->Dst.data(), s.DstPitch, &s.DstFormat, s.Src.data(), s.SrcPitch, &s.SrcFormat,
                                      nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 0, 0, 0);
            },
            [state] { Kernels = state; }};
}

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

struct SdlConverted : Converted {
    SDL_Surface *S = nullptr, *D = nullptr;
    bool Failed = false;
    using Converted::Converted;
    ~SdlConverted()
    {
        SDL_FreeSurface(S);
        SDL_FreeSurface(D);
    }
};

// SDL_ConvertPixels, or for the palette source (which it does not take) a
// blit between surfaces over the same buffers, SDL's own road for them.
Side SdlSide(int pair, std::shared_ptr<const Source> from, std::shared_ptr<bool> failed)
{
    auto c = std::make_shared<SdlConverted>(from);
    const Uint32 sf = SdlFormatOf(PairSrc[pair]), df = SdlFormatOf(PairDst[pair]);
    if (PairSrc[pair] != L8)
        return {"sdl", [c, sf, df, failed] {
                    const Source &s = *c->From;
                    if (SDL_ConvertPixels(Width, Height, sf, s.Src.data(), s.SrcPitch, df, c->Dst.data(), s.DstPitch) < 0)
                        *failed = true;
                }};
    c->S = SDL_CreateRGBSurfaceWithFormatFrom((void *)from->Src.data(), Width, Height, 8, from->SrcPitch, sf);
    c->D = SDL_CreateRGBSurfaceWithFormatFrom(c->Dst.data(), Width, Height, 32, from->DstPitch, df);
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = {from->SrcFormat.Palette[i].Red, from->SrcFormat.Palette[i].Green, from->SrcFormat.Palette[i].Blue, 255};
    SDL_SetPaletteColors(c->S->format->palette, colours, 0, 256);
    SDL_SetSurfaceBlendMode(c->S, SDL_BLENDMODE_NONE);
    return {"sdl", [c, failed] {
                if (SDL_BlitSurface(c->S, nullptr, c->D, nullptr) < 0) *failed = true;
            }};
}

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

struct PixmanConverted : Converted {
    pixman_image_t *S = nullptr, *D = nullptr;
    pixman_indexed_t Indexed;
    using Converted::Converted;
    ~PixmanConverted()
    {
        if (S) pixman_image_unref(S);
        if (D) pixman_image_unref(D);
    }
};

// pixman's SRC composite between images over the same buffers.
Side PixmanSide(int pair, std::shared_ptr<const Source> from)
{
    auto c = std::make_shared<PixmanConverted>(from);
    c->S = pixman_image_create_bits(PixmanFormatOf(PairSrc[pair]), Width, Height, (uint32_t *)from->Src.data(),
                                    from->SrcPitch);
    c->D = pixman_image_create_bits(PixmanFormatOf(PairDst[pair]), Width, Height, (uint32_t *)c->Dst.data(),
                                    from->DstPitch);
    if (PairSrc[pair] == L8) {
        memset(&c->Indexed, 0, sizeof c->Indexed);
        for (int i = 0; i < 256; i++) {
            const PaletteColor &p = from->SrcFormat.Palette[i];
            c->Indexed.rgba[i] = 0xFF000000u | (uint32_t)p.Red << 16 | (uint32_t)p.Green << 8 | p.Blue;
        }
        pixman_image_set_indexed(c->S, &c->Indexed);
    }
    return {"pixman", [c] { pixman_image_composite32(PIXMAN_OP_SRC, c->S, nullptr, c->D, 0, 0, 0, 0, 0, 0, Width, Height); }};
}
#endif

void RunPair(benchmark::State &state, int pair)
{
    auto from = std::make_shared<const Source>(pair);
    const KernelSettings found = Kernels;
    std::vector<Side> sides = {MorvaSide("morva", from, found, 0, -1)};
    if (found.SimdLevel > 1) sides.push_back(MorvaSide("morva-sse2", from, found, 0, 1));
    if (found.SimdLevel > 0) sides.push_back(MorvaSide("morva-scalar", from, found, 0, 0));
    sides.push_back(MorvaSide("morva-general", from, found, 1, -1));
#if MORVA_BENCH_OTHERS
    auto failed = std::make_shared<bool>(false);
    sides.push_back(SdlSide(pair, from, failed));
    sides.push_back(PixmanSide(pair, from));
#endif
    benchcompare::RunSides(state, sides, (double)Width * Height);
    Kernels = found;
#if MORVA_BENCH_OTHERS
    if (*failed) state.SkipWithError(("SDL could not convert: " + std::string(SDL_GetError())).c_str());
#endif
}

const bool Registered = [] {
    for (int pair = 0; pair < PairCount; pair++)
        benchcompare::Register(std::string("convert/") + PairNames[pair], [pair](benchmark::State &s) { RunPair(s, pair); });
    return true;
}();

}  // namespace
