// The pixel-format conversion blit: one rectangle from a buffer in any
// PixelFormat into a buffer in any other, with mirroring, alpha from the
// source, a separate alpha image or the red channel, a key colour that becomes
// transparent alpha or is skipped, dithering and palette remapping. Images
// become surfaces, surfaces are captured into graphs and MEMIMGs converted
// through it, so common format pairs have fast paths beside the general one.
#pragma once
#include "core/rect.h"
#include "image/pixel_format.h"
#include <stdint.h>

enum ConvertDitherMode {
    ConvertDitherNone = 0,
    ConvertDitherOrdered = 1,      // 4×4 Bayer thresholds
    ConvertDitherAccumulated = 2,  // dropped bits carried from pixel to pixel
};

// -1 for an empty (or inverted) rectangle; the highest index for an 8-bit to
// 8-bit copy; otherwise 0. Buffers, pitches and rectangles are trusted: the
// rectangle lies inside the source (and the alpha image) and the destination
// has room at (dstX, dstY). The destination may be the source itself when both
// pixels have one size.
//   keyColor: 0x00RRGGBB for keyToAlpha, a raw source pixel for skipKey.
int BltConvertPixelFormat(void *dstPixels, int dstPitch, const PixelFormat *dstFormat,
                          const void *srcPixels, int srcPitch, const PixelFormat *srcFormat,
                          const void *alphaPixels, int alphaPitch, const PixelFormat *alphaFormat,
                          int dstX, int dstY, const IntRect *srcRect, int mirror, int keyToAlpha,
                          uint32_t keyColor, int ditherMode, int zeroColor, int alphaFromRed,
                          int skipKey, int paletteRemap);

// ORs value << NL into every pixel of the rectangle (4-byte pixels with NM
// 0xFF000000: value into the fourth byte) when the format has unused bits.
// Puts the rectangle's corners in order in place. Always 0.
int OrAlphaBitsInRect(IntRect *rect, void *pixels, int pitch, const PixelFormat *format,
                      uint32_t value);

