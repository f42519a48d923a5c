// The kernel tables of the blits: one function per kernel, instantiated from
// one template per loop form, indexed by the kernel's key (blit_decision.h).
#pragma once
#include "memimg/blend_tables.h"
#include "memimg/blit_ops.h"
#include "memimg/memimg_state.h"
#include <utility>

// One draw as a kernel sees it, every pointer and constant already resolved.
struct BlitJob {
    uint8_t *Dst;             // the first destination pixel drawn
    int DstPitch;
    const uint8_t *Src;       // unscaled: the first source pixel drawn; stretched: row 0, column 0
    int SrcPitch;
    const uint8_t *Blend;     // like Src, one byte per pixel; null without a blend image
    int BlendPitch;
    int Width, Height;        // destination pixels drawn
    const uint8_t *RunCodes;  // run-code kernels: the source's codes from row 0
    const int32_t *Columns;   // stretched: the source column of each destination column
    const int32_t *Rows;      // stretched: the source row of each destination row
    BlitConstants K;
};

typedef void (*BlitKernelProc)(const BlitJob &job);

// Null for a key that has no kernel in the family.
BlitKernelProc UnscaledBlitKernel(int keyIndex);   // normal and run-code families
BlitKernelProc StretchedBlitKernel(int keyIndex);

// A table of kernels over Count keys from First: Kernel<key>::Run where the
// key has a kernel, null elsewhere; built by the compiler.
template <template <int> class Kernel, int First, int I>
constexpr BlitKernelProc BlitTableEntry()
{
    if constexpr (IsBlitKernel(DecodeBlitKey(First + I))) return &Kernel<First + I>::Run;
    else return nullptr;
}

template <template <int> class Kernel, int First, int... Is>
struct BlitTable {
    static constexpr BlitKernelProc Procs[sizeof...(Is)] = {BlitTableEntry<Kernel, First, Is>()...};
};

template <template <int> class Kernel, int First, int... Is>
constexpr BlitTable<Kernel, First, Is...> MakeBlitTable(std::integer_sequence<int, Is...>)
{
    return {};
}

// The keys of one family: the family is the key's most significant part.
enum { BlitFamilyKeys = BlitKeySpace / 3 };

// The source's palette copied whole into static scratch (so an index at or
// above PaletteCount reads the palette's own entry, never a stale copy).
const void *CopyBlitPalette(const MEMIMG *src);

// The constants of a draw of src under the current draw state (blend mode,
// parameter, bright): the table rows, the key, and for a palette source its
// palette in scratch. p is the parameter clamped to 0..255. Inline: on a
// sprite its call would show beside the draw.
inline void PrepareBlitConstants(BlitConstants *k, const MEMIMG *src, int p)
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
        k->Palette = CopyBlitPalette(src);
    } else {
        k->Key = src->Kind == MemImgColor16 ? src->TransColor & 0xFFFF : src->TransColor;
    }
}

// The pixel rules' parameters of a draw prepared by PrepareBlitConstants, for
// the plain reference that tests force in place of the kernels.
PixelRuleParams BlitReferenceParams(const BlitConstants &k, const MEMIMG *src, int trans, int blendImage);
