// The unscaled blit's kernels: the normal path draws each row as one span; the
// run-code path reads each row's runs and draws the opaque and translucent
// ones as spans, skipping the transparent ones unread.
#include "core/kernel_settings.h"
#include "memimg/blit_avx2.h"
#include "memimg/blit_kernels.h"

namespace {

// The plain copy's rows. Rows that follow each other without a gap on both
// sides, in blocks apart, are one copy; a source that shares bytes with the
// destination (a view of it) is moved row by row from the top, as memmove
// moves each row.
void CopyRowsOf(const BlitJob &j, size_t rowBytes)
{
    const size_t srcBytes = (size_t)(j.Height - 1) * (size_t)j.SrcPitch + rowBytes;
    const size_t dstBytes = (size_t)(j.Height - 1) * (size_t)j.DstPitch + rowBytes;
    if (j.Src + srcBytes > j.Dst && j.Dst + dstBytes > j.Src) {
        for (int y = 0; y < j.Height; y++)
            memmove(j.Dst + (intptr_t)y * j.DstPitch, j.Src + (intptr_t)y * j.SrcPitch, rowBytes);
        return;
    }
    if ((size_t)j.SrcPitch == rowBytes && (size_t)j.DstPitch == rowBytes)
        CopyRowBytes(j.Dst, j.Src, rowBytes * (size_t)j.Height);
    else
        CopyRows(j.Dst, j.DstPitch, j.Src, j.SrcPitch, rowBytes, j.Height);
}

template <int KeyIndex>
struct UnscaledKernel {
    static constexpr BlitKernelKey Key = DecodeBlitKey(KeyIndex);

    static void Rows(const BlitJob &j)
    {
        using Op = BlitOp<KeyIndex>;
        if constexpr (Op::RowCopy) {
            CopyRowsOf(j, (size_t)j.Width * Op::DstBytes);
            return;
        }
        // The columns drawn with AVX2; the kernel draws the rest of each row.
        int done = 0;
        if (Kernels.SimdLevel >= 2 && (Op::KeyCopy || Op::Alpha32Rows)) {
            const BlitRows rows = {j.Dst, j.DstPitch, j.Src, j.SrcPitch, j.Width, j.Height};
            done = Op::KeyCopy ? CopyRowsKeyed(rows, Op::DstBytes, j.K.Key) : DrawRowsAlpha32(rows, Op::Mode, j.K.Param);
            if (done == j.Width) return;
        }
        const BlitConstants k = j.K;
        const uint8_t *s = j.Src + (intptr_t)done * Op::SrcBytes, *b = j.Blend;
        uint8_t *d = j.Dst + (intptr_t)done * Op::DstBytes;
        for (int y = 0; y < j.Height; y++) {
            DrawSpan<Op>(k, RowAccess<Op::SrcBytes>{s, b}, d, j.Width - done);
            s += j.SrcPitch;
            d += j.DstPitch;
            if (Op::Blend) b += j.BlendPitch;
        }
    }

    static void Runs(const BlitJob &j)
    {
        using Opaque = BlitOp<KeyIndex, 1>;
        using Translucent = BlitOp<KeyIndex, 2>;
        constexpr int sb = Opaque::SrcBytes, db = Opaque::DstBytes;
        const BlitConstants k = j.K;
        const uint8_t *code = j.RunCodes;
        const uint8_t *s = j.Src, *b = j.Blend;
        uint8_t *d = j.Dst;
        for (int y = 0; y < j.Height; y++) {
            int x = 0;
            for (;;) {
                const uint32_t c = *code++;
                if (c >= 0xC0) break;
                int length = (int)(c & 0x3F) + 1;
                if (length > j.Width - x) length = j.Width - x;  // codes that no longer fit the row
                const RowAccess<sb> at{s + (intptr_t)x * sb, Opaque::Blend ? b + x : nullptr};
                if (c >> 6 == 1) DrawSpan<Opaque>(k, at, d + (intptr_t)x * db, length);
                else if (c >> 6 == 2) DrawSpan<Translucent>(k, at, d + (intptr_t)x * db, length);
                x += length;
            }
            s += j.SrcPitch;
            d += j.DstPitch;
            if (Opaque::Blend) b += j.BlendPitch;
        }
    }

    static void Run(const BlitJob &j)
    {
        if constexpr (Key.Family == BlitRunCoded) Runs(j);
        else Rows(j);
    }
};

using UnscaledTable = decltype(MakeBlitTable<UnscaledKernel, 0>(std::make_integer_sequence<int, 2 * BlitFamilyKeys>()));

}  // namespace

BlitKernelProc UnscaledBlitKernel(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= 2 * BlitFamilyKeys) return nullptr;
    return UnscaledTable::Procs[keyIndex];
}
