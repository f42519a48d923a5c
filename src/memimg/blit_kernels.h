// The kernel tables of the blits: one function per kernel, instantiated from
// one template per loop form, indexed by the kernel's key (blit_decision.h).
#pragma once
#include "memimg/blit_ops.h"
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

// The constants of a draw of src under the current draw state (blend mode,
// parameter, bright): the table rows, the key, and the source's palette copied
// whole into static scratch (so an index at or above PaletteCount reads the
// palette's own entry, never a stale copy). p is the parameter clamped to 0..255.
void PrepareBlitConstants(BlitConstants *k, const MEMIMG *src, int p);
// The pixel rules' parameters of a draw prepared by PrepareBlitConstants, for
// the plain reference that tests force in place of the kernels.
PixelRuleParams BlitReferenceParams(const BlitConstants &k, const MEMIMG *src, int trans, int blendImage);
