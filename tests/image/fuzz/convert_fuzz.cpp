// Fuzz target of the conversion blit: fuzzed formats (any masks, the fixed
// formats, the MEMIMG formats, through a DirectDraw record), palettes,
// options, rectangles and pitches, in images of exactly their size. Each
// call must
// - write nothing outside the destination's rectangle (row ends included)
//   and nothing at all into the source or the alpha image;
// - give, with the vector and MMX forms, its scalar forms' bytes;
// - give the general path's bytes (forced), except where an exact format pair
//   takes the call: there each pixel follows the pair's own rule;
// - give in place, where pixel sizes allow, what it gives into another buffer;
// - refuse an empty, inverted or oversized rectangle (any corners) with -1.
#include "convert_case.h"
#include "fuzz_support.h"
#include "core/kernel_settings.h"
#include "image/convert_blt.h"
#include "image/pixel_access.h"
#include "memimg/memimg.h"
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// Never returns; every failed check reports through FuzzFail under this target's name.
[[noreturn]] void Fail(const char *what) { FuzzFail("convert_fuzz", what); }

PixelFormat MakeFuzzFormat(const FuzzFormat &recipe)
{
    PixelFormat f;
    memset(&f, 0, sizeof f);
    const uint32_t *m = recipe.Masks;
    // Maker is reduced modulo FuzzFormatCount (21), so any byte picks a maker.
    const int maker = recipe.Maker % FuzzFormatCount;
    switch (maker) {
    case FuzzFormatMasks: MakePixelFormatFromMasks(&f, recipe.Depth, m[0], m[1], m[2], m[3]); break;
    case FuzzFormatDDPF: {
        DDPixelFormatRecord dd;
        MakeDDPixelFormat(&dd, recipe.Depth, m[0], m[1], m[2], m[3]);
        MakePixelFormatFromDDPF(&dd, &f);
        break;
    }
    case FuzzFormatPal8: MakePalette8PixelFormat(&f); break;
    case FuzzFormatGray8: MakeGray8PixelFormat(&f); break;
    case FuzzFormatXRGB8888: MakeXRGB8888PixelFormat(&f); break;
    case FuzzFormatARGB8888: MakeARGB8888PixelFormat(&f); break;
    case FuzzFormatRGB888: MakeRGB888PixelFormat(&f); break;
    case FuzzFormatRGB565: MakePixelFormatFromMasks(&f, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case FuzzFormatRGB555: MakePixelFormatFromMasks(&f, 16, 0x7C00, 0x03E0, 0x001F, 0); break;
    case FuzzFormatARGB1555: MakePixelFormatFromMasks(&f, 16, 0x7C00, 0x03E0, 0x001F, 0x8000); break;
    case FuzzFormatARGB4444: MakePixelFormatFromMasks(&f, 16, 0x0F00, 0x00F0, 0x000F, 0xF000); break;
    default: {
        // i runs from 0 to 9. Values 0 to 7 pass i / 4 with two flags from i's low bits, e.g. 5
        // gives (1, true, false); 8 gives MemImgMono8 and 9 MemImgDepth16.
        const int i = maker - FuzzFormatStandard;
        f = *GetStandardPixelFormat(i < 8 ? i / 4 : i == 8 ? MemImgMono8 : MemImgDepth16, i % 4 < 2, i % 2 == 0);
        break;
    }
    }
    // Every format but Gray8 has its palette replaced, alpha included, from a seed derived from
    // PaletteSeed; Gray8's palette is left as its maker left it.
    if (maker != FuzzFormatGray8) {
        uint32_t s = recipe.PaletteSeed * 2654435761u + 1;
        for (PaletteColor &c : f.Palette) {
            uint32_t v = FuzzNext(s);
            c = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
        }
    }
    return f;
}

struct Image {
    PixelFormat Format;
    int Width, Height, Bytes, Pitch;
    std::vector<uint8_t> Pixels;  // exactly Pitch × Height
    // Bytes counts a format of 0 pixel bytes as 1, so Pitch and At stay meaningful. Each row has
    // pad extra bytes, e.g. width 3 of 2 bytes with pad 5 gives pitch 11.
    Image(const PixelFormat &f, int w, int h, int pad)
        : Format(f), Width(w), Height(h), Bytes(f.PixelByte ? f.PixelByte : 1), Pitch(w * Bytes + pad),
          Pixels((size_t)Pitch * h)
    {
    }
    uint8_t *At(int x, int y) { return Pixels.data() + (size_t)y * Pitch + (size_t)x * Bytes; }
    // At most 4 bytes are read.
    uint32_t Get(int x, int y) { return LoadPixel(At(x, y), Bytes > 4 ? 4 : Bytes); }
};

struct Options {
    int Mirror, KeyToAlpha, Dither, ZeroColor, AlphaFromRed, SkipKey, Remap;
    uint32_t Key;
};

int Convert(Image &dst, int dstX, int dstY, const Image &src, const Image *alpha, const IntRect &r, const Options &o)
{
    // When there is no alpha image, the blit gets a null block, pitch 0 and a null format.
    return BltConvertPixelFormat(dst.Pixels.data(), dst.Pitch, &dst.Format, src.Pixels.data(), src.Pitch, &src.Format,
                                 alpha ? alpha->Pixels.data() : nullptr, alpha ? alpha->Pitch : 0,
                                 alpha ? &alpha->Format : nullptr, dstX, dstY, &r, o.Mirror, o.KeyToAlpha, o.Key,
                                 o.Dither, o.ZeroColor, o.AlphaFromRed, o.SkipKey, o.Remap);
}

// Bytes outside the rectangle (x, y, w, h) of whole pixels are as before.
void CheckOutside(const Image &img, const std::vector<uint8_t> &before, int x, int y, int w, int h, const char *what)
{
    // Row padding always counts as outside. With x 1, w 2 and 2-byte pixels, only bytes 2 to 5 of
    // rows y to y + h - 1 may change; every other byte must match before.
    for (int row = 0; row < img.Height; row++)
        for (int i = 0; i < img.Pitch; i++) {
            const size_t at = (size_t)row * img.Pitch + i;
            const bool inside = row >= y && row < y + h && i >= x * img.Bytes && i < (x + w) * img.Bytes;
            if (!inside && img.Pixels[at] != before[at]) Fail(what);
        }
}

// ---- the exact format pairs, by their own rules ---------------------------

bool Is(const PixelFormat &f, int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return f.ColorBitDepth == depth && f.RM == r && f.GM == g && f.BM == b && f.AM == a;
}
// Depth 8 alone is enough, so gray and 8-bit mask formats count as palette sources too.
bool IsPal8(const PixelFormat &f) { return f.ColorBitDepth == 8; }
bool IsRGB565(const PixelFormat &f) { return Is(f, 16, 0xF800, 0x07E0, 0x001F, 0); }
bool IsRGB555(const PixelFormat &f) { return Is(f, 16, 0x7C00, 0x03E0, 0x001F, 0); }
bool IsARGB1555(const PixelFormat &f) { return Is(f, 16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
bool IsRGB888(const PixelFormat &f) { return Is(f, 24, 0xFF0000, 0xFF00, 0xFF, 0); }
bool IsXRGB8888(const PixelFormat &f) { return Is(f, 32, 0xFF0000, 0xFF00, 0xFF, 0); }
bool IsARGB8888(const PixelFormat &f) { return Is(f, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }
bool IsAny32RGB(const PixelFormat &f)
{
    // Like XRGB8888, but alpha bits are allowed, only in the top byte.
    return f.ColorBitDepth == 32 && f.RM == 0xFF0000 && f.GM == 0xFF00 && f.BM == 0xFF && (f.AM & 0xFFFFFF) == 0;
}

// Keeps the top 5, 6 and 5 bits of 0x00RRGGBB: 0xFFFFFF gives 0xFFFF.
uint32_t To565(uint32_t v) { return (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x1F); }
uint32_t To555(uint32_t v) { return (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x1F); }
// The low bits come back as 0: 0xFFFF gives 0xF8FCF8.
uint32_t Widen565(uint32_t v) { return (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x1F) << 3; }
// Red and the top 5 green bits move down one place, dropping green's lowest bit: 0xFFFF gives
// 0x7FFF.
uint32_t Narrow565(uint32_t v) { return (v & 0xFFC0) >> 1 | (v & 0x1F); }

enum Pair {
    NoPair, Pal8To565, Pal8To555, Pal8ToX8888, Pal8To1555Key, Pal8To8888Key, Rgb888To565, Rgb888To555, Rgb888To32,
    Rgb888To1555Key, Rgb888To8888Key, X8888To565, Rgb565To1555Key, Rgb565To888, Rgb565ToX8888, Rgb565To555,
    Rgb555To565,
};

// The pair that takes the call, in the order they are tried.
Pair FindPair(const PixelFormat &s, const PixelFormat &d, int keyed)
{
    struct Row {
        bool (*Src)(const PixelFormat &);
        bool (*Dst)(const PixelFormat &);
        int Keyed;
        Pair Which;
    } rows[] = {
        {IsPal8, IsRGB565, 0, Pal8To565},          {IsPal8, IsRGB555, 0, Pal8To555},
        {IsPal8, IsXRGB8888, 0, Pal8ToX8888},      {IsPal8, IsARGB1555, 1, Pal8To1555Key},
        {IsPal8, IsARGB8888, 1, Pal8To8888Key},    {IsRGB888, IsRGB565, 0, Rgb888To565},
        {IsRGB888, IsRGB555, 0, Rgb888To555},      {IsRGB888, IsAny32RGB, 0, Rgb888To32},
        {IsRGB888, IsARGB1555, 1, Rgb888To1555Key}, {IsRGB888, IsARGB8888, 1, Rgb888To8888Key},
        {IsXRGB8888, IsRGB565, 0, X8888To565},     {IsRGB565, IsARGB1555, 1, Rgb565To1555Key},
        {IsRGB565, IsRGB888, 0, Rgb565To888},      {IsRGB565, IsXRGB8888, 0, Rgb565ToX8888},
        {IsRGB565, IsRGB555, 0, Rgb565To555},      {IsRGB555, IsRGB565, 0, Rgb555To565},
    };
    // A row matches only when keyed equals its Keyed exactly; the first match in table order wins.
    for (const Row &r : rows)
        if (r.Keyed == keyed && r.Src(s) && r.Dst(d)) return r.Which;
    return NoPair;
}

// v: the source pixel, or for a palette source the entry as 0xAARRGGBB.
uint32_t PairRule(Pair p, uint32_t v, uint32_t key)
{
    switch (p) {
    case Pal8To565: case Rgb888To565: case X8888To565: return To565(v);
    // Every pixel gets bit 15 set.
    case Pal8To555: case Rgb888To555: return 0x8000 | To555(v);
    case Pal8ToX8888: case Rgb888To32: return v | 0xFF000000;
    // The key is compared with the whole 0xAARRGGBB entry, alpha included; bit 24 of the entry
    // also sets bit 15.
    case Pal8To1555Key: return To555(v) | (v != key ? 0x8000 : 0) | (v >> 9 & 0x8000);
    // A pixel equal to the key is kept as read, top byte included; any other gets 0xFF in the top
    // byte.
    case Pal8To8888Key: case Rgb888To8888Key: return v != key ? v | 0xFF000000 : v;
    // Key and pixel are compared after both are cut to 555, so colours that differ only in dropped
    // low bits count as the key.
    case Rgb888To1555Key: return To555(v) | (To555(v) != To555(key) ? 0x8000 : 0);
    case Rgb565To1555Key: return Narrow565(v) | (Narrow565(v) != To555(key) ? 0x8000 : 0);
    case Rgb565To888: case Rgb565ToX8888: return Widen565(v);
    case Rgb565To555: return Narrow565(v);
    // Red and green move up one place, and green's lowest bit also fills the new lowest green bit:
    // 0x7FFF gives 0xFFFF.
    case Rgb555To565: return (v & 0x7FE0) << 1 | (v & 0x3F);
    default: return 0;
    }
}

// Pixels of 1 to 4 bytes; the checks below expect other sizes to write nothing.
bool ValidBytes(int b) { return b >= 1 && b <= 4; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ConvertCase c;
    memset(&c, 0, sizeof c);
    // An input shorter than the record leaves the rest 0; bytes past the record are ignored.
    memcpy(&c, data, size < sizeof c ? size : sizeof c);
    // Restored before the in-place step and at the end.
    const KernelSettings saved = Kernels;

    const PixelFormat sf = MakeFuzzFormat(c.Src);
    PixelFormat df = MakeFuzzFormat(c.Dst);
    const PixelFormat af = MakeFuzzFormat(c.Alpha);
    // Copied after both makers ran, over the destination's seeded palette.
    if (c.SamePalette & 1) memcpy(df.Palette, sf.Palette, sizeof df.Palette);

    // The source is 1 to 24 by 1 to 8 pixels. left stays below the width, and w runs from 1 to sw
    // - left, which keeps the rectangle inside. Width 30 gives sw 7; Left 9 then gives left 2, and
    // w runs from 1 to 5.
    const int sw = c.Width % 24 + 1, sh = c.Height % 8 + 1;
    const int left = c.Left % sw, top = c.Top % sh;
    const int w = c.RectWidth % (sw - left) + 1, h = c.RectHeight % (sh - top) + 1;
    const int dx = c.DstX % 5, dy = c.DstY % 4;
    Image src(sf, sw, sh, c.SrcPad % 8), alpha(af, sw, sh, c.AlphaPad % 8);
    // At least 2 columns right of the rectangle and 1 row below it, plus padding, give
    // CheckOutside bytes where a stray write shows.
    Image dst(df, dx + w + 2, dy + h + 1, c.DstPad % 8);

    uint32_t seed = c.PixelSeed | 1;
    for (uint8_t &b : src.Pixels) b = (uint8_t)FuzzNext(seed);
    for (uint8_t &b : alpha.Pixels) b = (uint8_t)FuzzNext(seed);
    for (uint8_t &b : dst.Pixels) b = (uint8_t)FuzzNext(seed);
    // Many pixels equal to the first one of the rectangle, so that keys meet them.
    if (ValidBytes(sf.PixelByte))
        for (int y = top; y < top + h; y++)
            for (int x = left; x < left + w; x++)
                if (FuzzNext(seed) % 3 == 0) memcpy(src.At(x, y), src.At(left, top), sf.PixelByte);

    // ZeroColor and AlphaFromRed are on only for byte values with remainder 1 modulo 5, so they
    // are mostly off.
    Options o = {c.Mirror % 3, c.KeyToAlpha % 3, c.Dither % 4, c.ZeroColor % 5 == 1, c.AlphaFromRed % 5 == 1,
                 c.SkipKey % 3, c.Remap % 3, c.Key};
    // Sources of a pixel size the blit does not write get 0 as their first pixel.
    const uint32_t first = ValidBytes(sf.PixelByte) ? src.Get(left, top) : 0;
    if (c.KeyFrom % 3 == 1) {
        o.Key = first;
    } else if (c.KeyFrom % 3 == 2) {
        int r = 0, g = 0, b = 0;
        if (sf.PixelByte == 1) {
            // For a 1-byte source the first pixel's low byte indexes the source palette.
            const PaletteColor &e = sf.Palette[first & 0xFF];
            r = e.Red, g = e.Green, b = e.Blue;
        } else {
            DecodePixel(&sf, first, &r, &g, &b, nullptr);
        }
        // Checks DecodePixel's channel range for every format that reaches here.
        if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) Fail("a channel decoded outside 0 to 255");
        o.Key = (uint32_t)(r << 16 | g << 8 | b);
    }
    const Image *alphaImage = c.UseAlpha & 1 ? &alpha : nullptr;
    const std::vector<uint8_t> srcBefore = src.Pixels, alphaBefore = alpha.Pixels, dstBefore = dst.Pixels;

    // Any corners: what the blit cannot read must be refused before anything.
    if (c.RawRect & 1) {
        const IntRect raw = {c.Corners[0], c.Corners[1], c.Corners[2], c.Corners[3]};
        // Width and height are computed in 64 bits: corners of INT32_MIN and INT32_MAX give
        // 4,294,967,295, which would overflow int.
        const int64_t rw = (int64_t)raw.right - raw.left, rh = (int64_t)raw.bottom - raw.top;
        // Rectangles that pass this test are not run, and the input ends here either way.
        if (rw <= 0 || rh <= 0 || rw > INT32_MAX || rh > INT32_MAX) {
            if (Convert(dst, dx, dy, src, alphaImage, raw, o) != -1) Fail("an empty or oversized rectangle not refused");
            if (dst.Pixels != dstBefore) Fail("a refused rectangle wrote");
        }
        return 0;
    }

    const IntRect r = {left, top, left + w, top + h};
    // The blit may write only when both pixel sizes are 1 to 4 bytes.
    const bool writes = ValidBytes(sf.PixelByte) && ValidBytes(df.PixelByte);

    // The vector and MMX forms as the case asks, then the scalar forms.
    Kernels.Reference = 0;
    // The blit starts at the highest level the build and processor run.
    Kernels.SimdLevel = c.Simd % 3 < saved.SimdLevel ? c.Simd % 3 : saved.SimdLevel;
    Kernels.Mmx = c.Mmx & 1;
    const int result = Convert(dst, dx, dy, src, alphaImage, r, o);
    const std::vector<uint8_t> fast = dst.Pixels;
    if (src.Pixels != srcBefore || alpha.Pixels != alphaBefore) Fail("the source or the alpha image changed");
    CheckOutside(dst, dstBefore, dx, dy, w, h, "a write outside the destination's rectangle");
    if (!writes && fast != dstBefore) Fail("pixels of no size this blit knows were written");

    // Each run starts from the same destination bytes, so the results compare byte for byte.
    dst.Pixels = dstBefore;
    Kernels.SimdLevel = 0;
    Kernels.Mmx = 0;
    if (Convert(dst, dx, dy, src, alphaImage, r, o) != result || dst.Pixels != fast)
        Fail("the vector or MMX forms differ from the scalar forms");

    // The general path, forced: equal, unless an exact pair takes the call.
    dst.Pixels = dstBefore;
    // Forces the general path.
    Kernels.Reference = 1;
    if (Convert(dst, dx, dy, src, alphaImage, r, o) != result) Fail("the general path gives another result");
    CheckOutside(dst, dstBefore, dx, dy, w, h, "the general path wrote outside the destination's rectangle");
    // These conditions decide whether an exact pair can take the call: alpha reaching an alpha
    // destination, keying and skipping. Outside them the forced general path must give the fast
    // bytes.
    const bool alphaIn = df.AM != 0 && ((alphaImage && ValidBytes(af.PixelByte)) || sf.AM != 0);
    const int keyed = o.KeyToAlpha != 0 && !alphaIn && df.AM != 0 && !o.AlphaFromRed;
    const bool skip = o.SkipKey != 0 && !alphaIn && !o.Mirror;
    // Dither 0 or 3 still allows a pair; 1 and 2 never do.
    const bool pairs = writes && (o.Dither != 1 && o.Dither != 2) && !o.ZeroColor && !o.AlphaFromRed && !o.Mirror &&
                       !(alphaImage && ValidBytes(af.PixelByte)) && !skip;
    const Pair pair = pairs ? FindPair(sf, df, keyed) : NoPair;
    if (pair == NoPair) {
        if (dst.Pixels != fast) Fail("a fast path differs from the general path");
    } else {
        std::vector<uint8_t> general = dst.Pixels;
        // The fast run's bytes are checked against the rule, then the general run's bytes are put
        // back.
        dst.Pixels = fast;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint32_t v = src.Get(left + x, top + y);
                // A 1-byte source's pixel is replaced by its palette entry as 0xAARRGGBB, the form
                // PairRule expects.
                if (sf.PixelByte == 1) {
                    const PaletteColor &e = sf.Palette[v];
                    v = (uint32_t)e.Alpha << 24 | (uint32_t)e.Red << 16 | (uint32_t)e.Green << 8 | e.Blue;
                }
                if (dst.Get(dx + x, dy + y) != PairRule(pair, v, o.Key)) Fail("an exact pair differs from its rule");
            }
        dst.Pixels = general;
    }

    // In place: the source's own bytes read and written through the
    // destination format, as into a separate copy of them.
    if (writes && sf.PixelByte == df.PixelByte && !o.Mirror) {
        // Default switches, so this step runs what the processor and build select.
        Kernels = saved;
        // apart and inPlace both start as the source's bytes, read through the destination format.
        // Writing to (left, top) puts each pixel back where it was read.
        Image apart = src, inPlace = src;
        apart.Format = inPlace.Format = df;
        const int a = Convert(apart, left, top, src, alphaImage, r, o);
        // The same buffer is both source and destination here.
        const int b = BltConvertPixelFormat(inPlace.Pixels.data(), inPlace.Pitch, &df, inPlace.Pixels.data(),
                                            inPlace.Pitch, &sf, alphaImage ? alpha.Pixels.data() : nullptr,
                                            alphaImage ? alpha.Pitch : 0, alphaImage ? &af : nullptr, left, top, &r,
                                            o.Mirror, o.KeyToAlpha, o.Key, o.Dither, o.ZeroColor, o.AlphaFromRed,
                                            o.SkipKey, o.Remap);
        if (a != b || apart.Pixels != inPlace.Pixels) Fail("in place differs from into another buffer");
    }
    Kernels = saved;
    return 0;
}
