/*
 * Draws one flat triangle into a MEMIMG, either textured from a source or filled with one colour.
 * It first refuses mismatched kinds, palette or alpha destinations, and blend images smaller than
 * the source. It then picks a kernel key from the source format and draw state, and sets up the
 * triangle through SetupFlatTriangle. Finally it draws with either the chosen kernel or the
 * reference routine.
 */
#include "memimg/triangle2d.h"
#include "core/kernel_settings.h"
#include "memimg/blit_kernels.h"
#include "memimg/memimg_state.h"
#include "memimg/triangle2d_decision.h"
#include "memimg/triangle2d_setup.h"

// Unset by default, since a global is zero-initialized; it is called only when a test assigns it.
void (*Triangle2DKernelTrace)(int keyIndex);

void RenderMEMIMGTriangle2D(MEMIMG *dest, const MEMIMG *src, const TexturedTriangle2D *tri, int trans,
                            const MEMIMG *blend, int colour)
{
    if (src && src->Kind != dest->Kind) return;
    if (dest->PaletteFlag == 1 || dest->AlphaFlag == 1) return;
    if (!src) {
        // The one-colour fill has neither a key nor a blend image.
        trans = 0;
        blend = nullptr;
    }
    // The blend image is read at the texel of each pixel: it must cover the source.
    if (blend && (blend->Width < src->Width || blend->Height < src->Height)) return;

    const int p = DrawBlendParam();
    const uint32_t mode = (uint32_t)PixelDraw.BlendMode;
    const int key = ChooseTriangle2DKernel(src != nullptr, src ? src->Kind : dest->Kind, src ? src->PaletteFlag : 0,
                                           src ? src->AlphaFlag : 0, src ? src->TransColor : 0, mode, p,
                                           blend != nullptr, PixelDraw.Bright, trans);
    // A negative key means the mode, parameter and format combination draws nothing.
    if (key < 0) return;

    FlatTriangleSetup s;
    if (SetupFlatTriangle(&s, dest, src, tri, blend, p, colour) < 0) return;

    if (Triangle2DKernelTrace) Triangle2DKernelTrace(key);
    // The reference routine is given only the low 24 bits of Bright.
    if (Kernels.Reference) DrawFlatTriangleReference(s, dest, src, blend, trans, mode, p, PixelDraw.Bright & 0xFFFFFF);
    else Triangle2DKernel(key)(s);
}
