// PixelFormat: how the bits of a pixel hold red, green, blue and alpha, which
// bits belong to no channel, and the palette of one-byte formats. Built from
// DirectDraw formats, from channel masks or as one of the fixed formats of the
// loaders; colours are encoded into and decoded from pixel values with it.
#pragma once
#include <stdint.h>

struct PaletteColor {
    uint8_t Blue, Green, Red, Alpha;
};

struct PixelFormat {
    uint16_t ColorBitDepth;        // 8, 16, 24, 32
    uint16_t PixelByte;            // ColorBitDepth / 8; 1 is a palette format
    uint8_t RW, GW, BW, AW;        // channel widths, 0 for a missing channel
    uint8_t RL, GL, BL, AL;        // positions of each channel's lowest bit
    uint32_t RM, GM, BM, AM;       // channel masks
    uint32_t NM;                   // bits that belong to no channel
    PaletteColor Palette[256];
    uint8_t NL;                    // lowest bit of NM
    uint8_t NW;                    // run of set bits of NM from NL
};

// DirectDraw's 32-byte DDPIXELFORMAT, declared here so that the computing code
// needs no DirectDraw header (the target build checks the layout).
struct DDPixelFormatRecord {
    uint32_t Size;
    uint32_t Flags;
    uint32_t FourCC;
    uint32_t RGBBitCount;
    uint32_t RBitMask;
    uint32_t GBitMask;
    uint32_t BBitMask;
    uint32_t RGBAlphaBitMask;
};

enum {
    DDPF_RGB_FLAG = 0x40,
};

int MakePixelFormatFromDDPF(const DDPixelFormatRecord *dd, PixelFormat *format);
int MakePixelFormatFromMasks(PixelFormat *format, int bitDepth, uint32_t redMask,
                             uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
int MakeDDPixelFormat(DDPixelFormatRecord *dd, int bitDepth, uint32_t redMask,
                      uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);

// The fixed formats of the loaders; each fills only the fields it names.
int MakePalette8PixelFormat(PixelFormat *format);
int MakeGray8PixelFormat(PixelFormat *format);
int MakeXRGB8888PixelFormat(PixelFormat *format);
int MakeARGB8888PixelFormat(PixelFormat *format);
int MakeRGB888PixelFormat(PixelFormat *format);

PixelFormat *RecalcNoneMask(PixelFormat *format);
// 1 when the depth and the four channel masks agree.
int IsSamePixelFormat(const PixelFormat *a, const PixelFormat *b);

// Channel values are 0..255. A palette format answers the nearest palette entry.
uint32_t EncodePixel(const PixelFormat *format, int red, int green, int blue, int alpha);
// Any output may be null. A missing channel decodes as 0; every channel as
// 0..255, from the run of its width at its position (a mask's gaps ignored).
int DecodePixel(const PixelFormat *format, uint32_t value, int *red, int *green, int *blue,
                int *alpha);
uint32_t ConvertPixelValue(const PixelFormat *dst, const PixelFormat *src, uint32_t value);
