// What the steps of the conversion blit share: one call's arguments resolved
// once (formats copied, first pixels addressed, flags settled), and the entry
// points of the files that hold the paths.
#pragma once
#include "image/convert_blt.h"
#include "image/pixel_format.h"
#include <stdint.h>

struct ConvertJob {
    uint8_t *Dst;           // destination pixel (dstX, dstY)
    int DstPitch;
    const uint8_t *Src;     // source pixel (left, top)
    int SrcPitch;
    const uint8_t *Alpha;   // alpha image pixel (left, top), or null
    int AlphaPitch;
    int Width, Height;
    PixelFormat DstF, SrcF, AlphaF;  // AlphaF all zero without an alpha image
    int AlphaInUse;         // destination alpha from the source or the alpha image
    int AlphaFromImage;     // destination alpha from the alpha image's red channel
    int Mirror;
    int KeyToAlpha;         // after the switch-offs of the option rules
    uint32_t Key;
    int Dither;             // ConvertDitherMode
    int ZeroColor;
    int AlphaFromRed;
    int SkipKey;            // after the switch-offs of the option rules
};

inline int HasAlpha(const PixelFormat &f) { return f.AM != 0; }
// Channel masks that share bits (masks from files may): the key with equal
// layouts and the pairs that write a whole alpha byte assume disjoint
// channels, so such formats go to the general path.
inline int MasksOverlap(const PixelFormat &f)
{
    return ((f.RM & f.GM) | (f.RM & f.BM) | (f.GM & f.BM) | ((f.RM | f.GM | f.BM) & f.AM)) != 0;
}
inline int SameRgbMasks(const PixelFormat &a, const PixelFormat &b)
{
    return a.ColorBitDepth == b.ColorBitDepth && a.RM == b.RM && a.GM == b.GM && a.BM == b.BM;
}

// The exact format pairs: 0 when one took the call, -1 when none applies.
int ConvertFormatPair(const ConvertJob &job);
// The general path (its specialised forms, or the plain rules when forced).
int ConvertGeneral(const ConvertJob &job);
// The general path by its plain per-pixel rules, always.
int ConvertGeneralReference(const ConvertJob &job);

// RGB565 <-> RGB555 four pixels at a time with MMX; the number of pixels done
// (a multiple of 4).
int Convert565To555Mmx(const uint8_t *src, uint8_t *dst, int count);
int Convert555To565Mmx(const uint8_t *src, uint8_t *dst, int count);

// AVX2 forms (only called at Kernels.SimdLevel 2); each returns the pixels it did.
// (v & keep) | add over 2- or 4-byte pixels.
int MaskOrRowAvx2(const uint8_t *src, uint8_t *dst, int bytes, int count, uint32_t keep, uint32_t add);
int Convert8888To565Avx2(const uint8_t *src, uint8_t *dst, int count);
