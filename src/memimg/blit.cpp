#include "memimg/blit.h"
#include "core/kernel_settings.h"
#include "core/size_check.h"
#include "memimg/blit_kernels.h"
#include "memimg/memimg_state.h"
#include "memimg/pixel_rules.h"
#include <algorithm>

void (*BlitKernelTrace)(int keyIndex);

namespace {

// The plain reference in place of the kernel, over the same rectangle; the
// run-code path hands the reference each pixel's run type.
void DrawUnscaledReference(const BlitJob &j, const MEMIMG *src, int trans, int runCoded, int blendImage)
{
    static uint8_t runTypes[MaxImageSide + 1];
    PixelRuleParams pr = BlitReferenceParams(j.K, src, trans, blendImage);
    pr.RunCoded = runCoded;
    const uint8_t *code = j.RunCodes;
    for (int y = 0; y < j.Height; y++) {
        if (runCoded) {
            int x = 0;
            for (uint32_t c; (c = *code++) < 0xC0;)
                for (int n = (int)(c & 0x3F) + 1; n > 0 && x < j.Width; n--) runTypes[x++] = (uint8_t)(c >> 6);
        }
        ReferenceDrawRow(pr, j.Src + (intptr_t)y * j.SrcPitch, blendImage ? j.Blend + (intptr_t)y * j.BlendPitch : nullptr,
                         runCoded ? runTypes : nullptr, j.Dst + (intptr_t)y * j.DstPitch, j.Width);
    }
}

}  // namespace

void RenderMEMIMGAt(MEMIMG *dest, const MEMIMG *src, int x, int y, int trans, const MEMIMG *blend)
{
    if (src->Kind != dest->Kind || dest->PaletteFlag == 1 || dest->AlphaFlag == 1) return;
    // The blend image is read at the source's coordinates: it must cover the source.
    if (blend && (blend->Width < src->Width || blend->Height < src->Height)) return;

    // The source's rectangle on the destination, clipped by the draw clip and,
    // since the clip is in draw-screen pixels, by the destination itself: the
    // three rectangles' intersection (an inverted clip leaves nothing).
    const IntRect &clip = PixelDraw.DrawClipRect;
    const int64_t left = std::max<int64_t>({x, clip.left, 0}), top = std::max<int64_t>({y, clip.top, 0});
    const int64_t right = std::min<int64_t>({(int64_t)x + src->Width, clip.right, dest->Width});
    const int64_t bottom = std::min<int64_t>({(int64_t)y + src->Height, clip.bottom, dest->Height});
    if (right <= left || bottom <= top) return;
    const int w = (int)(right - left), h = (int)(bottom - top);
    const int ox = (int)(left - x), oy = (int)(top - y);

    const int runCoded = trans == 1 && src->RunCodesValid == 1 && src->RunCodes && w == src->Width && h == src->Height;
    const int p = DrawBlendParam();
    const int key = ChooseBlitKernel(runCoded ? BlitRunCoded : BlitUnscaled, src->Kind, src->PaletteFlag, src->AlphaFlag,
                                     (uint32_t)PixelDraw.BlendMode, p, blend != nullptr, PixelDraw.Bright, trans, Kernels.MmxBlend);
    if (key < 0) return;

    BlitJob j;
    // Pixel sizes by the kinds and flags the kernels were chosen by.
    const int sb = src->PaletteFlag == 1 ? 1 : src->Kind == MemImgColor16 && src->AlphaFlag != 1 ? 2 : 4;
    const int db = dest->Kind == MemImgColor16 ? 2 : 4;
    j.Src = src->Pixels + (intptr_t)ox * sb + (intptr_t)oy * src->Pitch;
    j.SrcPitch = src->Pitch;
    j.Dst = dest->Pixels + (intptr_t)left * db + (intptr_t)top * dest->Pitch;
    j.DstPitch = dest->Pitch;
    j.Blend = blend ? blend->Pixels + ox + (intptr_t)oy * blend->Pitch : nullptr;
    j.BlendPitch = blend ? blend->Pitch : 0;
    j.Width = w;
    j.Height = h;
    j.RunCodes = runCoded ? src->RunCodes : nullptr;
    j.Columns = j.Rows = nullptr;
    PrepareBlitConstants(&j.K, src, p);

    if (BlitKernelTrace) BlitKernelTrace(key);
    if (Kernels.Reference) DrawUnscaledReference(j, src, trans, runCoded, blend != nullptr);
    else UnscaledBlitKernel(key)(j);
}
