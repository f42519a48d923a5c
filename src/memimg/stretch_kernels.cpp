// The stretched blit's kernels: each row through the column table, from the
// source row the row table names.
#include "memimg/blit_kernels.h"

namespace {

template <int KeyIndex>
struct StretchedKernel {
    using Op = BlitOp<KeyIndex>;
    // Rows whose result does not depend on the destination: a row that shows
    // the same source row as the one above is a copy of it.
    static constexpr bool IgnoresDest = Op::Mode == 0 && !Op::KeyTest && !Op::Blend &&
                                        Op::Alpha == BlitAlphaNone && (!Op::Bright || Op::C16);

    static void Run(const BlitJob &j)
    {
        const BlitConstants k = j.K;
        uint8_t *d = j.Dst;
        const size_t rowBytes = (size_t)j.Width * Op::DstBytes;
        for (int y = 0; y < j.Height; y++, d += j.DstPitch) {
            const int row = j.Rows[y];
            if (IgnoresDest && y > 0 && row == j.Rows[y - 1]) {
                memcpy(d, d - j.DstPitch, rowBytes);
                continue;
            }
            const SampledAccess<Op::SrcBytes> at{j.Src + (intptr_t)row * j.SrcPitch,
                                                 Op::Blend ? j.Blend + (intptr_t)row * j.BlendPitch : nullptr, j.Columns};
            DrawSpan<Op>(k, at, d, j.Width);
        }
    }
};

using StretchedTable =
    decltype(MakeBlitTable<StretchedKernel, 2 * BlitFamilyKeys>(std::make_integer_sequence<int, BlitFamilyKeys>()));

}  // namespace

BlitKernelProc StretchedBlitKernel(int keyIndex)
{
    keyIndex -= 2 * BlitFamilyKeys;
    if (keyIndex < 0 || keyIndex >= BlitFamilyKeys) return nullptr;
    return StretchedTable::Procs[keyIndex];
}
