// One call of the conversion blit as its fuzz target reads it: this record
// first, as it lies in memory (the seed maker writes it the same way), every
// field cut to its range by the target. Short inputs read as zeros.
#pragma once
#include <stdint.h>

struct FuzzFormat {
    uint8_t Maker;        // which maker (see MakeFuzzFormat)
    uint8_t Depth;        // of the formats made from masks
    uint8_t PaletteSeed;  // every format gets a palette
    uint8_t Unused;
    uint32_t Masks[4];    // red, green, blue, alpha
};

struct ConvertCase {
    FuzzFormat Src, Dst, Alpha;
    uint8_t Width, Height;                   // of the source, from 1
    uint8_t Left, Top, RectWidth, RectHeight;  // the rectangle, inside the source
    uint8_t DstX, DstY;
    uint8_t SrcPad, DstPad, AlphaPad;        // bytes after each row
    uint8_t Mirror, KeyToAlpha, Dither, ZeroColor, AlphaFromRed, SkipKey, Remap;  // as given
    uint8_t KeyFrom;      // 0 Key; 1 the first pixel as it stands; 2 its colour 0x00RRGGBB
    uint8_t UseAlpha;     // odd: an alpha image
    uint8_t Simd, Mmx;
    uint8_t RawRect;      // odd: the corners below, for the refusals
    uint8_t SamePalette;  // odd: the destination gets the source's palette
    uint8_t Unused[2];
    uint32_t Key;
    uint32_t PixelSeed;
    int32_t Corners[4];
};

enum {
    FuzzFormatMasks,       // depth and masks as given
    FuzzFormatDDPF,        // the same through a DirectDraw record
    FuzzFormatPal8,
    FuzzFormatGray8,
    FuzzFormatXRGB8888,
    FuzzFormatARGB8888,
    FuzzFormatRGB888,
    FuzzFormatRGB565,
    FuzzFormatRGB555,
    FuzzFormatARGB1555,
    FuzzFormatARGB4444,
    FuzzFormatStandard,    // the MEMIMG standard formats, ten of them from here
    FuzzFormatCount = FuzzFormatStandard + 10,
};
