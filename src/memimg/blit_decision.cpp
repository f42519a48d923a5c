/*
 * Compile-time checks: the last key index survives packing and unpacking, the key space is the
 * product of the field counts, and the kernel counts per family match the declared totals.
 */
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
