/*
 * Copies a source image's palette into one shared scratch buffer for a blit, and gathers the
 * blit's constants, the source image's flags and the current draw settings into a pixel rule
 * parameter record.
 */
#include "core/kernel_settings.h"
#include "memimg/blend_tables.h"
#include "memimg/blit_kernels.h"
#include "memimg/memimg_state.h"

namespace {

// One blit at a time: the palette copy lives here for the draw.
uint32_t PaletteScratch[256];

}  // namespace

const void *CopyBlitPalette(const MEMIMG *src)
{
    // A MemImgColor16 source copies 512 bytes and any other kind 1024, which is the whole scratch
    // buffer; the next call overwrites it.
    memcpy(PaletteScratch, src->Palette, src->Kind == MemImgColor16 ? 512 : 1024);
    return PaletteScratch;
}

PixelRuleParams BlitReferenceParams(const BlitConstants &k, const MEMIMG *src, int trans, int blendImage)
{
    PixelRuleParams pr = {};
    pr.Kind = src->Kind;
    // The palette flag is checked first, so a source with both flags set reads as a palette
    // source.
    pr.Source = src->PaletteFlag == 1 ? PixelSourcePalette : src->AlphaFlag == 1 ? PixelSourceAlpha : PixelSourcePlain;
    pr.Palette = k.Palette;
    pr.Trans = trans;
    pr.TransKey = k.Key;
    pr.Mode = (uint32_t)PixelDraw.BlendMode;
    pr.Param = k.Param;
    pr.Bright = k.Bright;
    pr.BlendImage = blendImage;
    pr.Mmx = Kernels.MmxBlend;
    return pr;
}
