// The kernels of the blits and the decision that picks one per draw. A kernel
// is named by its combination (family, pixel kind, source type, blend mode,
// blend image, bright, transparency, special form, MMX form); the combination
// packs into one index, and each blit keeps a table of its kernels by index,
// built at compile time from one template.
#pragma once
#include "memimg/kernel_key.h"
#include "memimg/memimg.h"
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

template <>
struct KernelKeyLayout<BlitKernelKey> {
    static constexpr const char *Prefix = "";
    static constexpr KernelKeyField<BlitKernelKey> Fields[] = {
        {&BlitKernelKey::Family, 3, {"blit", "run", "stretch"}},
        {&BlitKernelKey::Kind, 2, {".c16", ".c32"}},
        {&BlitKernelKey::Source, 3, {".plain", ".palette", ".alpha"}},
        {&BlitKernelKey::Mode, 5, {".mode0", ".mode1", ".mode2", ".mode3", ".mode4"}},
        {&BlitKernelKey::Blend, 2, {"", ".blend"}},
        {&BlitKernelKey::Bright, 2, {"", ".bright"}},
        {&BlitKernelKey::Trans, 2, {"", ".trans"}},
        {&BlitKernelKey::Form, 3, {"", ".average", ".special"}},
        {&BlitKernelKey::Mmx, 2, {"", ".mmx"}},
    };
};

enum {
    BlitKeySpace = KernelKeySpace<BlitKernelKey>(),
    BlitUnscaledKernels = 394,   // normal path and run codes
    BlitStretchedKernels = 252,
};

constexpr int EncodeBlitKey(const BlitKernelKey &k) { return EncodeKernelKey(k); }
constexpr BlitKernelKey DecodeBlitKey(int i) { return DecodeKernelKey<BlitKernelKey>(i); }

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
// modes are above 4 too. Inline: on a sprite its call would show beside the draw.
inline __attribute__((always_inline)) int ChooseBlitKernel(int family, int kind, int paletteFlag, int alphaFlag,
                                                           uint32_t mode, int param, int blendImage, uint32_t bright,
                                                           int trans, int mmx)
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

// A kernel's name, such as "blit.c32.alpha.mode1.bright.trans" or
// "run.c16.palette.mode2.blend".
inline const char *BlitKernelName(int keyIndex) { return KernelKeyName<BlitKernelKey>(keyIndex); }
