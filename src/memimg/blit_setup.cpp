#include "core/kernel_settings.h"
#include "memimg/blend_tables.h"
#include "memimg/blit_kernels.h"
#include "memimg/memimg_state.h"

namespace {

// One blit at a time: the palette copy lives here for the draw.
uint32_t PaletteScratch[256];

}  // namespace

void PrepareBlitConstants(BlitConstants *k, const MEMIMG *src, int p)
{
    const uint32_t bright = PixelDraw.Bright & 0xFFFFFF;
    k->Param = p;
    k->MulP = Mul255Table[p];
    k->SignedP = &SignedMul255Table[p][255];
    k->B64 = Blend64Table[p >> 2];
    k->BrightRow[0] = Mul255Table[bright >> 16 & 0xFF];
    k->BrightRow[1] = Mul255Table[bright >> 8 & 0xFF];
    k->BrightRow[2] = Mul255Table[bright & 0xFF];
    k->Bright = bright;
    k->GraphAlpha = BlendGraphAlphaTable;
    k->Palette = nullptr;
    if (src->PaletteFlag == 1) {
        k->Key = src->TransColor & 0xFF;
        memcpy(PaletteScratch, src->Palette, src->Kind == MemImgColor16 ? 512 : 1024);
        k->Palette = PaletteScratch;
    } else {
        k->Key = src->Kind == MemImgColor16 ? src->TransColor & 0xFFFF : src->TransColor;
    }
}

PixelRuleParams BlitReferenceParams(const BlitConstants &k, const MEMIMG *src, int trans, int blendImage)
{
    PixelRuleParams pr = {};
    pr.Kind = src->Kind;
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
