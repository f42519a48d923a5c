// The kernels of the blits and the decision that picks one per draw. A kernel
// is named by its combination (family, pixel kind, source type, blend mode,
// blend image, bright, transparency, special form, MMX form); the combination
// packs into one index, and each blit keeps a table of its kernels by index,
// built at compile time from one template.
#pragma once
#include <stdint.h>

enum BlitFamily {
    BlitUnscaled = 0,   // the unscaled blit's normal path
    BlitRunCoded = 1,   // the unscaled blit's run-code path (transparency implied)
    BlitStretched = 2,  // the stretched blit
};

// The same values as PixelSourceType.
enum BlitSource {
    BlitSourcePlain = 0,
    BlitSourcePalette = 1,
    BlitSourceAlpha = 2,
};

enum BlitForm {
    BlitFormGeneral = 0,
    BlitFormAverage = 1,  // mode 1 at 128: the shift-and-mask average
    BlitFormSpecial = 2,  // modes 2 and 3 at 255: the unscaled packed or saturating forms
};

struct BlitKernelKey {
    int Family, Kind, Source, Mode, Blend, Bright, Trans, Form, Mmx;
};

enum {
    BlitKeySpace = 3 * 2 * 3 * 5 * 2 * 2 * 2 * 3 * 2,
    BlitUnscaledKernels = 394,   // normal path and run codes
    BlitStretchedKernels = 252,
};

constexpr int EncodeBlitKey(const BlitKernelKey &k)
{
    return ((((((((k.Family * 2 + k.Kind) * 3 + k.Source) * 5 + k.Mode) * 2 + k.Blend) * 2 + k.Bright) * 2 + k.Trans) * 3 +
             k.Form) * 2) + k.Mmx;
}

constexpr BlitKernelKey DecodeBlitKey(int i)
{
    BlitKernelKey k = {};
    k.Mmx = i % 2, i /= 2;
    k.Form = i % 3, i /= 3;
    k.Trans = i % 2, i /= 2;
    k.Bright = i % 2, i /= 2;
    k.Blend = i % 2, i /= 2;
    k.Mode = i % 5, i /= 5;
    k.Source = i % 3, i /= 3;
    k.Kind = i % 2, i /= 2;
    k.Family = i;
    return k;
}

// Whether a combination has a kernel of its own. Mode 1 at 255 draws with
// mode 0's kernels, so mode 1 has none for that case.
constexpr bool IsBlitKernel(const BlitKernelKey &k)
{
    const bool direct = k.Source != BlitSourcePalette;
    const bool plainBranch = !k.Blend && !k.Bright && k.Source != BlitSourceAlpha;  // no blend, white, no alpha
    if (k.Family == BlitRunCoded) return !k.Trans && k.Form == BlitFormGeneral && !k.Mmx;
    if (k.Form == BlitFormGeneral) return !k.Mmx;
    if (!plainBranch) return false;
    if (k.Family == BlitStretched)
        return k.Form == BlitFormSpecial && k.Mode == 3 && (!k.Mmx || k.Kind == 1);
    if (k.Form == BlitFormAverage) return k.Mode == 1 && (!k.Mmx || (k.Kind == 1 && direct));
    return (k.Mode == 2 || k.Mode == 3) && (!k.Mmx || k.Kind == 1);
}

// The decision tree, run once per draw: the key index of the kernel, or -1
// when the draw draws nothing (a kind other than the two colour kinds, a mode
// above 4, parameter 0 in modes 1 to 3). mode is taken unsigned, so negative
// modes are above 4 too.
int ChooseBlitKernel(int family, int kind, int paletteFlag, int alphaFlag, uint32_t mode, int param,
                     int blendImage, uint32_t bright, int trans, int mmx);

// A kernel's name, such as "blit.c32.alpha.mode1.bright.trans" or
// "run.c16.palette.mode2.blend"; the same text for the same kernel in every build.
const char *BlitKernelName(int keyIndex);
