// The conversion blit's front: the options settled once per call, then the
// steps tried in their fixed order, each of which may take the call: palette
// remap, conversion into 8 bits, 8-bit copies, same-format copies, the key
// with equal layouts, the exact pairs, and last the general path.
#include "image/convert_blt.h"
#include "core/kernel_settings.h"
#include "image/convert_internal.h"
#include "image/pixel_access.h"
#include <string.h>

namespace {

int ValidPixelByte(int bytes) { return bytes >= 1 && bytes <= 4; }

// Palette remap: every index through the source palette to the nearest entry
// of the destination palette. Each source index is searched once per call.
void RemapPalette(const ConvertJob &j)
{
    int16_t map[256];
    for (int i = 0; i < 256; i++) map[i] = -1;
    const uint8_t *src = j.Src;
    uint8_t *dst = j.Dst;
    for (int y = 0; y < j.Height; y++, src += j.SrcPitch, dst += j.DstPitch) {
        for (int x = 0; x < j.Width; x++) {
            uint8_t i = src[x];
            if (map[i] < 0) {
                const PaletteColor &c = j.SrcF.Palette[i];
                map[i] = (int16_t)EncodePixel(&j.DstF, c.Red, c.Green, c.Blue, 0);
            }
            dst[x] = (uint8_t)map[i];
        }
    }
}

// Into an 8-bit format from 16, 24 or 32 bits: the channels as they stand in
// the source (not widened) to the nearest palette entry. A small cache keyed
// by the colour bits spares the 256-entry search for repeated colours; it
// gives the search's own answers.
void ConvertTo8Bit(const ConvertJob &j)
{
    const PixelFormat &s = j.SrcF;
    int bytes = s.PixelByte;
    if (s.ColorBitDepth != 16 && s.ColorBitDepth != 24 && s.ColorBitDepth != 32) return;
    enum { CacheSize = 1024 };
    uint32_t cacheKey[CacheSize];
    uint8_t cacheIndex[CacheSize];
    uint8_t cacheValid[CacheSize];
    memset(cacheValid, 0, sizeof cacheValid);
    uint32_t colourMask = s.RM | s.GM | s.BM;
    const uint8_t *srcRow = j.Src;
    uint8_t *dstRow = j.Dst;
    for (int y = 0; y < j.Height; y++, srcRow += j.SrcPitch, dstRow += j.DstPitch) {
        const uint8_t *p = srcRow;
        for (int x = 0; x < j.Width; x++, p += bytes) {
            uint32_t v = LoadPixel(p, bytes);
            uint32_t key = v & colourMask;
            uint32_t slot = (key * 0x9E3779B1u) >> 22;
            if (!cacheValid[slot] || cacheKey[slot] != key) {
                int r = (int)((v & s.RM) >> s.RL), g = (int)((v & s.GM) >> s.GL);
                int b = (int)((v & s.BM) >> s.BL), a = (int)((v & s.AM) >> s.AL);
                cacheKey[slot] = key;
                cacheIndex[slot] = (uint8_t)EncodePixel(&j.DstF, r, g, b, a);
                cacheValid[slot] = 1;
            }
            dstRow[x] = cacheIndex[slot];
        }
    }
}

// 8-bit indices copied as they are; the highest index copied.
int Copy8Bit(const ConvertJob &j)
{
    int highest = 0;
    const uint8_t *src = j.Src;
    uint8_t *dst = j.Dst;
    for (int y = 0; y < j.Height; y++, src += j.SrcPitch, dst += j.DstPitch) {
        for (int x = 0; x < j.Width; x++) {
            uint8_t i = src[x];
            if (i > highest) highest = i;
            if (j.Mirror) dst[j.Width - 1 - x] = i;
            else dst[x] = i;
        }
    }
    return highest;
}

// Both formats alike: mirrored pixel by pixel, keyed pixel by pixel, or whole
// rows of bytes.
void CopySameFormat(const ConvertJob &j)
{
    int bytes = j.SrcF.PixelByte;
    const uint8_t *src = j.Src;
    uint8_t *dst = j.Dst;
    uint32_t key = bytes == 4 ? j.Key : j.Key & ((1u << (bytes * 8)) - 1);
    for (int y = 0; y < j.Height; y++, src += j.SrcPitch, dst += j.DstPitch) {
        if (j.Mirror) {
            for (int x = 0; x < j.Width; x++)
                memmove(dst + (intptr_t)(j.Width - 1 - x) * bytes, src + (intptr_t)x * bytes, bytes);
        } else if (j.SkipKey) {
            const uint8_t *s = src;
            uint8_t *d = dst;
            for (int x = 0; x < j.Width; x++, s += bytes, d += bytes) {
                uint32_t v = LoadPixel(s, bytes);
                if (v != key) StorePixel(d, bytes, v);
            }
        } else {
            memmove(dst, src, (size_t)j.Width * bytes);
        }
    }
}

// Key to alpha between formats with the same colour layout: the colour bits
// are compared with the key's and the alpha mask cleared or set.
void KeyToAlphaSameLayout(const ConvertJob &j)
{
    const PixelFormat &d = j.DstF;
    int bytes = d.PixelByte;
    uint32_t kr = (j.Key >> 16) & 0xFF, kg = (j.Key >> 8) & 0xFF, kb = j.Key & 0xFF;
    uint32_t colourMask = d.RM | d.GM | d.BM;
    uint32_t key = EncodePixel(&d, (int)kr, (int)kg, (int)kb, 255) & colourMask;
    // The bits outside the colours come from the destination, as the general
    // path writes them: its unused bits set in 2- and 4-byte pixels, clear in
    // 3-byte ones; whatever the source held there is dropped.
    uint32_t none = bytes == 3 ? 0 : d.NM;
    const uint8_t *src = j.Src;
    uint8_t *dst = j.Dst;
    for (int y = 0; y < j.Height; y++, src += j.SrcPitch, dst += j.DstPitch) {
        const uint8_t *s = src;
        for (int x = 0; x < j.Width; x++, s += bytes) {
            uint8_t *p = dst + (intptr_t)(j.Mirror ? j.Width - 1 - x : x) * bytes;
            uint32_t v = LoadPixel(s, bytes) & colourMask;
            v = v == key ? (v | none) & ~d.AM : v | none | d.AM;
            StorePixel(p, bytes, v);
        }
    }
}

}  // namespace

int BltConvertPixelFormat(void *dstPixels, int dstPitch, const PixelFormat *dstFormat,
                          const void *srcPixels, int srcPitch, const PixelFormat *srcFormat,
                          const void *alphaPixels, int alphaPitch, const PixelFormat *alphaFormat,
                          int dstX, int dstY, const IntRect *srcRect, int mirror, int keyToAlpha,
                          uint32_t keyColor, int ditherMode, int zeroColor, int alphaFromRed,
                          int skipKey, int paletteRemap)
{
    ConvertJob j;
    j.DstF = *dstFormat;
    j.SrcF = *srcFormat;
    int alphaImage = alphaPixels && alphaFormat && ValidPixelByte(alphaFormat->PixelByte);
    if (alphaImage) j.AlphaF = *alphaFormat;
    else memset(&j.AlphaF, 0, sizeof j.AlphaF);

    j.AlphaInUse = HasAlpha(j.DstF) && (alphaImage || HasAlpha(j.SrcF));
    j.AlphaFromImage = HasAlpha(j.DstF) && alphaImage && !HasAlpha(j.SrcF);
    j.Mirror = mirror != 0;
    j.ZeroColor = zeroColor != 0;
    j.AlphaFromRed = alphaFromRed != 0;
    j.KeyToAlpha = keyToAlpha != 0 && !j.AlphaInUse && HasAlpha(j.DstF) && !j.AlphaFromRed;
    j.SkipKey = skipKey != 0 && !j.AlphaInUse && !j.Mirror;
    j.Key = keyColor;
    j.Dither = (ditherMode == ConvertDitherOrdered || ditherMode == ConvertDitherAccumulated) ? ditherMode
                                                                                            : ConvertDitherNone;

    // An inverted rectangle is refused like an empty one, and so is one
    // wider or taller than an int counts (no buffer holds it): the corners
    // may be any ints.
    if (!srcRect) return -1;
    const int64_t width = (int64_t)srcRect->right - srcRect->left, height = (int64_t)srcRect->bottom - srcRect->top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return -1;
    j.Width = (int)width;
    j.Height = (int)height;

    int srcBytes = j.SrcF.PixelByte, dstBytes = j.DstF.PixelByte;
    // Pixels of no size this blit knows are neither read nor written.
    if (!ValidPixelByte(srcBytes) || !ValidPixelByte(dstBytes)) return 0;
    j.SrcPitch = srcPitch;
    j.DstPitch = dstPitch;
    j.Src = (const uint8_t *)srcPixels + (intptr_t)srcRect->top * srcPitch + (intptr_t)srcRect->left * srcBytes;
    j.Dst = (uint8_t *)dstPixels + (intptr_t)dstY * dstPitch + (intptr_t)dstX * dstBytes;
    j.AlphaPitch = alphaPitch;
    j.Alpha = alphaImage ? (const uint8_t *)alphaPixels + (intptr_t)srcRect->top * alphaPitch +
                               (intptr_t)srcRect->left * j.AlphaF.PixelByte
                         : nullptr;

    const PixelFormat &s = j.SrcF, &d = j.DstF;
    if (paletteRemap && srcBytes == 1 && dstBytes == 1 && memcmp(s.Palette, d.Palette, sizeof s.Palette) != 0) {
        RemapPalette(j);
        return 0;
    }
    // With zero-colour the general path stores the red channel as alpha (how
    // blend images are made), so only plain conversions take the 8-bit steps.
    if (d.ColorBitDepth == 8 && s.ColorBitDepth != 8 && !j.ZeroColor) {
        ConvertTo8Bit(j);
        return 0;
    }
    if (d.ColorBitDepth == 8 && !j.ZeroColor && !j.SkipKey) {
        if (s.ColorBitDepth != 8) return -1;
        return Copy8Bit(j);
    }
    if (!j.KeyToAlpha && !j.AlphaFromImage && !j.ZeroColor && !j.AlphaFromRed &&
        s.ColorBitDepth == d.ColorBitDepth && SameRgbMasks(s, d) && s.AM == d.AM && srcBytes == dstBytes) {
        CopySameFormat(j);
        return 0;
    }
    if (!j.SkipKey && !Kernels.Reference) {
        if (HasAlpha(d) && j.KeyToAlpha && !j.ZeroColor && !j.AlphaFromRed && SameRgbMasks(s, d) &&
            srcBytes == dstBytes && srcBytes >= 2 && !MasksOverlap(d)) {
            KeyToAlphaSameLayout(j);
            return 0;
        }
        if (ConvertFormatPair(j) == 0) return 0;
    }
    return ConvertGeneral(j);
}
