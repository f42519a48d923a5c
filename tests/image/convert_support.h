// Helpers of the conversion tests: named formats, images in blocks of exactly
// their size (so AddressSanitizer sees any step outside), one-call conversions
// with every option off unless asked, and the switches put back after a test.
#pragma once
#include "core/kernel_settings.h"
#include "image/convert_blt.h"
#include "image/pixel_format.h"
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <vector>

// The values index MakeTestFormat's switch; TfCount has no case there, so it and any value past it
// give an all-zero format.
enum TestFormat {
    TfPal8, TfRGB565, TfRGB555, TfARGB1555, TfRGB888, TfXRGB8888, TfARGB8888,
    TfARGB4444, TfBGR565, TfXBGR8888, TfABGR8888, TfNoGreen32, TfA8Gray16,
    // Colours with unused bits above them, with and without an alpha bit there.
    TfX4R4G4B4, TfA1R4G4B4, TfX2R6G8B8, TfA1R6G8B8, TfCount
};

inline PixelFormat MakeTestFormat(int which)
{
    PixelFormat f;
    // Zeroing first leaves at 0 every field that the maker below does not set, and an unknown
    // value gets only this.
    memset(&f, 0, sizeof f);
    switch (which) {
    case TfPal8:
        MakePalette8PixelFormat(&f);
        // Green alone (255 - i) differs for all 256 entries. Red and blue wrap modulo 256, e.g.
        // index 40 gives red 280, stored as 24. Alpha stays 0.
        for (int i = 0; i < 256; i++)
            f.Palette[i] = {(uint8_t)(i * 7), (uint8_t)(255 - i), (uint8_t)(i * 13 + 5), 0};
        break;
    case TfRGB565: MakePixelFormatFromMasks(&f, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case TfRGB555: MakePixelFormatFromMasks(&f, 16, 0x7C00, 0x03E0, 0x001F, 0); break;
    case TfARGB1555: MakePixelFormatFromMasks(&f, 16, 0x7C00, 0x03E0, 0x001F, 0x8000); break;
    case TfRGB888: MakeRGB888PixelFormat(&f); break;
    case TfXRGB8888: MakeXRGB8888PixelFormat(&f); break;
    case TfARGB8888: MakeARGB8888PixelFormat(&f); break;
    case TfARGB4444: MakePixelFormatFromMasks(&f, 16, 0x0F00, 0x00F0, 0x000F, 0xF000); break;
    case TfBGR565: MakePixelFormatFromMasks(&f, 16, 0x001F, 0x07E0, 0xF800, 0); break;
    case TfXBGR8888: MakePixelFormatFromMasks(&f, 32, 0xFF, 0xFF00, 0xFF0000, 0); break;
    case TfABGR8888: MakePixelFormatFromMasks(&f, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000); break;
    case TfNoGreen32: MakePixelFormatFromMasks(&f, 32, 0xFF0000, 0, 0xFF, 0); break;
    case TfA8Gray16: MakePixelFormatFromMasks(&f, 16, 0x00FF, 0, 0, 0xFF00); break;
    case TfX4R4G4B4: MakePixelFormatFromMasks(&f, 16, 0x0F00, 0x00F0, 0x000F, 0); break;
    case TfA1R4G4B4: MakePixelFormatFromMasks(&f, 16, 0x0F00, 0x00F0, 0x000F, 0x1000); break;
    case TfX2R6G8B8: MakePixelFormatFromMasks(&f, 24, 0x3F0000, 0xFF00, 0xFF, 0); break;
    // The 24-bit layouts leave bits 22 and 23 above red's 0x3F0000; here bit 22 is alpha and bit
    // 23 stays unused.
    case TfA1R6G8B8: MakePixelFormatFromMasks(&f, 24, 0x3F0000, 0xFF00, 0xFF, 0x400000); break;
    }
    return f;
}

// An image in a block of exactly Pitch × Height bytes.
struct TestImage {
    PixelFormat Format;
    int Width, Height, Pitch;
    std::vector<uint8_t> Bytes;
    // Pitch 0 means rows with no padding: width 3 of a 3-byte format gives 9, so a 3 × 2 image
    // holds 18 zeroed bytes. Pitch is declared before Bytes, so it is set before Bytes uses it;
    // reordering the members would size the block from an unset value.
    TestImage(const PixelFormat &f, int w, int h, int pitch = 0)
        : Format(f), Width(w), Height(h), Pitch(pitch ? pitch : w * f.PixelByte), Bytes((size_t)Pitch * h)
    {
    }
    // Offsets are computed in size_t so a large y × Pitch does not overflow int; coordinates are
    // not checked.
    uint8_t *At(int x, int y) { return Bytes.data() + (size_t)y * Pitch + (size_t)x * Format.PixelByte; }
    uint32_t Get(int x, int y)
    {
        // Only PixelByte bytes are copied into a zeroed word, so the bytes of v past them stay 0.
        uint32_t v = 0;
        memcpy(&v, At(x, y), Format.PixelByte);
        return v;
    }
    // Only the first PixelByte bytes of v are written; the rest of v is dropped.
    void Set(int x, int y, uint32_t v) { memcpy(At(x, y), &v, Format.PixelByte); }
    void Fill(uint8_t byte) { memset(Bytes.data(), byte, Bytes.size()); }
    void FillRandom(uint32_t seed)
    {
        for (uint8_t &b : Bytes) {
            // A linear congruential step; the top byte is taken because the low bits of such a
            // generator repeat with short periods. The same seed always gives the same bytes.
            seed = seed * 1664525u + 1013904223u;
            b = (uint8_t)(seed >> 24);
        }
    }
};

struct ConvertOptions {
    // Every field defaults to 0 or null, so a default object turns every option off; ConvertRect
    // passes them in BltConvertPixelFormat's argument order.
    int Mirror = 0, KeyToAlpha = 0;
    uint32_t Key = 0;
    int Dither = 0, ZeroColor = 0, AlphaFromRed = 0, SkipKey = 0, Remap = 0;
    TestImage *AlphaImage = nullptr;
};

inline int ConvertRect(TestImage &dst, TestImage &src, IntRect r, int dx = 0, int dy = 0,
                       const ConvertOptions &o = ConvertOptions())
{
    // Without an alpha image the blit gets a null block, pitch 0 and a null format. r is in source
    // coordinates; dx and dy place its corner in the destination.
    return BltConvertPixelFormat(dst.Bytes.data(), dst.Pitch, &dst.Format, src.Bytes.data(), src.Pitch,
                                 &src.Format, o.AlphaImage ? o.AlphaImage->Bytes.data() : nullptr,
                                 o.AlphaImage ? o.AlphaImage->Pitch : 0, o.AlphaImage ? &o.AlphaImage->Format : nullptr,
                                 dx, dy, &r, o.Mirror, o.KeyToAlpha, o.Key, o.Dither, o.ZeroColor, o.AlphaFromRed,
                                 o.SkipKey, o.Remap);
}

inline int ConvertAll(TestImage &dst, TestImage &src, const ConvertOptions &o = ConvertOptions())
{
    // The rectangle is the whole source, placed at the destination's origin.
    return ConvertRect(dst, src, IntRect{0, 0, src.Width, src.Height}, 0, 0, o);
}

// Puts the blit's switches back as the processor and the build set them.
struct ConvertSwitches {
    // Copied when the object is made, so declare it before changing Kernels.
    KernelSettings Saved = Kernels;
    // Restoring in the destructor also runs when a failed ASSERT returns from the test early.
    ~ConvertSwitches() { Kernels = Saved; }
};
