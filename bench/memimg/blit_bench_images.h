// The pixels of the blit benchmarks, the same for Morva and for the libraries
// drawn beside it, and where the draws go. Sources look like sprites of two
// shapes: discs (many short runs: opaque inside, translucent at the edge,
// transparent or of the key colour outside) and long opaque runs broken by
// transparent bands.
#pragma once
#include "compare.h"
#include "memimg/memimg.h"
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace blitbench {

// The screen, and the 32×32 sprites the non-interleaved benchmarks draw 300 of.
enum { ScreenW = 640, ScreenH = 480, SpriteSide = 32, Sprites = 300 };
enum Variant { VariantPlain, VariantBright, VariantAlpha, VariantKey, VariantPalette };
enum Shape { ShapeDiscs, ShapeRuns };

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

// Where one pass draws: the whole screen from (0, 0) (Side 0), or a grid of
// Side × Side sprites over the screen.
struct Placement {
    int Side;
    int Width() const { return Side ? Side : ScreenW; }
    int Height() const { return Side ? Side : ScreenH; }
    int Count() const { return Side ? (ScreenW / Side) * (ScreenH / Side) : 1; }
    void Position(int i, int *x, int *y) const
    {
        *x = Side ? (i % (ScreenW / Side)) * Side : 0;
        *y = Side ? (i / (ScreenW / Side)) * Side : 0;
    }
    double Pixels() const { return (double)Count() * Width() * Height(); }
    std::string Name() const { return Side ? "sprite" + std::to_string(Side) : "screen"; }
};

// Alpha of source pixel (x, y). Discs: one per cell of Cell pixels, of radius
// 13/32 of the cell with a soft edge. Runs: opaque but for a band a quarter of
// the period wide that moves along each row.
struct ShapeRecipe {
    Shape Kind;
    int Cell;
    uint32_t Alpha(int x, int y) const
    {
        if (Kind == ShapeRuns) return (x + 3 * y) % Cell < Cell / 4 ? 0 : 255;
        int dx = (x % Cell) * 2 - Cell + 1, dy = (y % Cell) * 2 - Cell + 1;
        int r2 = dx * dx + dy * dy;  // in half pixels
        int inner = Cell * 22 / 32, outer = Cell * 28 / 32;
        if (r2 <= inner * inner) return 255;
        if (r2 >= outer * outer) return 0;
        return (uint32_t)(255 * (outer * outer - r2) / (outer * outer - inner * inner));
    }
};

// Discs in 32-pixel cells on the screen, one per sprite; runs with a period
// of 160 pixels on the screen, of the sprite's side on a sprite.
inline ShapeRecipe ShapeFor(Shape shape, const Placement &at)
{
    if (shape == ShapeRuns) return {shape, at.Side ? at.Side : 160};
    return {shape, at.Side ? at.Side : 32};
}
inline const char *ShapeName(Shape shape) { return shape == ShapeRuns ? "runs" : "discs"; }

// The source as straight ARGB8888, the destination as XRGB8888.
inline uint32_t SourceArgb(const ShapeRecipe &s, int x, int y)
{
    return s.Alpha(x, y) << 24 | (Mix((uint32_t)(y * 4096 + x)) & 0xFFFFFF);
}
inline uint32_t DestXrgb(int x, int y) { return Mix((uint32_t)(y * 4096 + x) ^ 0x9E3779B9u) & 0xFFFFFF; }
inline uint16_t To565(uint32_t c) { return (uint16_t)((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x1F)); }
inline uint32_t Premultiply(uint32_t c)
{
    uint32_t a = c >> 24, r = (c >> 16 & 255) * a / 255, g = (c >> 8 & 255) * a / 255, b = (c & 255) * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

// The source in the other libraries' layouts: key colour where transparent
// for keyed sources, ARGB8888 (straight or premultiplied) for alpha sources,
// XRGB8888 or RGB565 otherwise.
enum SourceLayout { LayoutOpaque, LayoutKey, LayoutStraight, LayoutPremultiplied };
inline std::vector<uint32_t> Source32(const ShapeRecipe &s, int w, int h, SourceLayout layout)
{
    std::vector<uint32_t> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(s, x, y);
            v[(size_t)y * w + x] = layout == LayoutStraight        ? c
                                   : layout == LayoutPremultiplied ? Premultiply(c)
                                   : layout == LayoutKey && (c >> 24) == 0 ? Key32
                                                                           : c & 0xFFFFFF;
        }
    return v;
}
inline std::vector<uint16_t> Source16(const ShapeRecipe &s, int w, int h, SourceLayout layout)
{
    std::vector<uint16_t> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(s, x, y);
            v[(size_t)y * w + x] = layout == LayoutKey && (c >> 24) == 0 ? (uint16_t)Key16 : To565(c);
        }
    return v;
}

// Palette sources: 8-bit indices, index 0 the key where transparent, the
// others a colour of the palette's 255.
inline uint32_t PaletteArgb(int index) { return index ? Mix((uint32_t)index * 977u) & 0xFFFFFF : Key32; }
inline std::vector<uint8_t> Source8(const ShapeRecipe &s, int w, int h)
{
    std::vector<uint8_t> v((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            v[(size_t)y * w + x] = (SourceArgb(s, x, y) >> 24) == 0 ? 0 : (uint8_t)(1 + Mix((uint32_t)(y * 4096 + x)) % 255);
    return v;
}

// The destination's bytes: ScreenW × ScreenH pixels of 2 or 4 bytes, rows
// without padding. Every side draws into its own copy, put back before each pass.
inline std::vector<uint8_t> DestBytes(int bytesPerPixel)
{
    std::vector<uint8_t> v((size_t)ScreenW * ScreenH * bytesPerPixel);
    for (int y = 0; y < ScreenH; y++)
        for (int x = 0; x < ScreenW; x++) {
            uint32_t c = DestXrgb(x, y);
            if (bytesPerPixel == 4) memcpy(&v[((size_t)y * ScreenW + x) * 4], &c, 4);
            else {
                uint16_t p = To565(c);
                memcpy(&v[((size_t)y * ScreenW + x) * 2], &p, 2);
            }
        }
    return v;
}

// Morva's source image of a kind, variant and shape; with extras, its run
// codes are built.
inline void MakeSource(MEMIMG *img, int kind, int variant, const ShapeRecipe &s, int w, int h, int extras = 0)
{
    memset(img, 0, sizeof *img);
    const int alpha = variant == VariantAlpha;
    if (variant == VariantPalette) {
        SetupMEMIMG(img, w, h, -1, 0, kind, 1, 0, extras);
        for (int i = 0; i < 256; i++) {
            if (kind == MemImgColor32) ((uint32_t *)img->Palette)[i] = PaletteArgb(i);
            else ((uint16_t *)img->Palette)[i] = To565(PaletteArgb(i));
        }
        const std::vector<uint8_t> indices = Source8(s, w, h);
        for (int y = 0; y < h; y++) memcpy(img->Pixels + (size_t)y * img->Pitch, &indices[(size_t)y * w], (size_t)w);
        return;
    }
    SetupMEMIMG(img, w, h, -1, kind == MemImgColor16 ? Key16 : Key32, kind, 0, alpha, extras);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = SourceArgb(s, x, y), v;
            bool outside = (c >> 24) == 0;
            if (kind == MemImgColor32) v = alpha ? c : variant == VariantKey && outside ? Key32 : c & 0xFFFFFF;
            else if (alpha) v = To565(c) | (c >> 24) << 16;
            else v = variant == VariantKey && outside ? Key16 : To565(c);
            memcpy(img->Pixels + (size_t)y * img->Pitch + (size_t)x * img->Format->PixelByte, &v, img->Format->PixelByte);
        }
}

// Bytes on a 64-byte boundary (or as far past one as offset says), so that no
// side's buffers are placed better than another's.
struct AlignedBytes {
    std::vector<uint8_t> Store;
    uint8_t *Data = nullptr;
    size_t Size = 0;
    explicit AlignedBytes(size_t size, size_t offset = 0) : Store(size + 128), Size(size)
    {
        Data = Store.data() + ((64 - (uintptr_t)Store.data() % 64) % 64) + offset % 64;
    }
};

// A side's destination: its own bytes and the pristine ones they are reset from.
struct DestCopy {
    std::vector<uint8_t> Pristine;
    AlignedBytes Work;
    explicit DestCopy(int bytesPerPixel) : Pristine(DestBytes(bytesPerPixel)), Work(Pristine.size()) { Reset(); }
    void Reset() { memcpy(Work.Data, Pristine.data(), Work.Size); }
};

// The triangle benchmarks' images: the discs of 32-pixel cells, on the
// screen and as sprites, in Morva's images, without interleaving.
const ShapeRecipe Discs32 = {ShapeDiscs, 32};
inline uint32_t SourceArgb(int x, int y) { return SourceArgb(Discs32, x, y); }
inline void SpritePosition(int i, int *x, int *y) { Placement{SpriteSide}.Position(i, x, y); }
inline void MakeSource(MEMIMG *img, int kind, int variant, int w, int h) { MakeSource(img, kind, variant, Discs32, w, h); }
inline void MakeDest(MEMIMG *img, int kind)
{
    memset(img, 0, sizeof *img);
    const int bpp = kind == MemImgColor32 ? 4 : 2;
    SetupMEMIMG(img, ScreenW, ScreenH, ScreenW * bpp, 0, kind, 0, 0, 0);
    const std::vector<uint8_t> bytes = DestBytes(bpp);
    memcpy(img->Pixels, bytes.data(), bytes.size());
}
inline void SetPixelCounters(benchmark::State &state, double pixelsPerIteration)
{
    state.counters["pixels/s"] = benchmark::Counter(pixelsPerIteration * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// Morva's image over a side's own destination bytes.
struct MorvaDest {
    DestCopy Dest;
    MEMIMG Img;
    explicit MorvaDest(int kind) : Dest(kind == MemImgColor32 ? 4 : 2)
    {
        memset(&Img, 0, sizeof Img);
        Img.Pixels = Dest.Work.Data;
        SetupMEMIMG(&Img, ScreenW, ScreenH, ScreenW * (kind == MemImgColor32 ? 4 : 2), 0, kind, 0, 0, 0);
    }
    ~MorvaDest() { FreeMEMIMG(&Img); }
};

inline const char *ModeName(int mode)
{
    static const char *names[] = {"copy", "alpha", "add", "subtract", "multiply"};
    return names[mode];
}

inline const char *VariantName(int variant)
{
    static const char *names[] = {"", "/bright", "/alpha", "/key", "/palette"};
    return names[variant];
}

}  // namespace blitbench
