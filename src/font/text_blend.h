// Glyphs blended straight from the software cache onto a target: each
// glyph row goes through the blit's own span loop (blit_ops.h) for the
// kernel that would draw the work image, reading every source pixel as the
// work image would hold it after the glyph's write (its pixels without ink
// 0, the work image's key or alpha 0). So a row gives the pixels of writing
// the glyph into the work image and blitting it, without either step. Type 3
// glyphs are blitted by that kernel itself from their kept pixels, which are
// those values.
#pragma once
#include "font/soft_text_kernels.h"
#include "memimg/blit_kernels.h"

struct TextBlendJob {
    SoftTextJob Glyph;       // horizontal: target (j, k) shows glyph pixel (I0 + j, R0 + k)
    const uint32_t *Kept;    // type 3: the glyph's pixels (edged_cells.h), its pixel (0, 0)
    int KeptPitch;           // pixels
    BlitKernelProc Blit;     // type 3: the blit kernel (UnscaledBlitKernel of the key), found once a draw
    BlitConstants K;         // the blit's constants for the work image
};

typedef void (*TextBlendKernel)(const TextBlendJob &job);

// The loop for the unscaled blit kernel blitKey (ChooseBlitKernel) and font
// type: null unless the kernel draws a keyed plain source (types 0 and 1) or
// an alpha source (types 2 and 3) with transparency, no blend image and the
// white bright, and null for the 16-bit forms that draw pixels in pairs.
TextBlendKernel ChooseTextBlendKernel(int blitKey, int type);
