#include "memimg/blit_decision.h"
#include "memimg/memimg.h"

static_assert(EncodeBlitKey(DecodeBlitKey(BlitKeySpace - 1)) == BlitKeySpace - 1, "key packing");
static_assert(BlitKeySpace == 3 * 2 * 3 * 5 * 2 * 2 * 2 * 3 * 2, "key space");

namespace {

constexpr int CountKernels(int family)
{
    return CountKernelKeys<BlitKernelKey>([family](const BlitKernelKey &k) { return k.Family == family && IsBlitKernel(k); });
}

static_assert(CountKernels(BlitUnscaled) + CountKernels(BlitRunCoded) == BlitUnscaledKernels, "unscaled kernels");
static_assert(CountKernels(BlitRunCoded) == 120, "run-code kernels");
static_assert(CountKernels(BlitStretched) == BlitStretchedKernels, "stretched kernels");

}  // namespace

int ChooseBlitKernel(int family, int kind, int paletteFlag, int alphaFlag, uint32_t mode, int param,
                     int blendImage, uint32_t bright, int trans, int mmx)
{
    if (kind != MemImgColor16 && kind != MemImgColor32) return -1;
    if (mode > 4) return -1;
    if (mode >= 1 && mode <= 3 && param == 0) return -1;
    if (mode == 1 && param == 255) mode = 0;

    BlitKernelKey k = {};
    k.Family = family;
    k.Kind = kind;
    k.Source = paletteFlag == 1 ? BlitSourcePalette : alphaFlag == 1 ? BlitSourceAlpha : BlitSourcePlain;
    k.Mode = (int)mode;
    k.Blend = blendImage ? 1 : 0;
    k.Bright = (bright & 0xFFFFFF) != 0xFFFFFF;
    k.Trans = family != BlitRunCoded && trans != 0;

    if (!k.Blend && !k.Bright && k.Source != BlitSourceAlpha) {
        if (family == BlitUnscaled) {
            if (mode == 1 && param == 128) k.Form = BlitFormAverage;
            if ((mode == 2 || mode == 3) && param == 255) k.Form = BlitFormSpecial;
        } else if (family == BlitStretched) {
            if (mode == 3 && param == 255) k.Form = BlitFormSpecial;
        }
        if (k.Form != BlitFormGeneral && mmx) {
            k.Mmx = 1;
            if (!IsBlitKernel(k)) k.Mmx = 0;  // the forms with no MMX twin
        }
    }
    return EncodeBlitKey(k);
}
