// The kernels of the flat triangles and the decision that picks one per
// triangle. A kernel is named by its combination (pixel kind, source type,
// blend mode, blend image, bright, transparency); the combination packs into
// one index, and the kernel table is built at compile time from one template.
#pragma once
#include "memimg/blit_decision.h"
#include <stdint.h>

// Source types: BlitSourcePlain, BlitSourcePalette and BlitSourceAlpha, and
// the one-colour fill, which has no blend image, bright or transparency axis
// (the bright is applied to the colour once per triangle).
enum { TriangleSourceColour = 3 };

struct Triangle2DKernelKey {
    int Kind, Source, Mode, Blend, Bright, Trans;
};

template <>
struct KernelKeyLayout<Triangle2DKernelKey> {
    static constexpr const char *Prefix = "tri";
    static constexpr KernelKeyField<Triangle2DKernelKey> Fields[] = {
        {&Triangle2DKernelKey::Kind, 2, {".c16", ".c32"}},
        {&Triangle2DKernelKey::Source, 4, {".plain", ".palette", ".alpha", ".colour"}},
        {&Triangle2DKernelKey::Mode, 5, {".mode0", ".mode1", ".mode2", ".mode3", ".mode4"}},
        {&Triangle2DKernelKey::Blend, 2, {"", ".blend"}},
        {&Triangle2DKernelKey::Bright, 2, {"", ".bright"}},
        {&Triangle2DKernelKey::Trans, 2, {"", ".trans"}},
    };
};

enum {
    Triangle2DKeySpace = KernelKeySpace<Triangle2DKernelKey>(),
    Triangle2DKernels = 250,  // 2 kinds × (40 palette + 80 direct + 5 one-colour)
};

constexpr int EncodeTriangle2DKey(const Triangle2DKernelKey &k) { return EncodeKernelKey(k); }
constexpr Triangle2DKernelKey DecodeTriangle2DKey(int i) { return DecodeKernelKey<Triangle2DKernelKey>(i); }

constexpr bool IsTriangle2DKernel(const Triangle2DKernelKey &k)
{
    return k.Source != TriangleSourceColour || (!k.Blend && !k.Bright && !k.Trans);
}

// The decision, run once per triangle: the key index of the kernel, or -1
// when the triangle draws nothing. source: whether there is one (then kind,
// paletteFlag, alphaFlag and transKey are the source's; else kind is the
// destination's). mode is taken unsigned, so negative modes are above 4.
int ChooseTriangle2DKernel(int source, int kind, int paletteFlag, int alphaFlag, uint32_t transKey, uint32_t mode,
                           int param, int blendImage, uint32_t bright, int trans);

// A kernel's name, such as "tri.c32.alpha.mode1.bright.trans" or
// "tri.c16.colour.mode2".
inline const char *Triangle2DKernelName(int keyIndex) { return KernelKeyName<Triangle2DKernelKey>(keyIndex); }
