#include "memimg/triangle2d_decision.h"
#include "memimg/memimg.h"

static_assert(EncodeTriangle2DKey(DecodeTriangle2DKey(Triangle2DKeySpace - 1)) == Triangle2DKeySpace - 1, "key packing");
static_assert(Triangle2DKeySpace == 2 * 4 * 5 * 2 * 2 * 2, "key space");
static_assert(CountKernelKeys<Triangle2DKernelKey>(IsTriangle2DKernel) == Triangle2DKernels, "triangle kernels");

int ChooseTriangle2DKernel(int source, int kind, int paletteFlag, int alphaFlag, uint32_t transKey, uint32_t mode,
                           int param, int blendImage, uint32_t bright, int trans)
{
    if (kind != MemImgColor16 && kind != MemImgColor32) return -1;
    if (mode > 4) return -1;
    const bool palette = source && paletteFlag == 1;
    // Parameter 0 draws nothing in modes 1 to 3, except that palette sources
    // run their subtract kernel (adding a contribution of 0).
    if (mode >= 1 && mode <= 3 && param == 0 && !(mode == 3 && palette)) return -1;
    if (mode == 1 && param == 255) mode = 0;

    Triangle2DKernelKey k = {};
    k.Kind = kind;
    k.Mode = (int)mode;
    if (!source) {
        k.Source = TriangleSourceColour;
        return EncodeTriangle2DKey(k);
    }
    k.Source = palette ? BlitSourcePalette : alphaFlag == 1 ? BlitSourceAlpha : BlitSourcePlain;
    k.Blend = blendImage ? 1 : 0;
    k.Bright = (bright & 0xFFFFFF) != 0xFFFFFF;
    k.Trans = trans != 0;
    // A key that no texel can equal (an index above 255, a 16-bit value above
    // 0xFFFF) leaves nothing out: the kernel without the key test draws the same.
    if (k.Source == BlitSourcePalette && transKey > 0xFF) k.Trans = 0;
    if (k.Source == BlitSourcePlain && kind == MemImgColor16 && transKey > 0xFFFF) k.Trans = 0;
    return EncodeTriangle2DKey(k);
}
