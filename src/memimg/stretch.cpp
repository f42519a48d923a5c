#include "memimg/stretch.h"
#include "core/kernel_settings.h"
#include "core/size_check.h"
#include "memimg/blit.h"
#include "memimg/blit_kernels.h"
#include "memimg/memimg_state.h"
#include "memimg/pixel_rules.h"

namespace {

// One blit at a time: the source column of each destination column and the
// source row of each destination row live here for the draw.
int32_t ColumnScratch[MaxImageSide + 1];
int32_t RowScratch[MaxImageSide + 1];

// The sampler along one axis, in 16.16 steps: step destination pixels per
// source pixel, the first drawn pixel offset pixels from the unclipped edge.
// Each destination pixel shows floor(t·65536 / step) for its index t from the
// edge, counted from the far end of the source when mirrored. 64-bit values
// keep this exact for any int rectangle.
void Sample(int32_t *out, int count, int64_t offset, int64_t step, int size, bool mirrored)
{
    int64_t k = (offset << 16) / step;
    int64_t e = step - ((offset << 16) % step);
    for (int i = 0; i < count; i++) {
        const int64_t index = k < size ? k : size - 1;  // never past the source
        out[i] = (int32_t)(mirrored ? size - 1 - index : index);
        e -= 0x10000;
        while (e <= 0) {
            k++;
            e += step;
        }
    }
}

void DrawStretchedReference(const BlitJob &j, const MEMIMG *src, int trans, int blendImage)
{
    const PixelRuleParams pr = BlitReferenceParams(j.K, src, trans, blendImage);
    const int sb = pr.Source == PixelSourcePalette ? 1 : src->Kind == MemImgColor16 && pr.Source == PixelSourcePlain ? 2 : 4;
    const int db = src->Kind == MemImgColor16 ? 2 : 4;
    for (int y = 0; y < j.Height; y++) {
        const uint8_t *srow = j.Src + (intptr_t)j.Rows[y] * j.SrcPitch;
        uint8_t *d = j.Dst + (intptr_t)y * j.DstPitch;
        for (int x = 0; x < j.Width; x++) {
            uint32_t raw = 0, dv = 0;
            memcpy(&raw, srow + (intptr_t)j.Columns[x] * sb, (size_t)sb);
            memcpy(&dv, d + (intptr_t)x * db, (size_t)db);
            const int bv = blendImage ? j.Blend[(intptr_t)j.Rows[y] * j.BlendPitch + j.Columns[x]] : 0;
            dv = StretchReferencePixel(pr, raw, bv, dv);
            memcpy(d + (intptr_t)x * db, &dv, (size_t)db);
        }
    }
}

}  // namespace

void RenderMEMIMGStretched(MEMIMG *dest, const MEMIMG *src, const IntRect *rect, int trans, const MEMIMG *blend)
{
    if (src->Kind != dest->Kind || dest->PaletteFlag == 1 || dest->AlphaFlag == 1) return;
    if (blend && (blend->Width < src->Width || blend->Height < src->Height)) return;

    const bool mirrorX = rect->right < rect->left, mirrorY = rect->bottom < rect->top;
    IntRect u = *rect;
    OrderRectCorners(&u);
    const int64_t dw = (int64_t)u.right - u.left, dh = (int64_t)u.bottom - u.top;
    if (dw == 0 || dh == 0) return;
    if (dw == src->Width && dh == src->Height && !mirrorX && !mirrorY) {
        RenderMEMIMGAt(dest, src, u.left, u.top, trans, blend);
        return;
    }
    if (src->Width <= 0 || src->Height <= 0) return;
    const int64_t sx = (dw << 16) / src->Width, sy = (dh << 16) / src->Height;
    if (sx == 0 || sy == 0) return;  // a source more than 65536 times the drawn extent

    // Clipped by the draw clip and, since the clip is in draw-screen pixels,
    // by the destination itself.
    IntRect c = u;
    ClipRectByRect(&c, &PixelDraw.DrawClipRect);
    const IntRect whole = {0, 0, dest->Width, dest->Height};
    ClipRectByRect(&c, &whole);
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    if (cw <= 0 || ch <= 0) return;
    if (cw > MaxImageSide + 1 || ch > MaxImageSide + 1) return;  // no image is that large

    const int p = DrawBlendParam();
    const int key = ChooseBlitKernel(BlitStretched, src->Kind, src->PaletteFlag, src->AlphaFlag, (uint32_t)PixelDraw.BlendMode,
                                     p, blend != nullptr, PixelDraw.Bright, trans, Kernels.MmxBlend);
    if (key < 0) return;

    Sample(ColumnScratch, cw, (int64_t)c.left - u.left, sx, src->Width, mirrorX);
    Sample(RowScratch, ch, (int64_t)c.top - u.top, sy, src->Height, mirrorY);

    BlitJob j = {};
    const int db = dest->Kind == MemImgColor16 ? 2 : 4;
    j.Src = src->Pixels;
    j.SrcPitch = src->Pitch;
    j.Dst = dest->Pixels + (intptr_t)c.left * db + (intptr_t)c.top * dest->Pitch;
    j.DstPitch = dest->Pitch;
    if (blend) {
        j.Blend = blend->Pixels;
        j.BlendPitch = blend->Pitch;
    }
    j.Width = cw;
    j.Height = ch;
    j.Columns = ColumnScratch;
    j.Rows = RowScratch;
    PrepareBlitConstants(&j.K, src, p);

    if (BlitKernelTrace) BlitKernelTrace(key);
    if (Kernels.Reference) DrawStretchedReference(j, src, trans, blend != nullptr);
    else StretchedBlitKernel(key)(j);
}
