// Images shared by the blit benchmarks and their comparisons with other
// libraries: the same pixels for everyone. Sources look like sprites: discs
// of random colours, opaque inside, translucent at the edge, transparent (or
// of the key colour) outside.
#pragma once
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/blit_decision.h"
#include "memimg/memimg.h"
#include "memimg/memimg_state.h"
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>
#include <string>

namespace blitbench {

enum { ScreenW = 640, ScreenH = 480, SpriteSide = 32, Sprites = 300 };
enum Variant { VariantPlain, VariantBright, VariantAlpha, VariantKey };

const uint32_t Key32 = 0x00FF00FF, Key16 = 0xF81F;
const uint32_t BenchBright = 0x00C0A080;

inline uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// Alpha of pixel (x, y) in its 32×32 cell: a disc of radius 13 with a soft edge.
inline uint32_t SpriteAlpha(int x, int y)
{
    int dx = (x % SpriteSide) * 2 - SpriteSide + 1, dy = (y % SpriteSide) * 2 - SpriteSide + 1;
    int r2 = dx * dx + dy * dy;  // in half pixels
    if (r2 <= 22 * 22) return 255;
    if (r2 >= 28 * 28) return 0;
    return (uint32_t)(255 * (28 * 28 - r2) / (28 * 28 - 22 * 22));
}

// The source's pixels as ARGB8888 (alpha from the disc) for everybody.
inline uint32_t SourceArgb(int x, int y)
{
    return SpriteAlpha(x, y) << 24 | (Mix((uint32_t)(y * 4096 + x)) & 0xFFFFFF);
}
inline uint32_t DestXrgb(int x, int y) { return Mix((uint32_t)(y * 4096 + x) ^ 0x9E3779B9u) & 0xFFFFFF; }
inline uint16_t To565(uint32_t c) { return (uint16_t)((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x1F)); }

// Morva's images of the source and destination for a kind and variant.
inline void MakeSource(MEMIMG *img, int kind, int variant, int w, int h)
{
    memset(img, 0, sizeof *img);
    const int alpha = variant == VariantAlpha;
    SetupMEMIMG(img, w, h, -1, kind == MemImgColor16 ? Key16 : Key32, kind, 0, alpha, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(x, y), v;
            bool outside = (c >> 24) == 0;
            if (kind == MemImgColor32) v = alpha ? c : variant == VariantKey && outside ? Key32 : c & 0xFFFFFF;
            else if (alpha) v = To565(c) | (c >> 24) << 16;
            else v = variant == VariantKey && outside ? Key16 : To565(c);
            memcpy(img->Pixels + (size_t)y * img->Pitch + (size_t)x * img->Format->PixelByte, &v, img->Format->PixelByte);
        }
}

inline void MakeDest(MEMIMG *img, int kind)
{
    memset(img, 0, sizeof *img);
    SetupMEMIMG(img, ScreenW, ScreenH, -1, 0, kind, 0, 0, 0);
    for (int y = 0; y < ScreenH; y++)
        for (int x = 0; x < ScreenW; x++) {
            uint32_t c = DestXrgb(x, y), v = kind == MemImgColor32 ? c : To565(c);
            memcpy(img->Pixels + (size_t)y * img->Pitch + (size_t)x * img->Format->PixelByte, &v, img->Format->PixelByte);
        }
}

// Where sprite i of an iteration goes: a grid over the screen.
inline void SpritePosition(int i, int *x, int *y)
{
    *x = (i % 20) * SpriteSide;
    *y = (i / 20) * SpriteSide;
}

inline void SetPixelCounters(benchmark::State &state, double pixelsPerIteration)
{
    state.counters["pixels/s"] = benchmark::Counter(pixelsPerIteration * (double)state.iterations(), benchmark::Counter::kIsRate);
}

inline const char *ModeName(int mode)
{
    static const char *names[] = {"copy", "alpha", "add", "subtract", "multiply"};
    return names[mode];
}
inline const char *VariantName(int variant)
{
    static const char *names[] = {"", "/bright", "/alpha", "/key"};
    return names[variant];
}

}  // namespace blitbench
