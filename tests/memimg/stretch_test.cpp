// The stretched blit: every kernel against the closed form of the sampler and
// the stretched blit's reference on seeded random images, scales, mirrorings
// and clips; a pinned checksum; the sampler's worked columns; the same-size
// case; rectangles past the fixed-point limit; refusals.
#include "blit_cases.h"
#include "core/kernel_settings.h"
#include "kernel_checks.h"
#include "memimg/blit.h"
#include "memimg/stretch.h"
#include "tables.h"

namespace {

// Checks RenderMEMIMGStretched three ways on the same starting pixels: against ModelStretchedDraw,
// through whichever kernel it picks, and with Kernels.Reference set, which must also match the
// model. The BlitKernelTrace hook stores the key of each kernel reached in LastKernel, so tests
// learn which kernel drew, or that none did when it stays -1. Draw, Kernels and the trace hook are
// process-wide, so SetUp resets them before each test and TearDown switches the kernels back and
// unhooks the trace. Other tests pin sampled columns, worked pixel values, the same-size route,
// huge rectangles and refusals.
int LastKernel = -1;
// Installed as BlitKernelTrace; each draw that reaches a kernel overwrites LastKernel, so callers
// set it to -1 first to detect a refusal.
void RecordKernel(int key) { LastKernel = key; }

class Stretch : public testing::Test {
protected:
    // ResetDrawState zeroes the clip's right edge, so the 4096 square clip is written after it;
    // tables come first because every draw reads them.
    void SetUp() override
    {
        EnsureBlendTables();
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, 4096, 4096};
        Kernels.Reference = 0;
        Kernels.MmxBlend = 0;
        BlitKernelTrace = RecordKernel;
    }
    void TearDown() override
    {
        Kernels.Reference = 0;
        Kernels.MmxBlend = 0;
        BlitKernelTrace = nullptr;
    }

    // Runs the model, the kernel path and the reference path from one snapshot of the destination,
    // restoring it between runs, and reports where either path departs from the model. Returns the
    // kernel key so callers can count which kernels were reached.
    int Check(const BlitCase &c, const IntRect &rect, std::mt19937 &rng, uint32_t *hash = nullptr)
    {
        // BlitImages takes its pixels from rng, so the order of rng calls fixes the images and
        // with them the pinned checksum.
        BlitImages im(c, rng);
        ApplyDrawState(c);
        const std::vector<uint8_t> before = im.Dst->Bytes();
        ModelStretchedDraw(*im.Dst, *im.Src, c, rect, im.Blend.get());
        const std::vector<uint8_t> want = im.Dst->Bytes();

        im.Dst->SetBytes(before);
        // If no kernel runs, kernel stays -1 and the failure message names no kernel.
        LastKernel = -1;
        RenderMEMIMGStretched(&im.Dst->m, &im.Src->m, &rect, c.Trans, im.Blend ? &im.Blend->m : nullptr);
        const int kernel = LastKernel;
        const std::vector<uint8_t> got = im.Dst->Bytes();

        im.Dst->SetBytes(before);
        // Reference is cleared straight after, so only this call takes the reference path.
        Kernels.Reference = 1;
        RenderMEMIMGStretched(&im.Dst->m, &im.Src->m, &rect, c.Trans, im.Blend ? &im.Blend->m : nullptr);
        Kernels.Reference = 0;
        const std::vector<uint8_t> reference = im.Dst->Bytes();

        if (got != want || reference != want) {
            // i stops at the first byte where either path differs from the model; that byte is
            // printed for all three.
            size_t i = 0;
            while (i < want.size() && got[i] == want[i] && reference[i] == want[i]) i++;
            ADD_FAILURE() << BlitKernelName(kernel) << ": src " << c.SrcW << "x" << c.SrcH << " into (" << rect.left << ","
                          << rect.top << "," << rect.right << "," << rect.bottom << ") dst " << c.DstW << "x" << c.DstH
                          << " mode " << c.Mode << " p " << c.Param << " bright " << std::hex << c.Bright << " trans "
                          << c.Trans << " mmx " << c.Mmx << " first difference at byte " << std::dec << i << " (row bytes "
                          << im.Dst->RowBytes << "): kernel " << (int)got[i] << ", reference path " << (int)reference[i]
                          << ", model " << (int)want[i];
        }
        // Only the kernel path's bytes feed the checksum, chained from the previous value.
        if (hash) *hash = HashBytes(*hash, got);
        return kernel;
    }

    // One row of a 16- or 32-bit source stretched into one destination row:
    // the source column each destination pixel shows (pixels are their index).
    std::vector<int> Columns(int srcW, IntRect rect, int dstW)
    {
        // Each source pixel holds its column; the 0xFFFFFFFF fill reads back as -1 where nothing
        // is drawn.
        TestImage src(MemImgColor32, srcW, 1), dst(MemImgColor32, dstW, 1);
        for (int x = 0; x < srcW; x++) src.Set(x, 0, (uint32_t)x);
        FillMEMIMGRaw(&dst.m, nullptr, 0xFFFFFFFF);
        RenderMEMIMGStretched(&dst.m, &src.m, &rect, 0, nullptr);
        std::vector<int> out;
        for (int x = 0; x < dstW; x++) out.push_back((int)dst.At(x, 0));
        return out;
    }
};

TEST_F(Stretch, EveryKernelEqualsTheReference)
{
    std::mt19937 rng(31337);
    RandomiseBlendGraphTable(rng);
    // Cases are built for each stretched kernel key; in rounds 0 to 3 MakeCase gets true and the
    // clip is widened to start at -1000.
    ExpectEveryKernelReached<BlitKernelKey>(
        BlitStretchedKernels, 8, 8, [](const BlitKernelKey &k) { return IsBlitKernel(k) && k.Family == BlitStretched; },
        [&](int key, int round) {
            BlitCase c = MakeCase(rng, key, round < 4);
            if (round < 4) c.Clip = {-1000, -1000, 4096, 4096};
            return Check(c, MakeStretchRect(rng, c), rng);
        });
}

TEST_F(Stretch, ChecksumOverSeededDraws)
{
    std::mt19937 rng(4242);
    RandomiseBlendGraphTable(rng);
    uint32_t hash = ChecksumStart;
    // Even draws pass true to MakeCase and odd ones false; the loop stops at the first failure so
    // one fault does not flood the log.
    for (int i = 0; i < 3000; i++) {
        BlitCase c = MakeCase(rng, RandomKernelKey(rng, BlitStretched), i % 2 == 0);
        Check(c, MakeStretchRect(rng, c), rng, &hash);
        if (HasFailure()) return;
    }
    // Any change to the order of rng calls or to a kernel's output bytes changes this hash.
    EXPECT_TRUE(MatchesPinned(0x58E38415u, hash));
}

TEST_F(Stretch, SamplerColumns)
{
    typedef std::vector<int> V;
    EXPECT_EQ(V({0, 0, 0, 1, 1, 2, 2}), Columns(3, {0, 0, 7, 1}, 7));  // step 152917
    // Column x shows floor(x·srcW/dstW): 1·4/2 = 2, 1·9/2 = 4.5 → 4, 1·3/2 = 1.5 → 1; for 3 into
    // 7, x = 3 gives 9/7 → 1 and x = 5 gives 15/7 → 2.
    EXPECT_EQ(V({0, 2}), Columns(4, {0, 0, 2, 1}, 2));
    EXPECT_EQ(V({0, 4}), Columns(9, {0, 0, 2, 1}, 2));
    EXPECT_EQ(V({0, 1}), Columns(3, {0, 0, 2, 1}, 2));
    EXPECT_EQ(V({2, 2, 2, 1, 1, 1, 0, 0}), Columns(3, {8, 0, 0, 1}, 8));  // 0 0 0 1 1 1 2 2, mirrored
    // The same draw with its first three columns clipped away starts inside
    // the run of column 0 and keeps the rest.
    Draw.DrawClipRect = {2, 0, 4096, 4096};
    // With the clip starting at 2, pixels 0 and 1 keep the fill and the rest match the unclipped
    // row, so clipping does not shift sampling.
    V clipped = Columns(3, {0, 0, 7, 1}, 7);
    EXPECT_EQ(V({-1, -1, 0, 1, 1, 2, 2}), clipped);
    // The same 4×3 source into 8×6: every source pixel fills a 2×2 block;
    // reversed corners mirror it left to right.
    Draw.DrawClipRect = {0, 0, 4096, 4096};
    TestImage src(MemImgColor16, 4, 3), a(MemImgColor16, 8, 6), b(MemImgColor16, 8, 6);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) src.Set(x, y, (uint32_t)(y * 4 + x + 1));
    // m has left 8 and right 0, so destination x shows source column (7 − x)/2.
    IntRect r = {0, 0, 8, 6}, m = {8, 0, 0, 6};
    RenderMEMIMGStretched(&a.m, &src.m, &r, 0, nullptr);
    RenderMEMIMGStretched(&b.m, &src.m, &m, 0, nullptr);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            EXPECT_EQ((uint32_t)(y / 2 * 4 + x / 2 + 1), a.At(x, y));
            EXPECT_EQ((uint32_t)(y / 2 * 4 + (7 - x) / 2 + 1), b.At(x, y));
        }
}

TEST_F(Stretch, WorkedValues)
{
    struct Worked {
        const char *What;
        int Kind, Source, Mode, Param, Trans, Mmx;
        uint32_t Src, Dst, Want;
    } cases[] = {
        {"mode 1 at 128 has no average: byte 3 stays", 1, 0, 1, 128, 0, 0, 0x000000FF, 0xAB000000, 0xAB00007F},
        {"mode 1 at 128, 16-bit", 0, 0, 1, 128, 0, 0, 0x001F, 0x0000, 0x000F},
        {"16-bit mode 1 is the signed form", 0, 0, 1, 100, 0, 0, 0x0000, 0x001F, 0x0013},
        {"mode 2 at 255 keeps the low-bit term", 0, 0, 2, 255, 0, 0, 0x0001, 0x001F, 0x003F},
        {"mode 3 at 255 one pixel at a time", 0, 0, 3, 255, 0, 0, 0x0000, 0x0000, 0x0800},
        {"mode 3 at 255, 32-bit, packed", 1, 0, 3, 255, 0, 0, 0x05050505, 0x10203040, 0x001D2D3B},
        {"mode 3 at 255, 32-bit, MMX", 1, 0, 3, 255, 0, 1, 0x05050505, 0x10203040, 0x0B1B2B3B},
        {"alpha 0, multiply, transparent", 1, 2, 4, 0, 1, 0, 0x00FFFFFF, 0x00808080, 0x00808080},
        {"alpha 0, copy, not transparent: unchanged", 1, 2, 0, 0, 0, 0, 0x00CA0000, 0x00210000, 0x00210000},
        {"alpha 255, copy, not transparent: weighed", 1, 2, 0, 0, 0, 0, 0xFF0000CA, 0x55000021, 0x550000C9},
    };
    // Traces: 0xFF at 128 over 0 gives 255·128 >> 8 = 0x7F with byte 3 kept at 0xAB; an alpha-255
    // source weighs 0xCA as 0xCA·255 >> 8 = 0xC9, again keeping the destination's byte 3.
    for (int reference = 0; reference < 2; reference++)
        for (const Worked &c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << (reference ? " (reference)" : ""));
            // A 1×1 source stretched into a 2×2 rect, so all four pixels must hold the same
            // result; the source gets an alpha channel only in alpha cases.
            TestImage src(c.Kind, 1, 1, 0, c.Source == BlitSourceAlpha), dst(c.Kind, 2, 2);
            src.Set(0, 0, c.Src);
            FillMEMIMGRaw(&dst.m, nullptr, c.Dst);
            // Mode, parameter, MMX and path are set on every pass; the bright stays at the reset
            // default 0x00FFFFFF.
            Draw.BlendMode = c.Mode;
            Draw.BlendParam = c.Param;
            Kernels.MmxBlend = c.Mmx;
            Kernels.Reference = reference;
            IntRect r = {0, 0, 2, 2};
            RenderMEMIMGStretched(&dst.m, &src.m, &r, c.Trans, nullptr);
            for (int i = 0; i < 4; i++) EXPECT_EQ(c.Want, dst.At(i % 2, i / 2));
        }
}

// At the source's size the unscaled blit draws; mirrored, the stretched blit
// does, with its own rules where they differ.
TEST_F(Stretch, SameSize)
{
    // Random images with mode 1 at 100: a same-size rect must take the unscaled family and match
    // RenderMEMIMGAt byte for byte.
    std::mt19937 rng(8);
    TestImage src(MemImgColor16, 5, 3), a(MemImgColor16, 7, 5), b(MemImgColor16, 7, 5);
    src.FillRandom(rng);
    a.FillRandom(rng);
    b.SetBytes(a.Bytes());
    Draw.BlendMode = 1;
    Draw.BlendParam = 100;
    IntRect r = {1, 1, 6, 4};
    RenderMEMIMGStretched(&a.m, &src.m, &r, 0, nullptr);
    EXPECT_EQ(BlitUnscaled, DecodeBlitKey(LastKernel).Family);
    RenderMEMIMGAt(&b.m, &src.m, 1, 1, 0, nullptr);
    EXPECT_EQ(a.Bytes(), b.Bytes());

    // Mirrored: 16-bit mode 1 uses the signed form, not Blend64Table.
    TestImage one(MemImgColor16, 1, 1), dst(MemImgColor16, 1, 1);
    one.Set(0, 0, 0x0000);
    dst.Set(0, 0, 0x001F);
    IntRect mirrored = {1, 0, 0, 1};
    // Mirrored at the same size the stretched family draws, and 0 towards 31 at 100 gives 0x13 =
    // 19, the signed-form value the pixel rules expect; the unmirrored draw below gives 18.
    RenderMEMIMGStretched(&dst.m, &one.m, &mirrored, 0, nullptr);
    EXPECT_EQ(BlitStretched, DecodeBlitKey(LastKernel).Family);
    EXPECT_EQ(0x0013u, dst.At(0, 0));
    dst.Set(0, 0, 0x001F);
    IntRect same = {0, 0, 1, 1};
    RenderMEMIMGStretched(&dst.m, &one.m, &same, 0, nullptr);
    EXPECT_EQ(0x0012u, dst.At(0, 0));
}

// Rectangles far past the 16.16 limit sample as the closed form says, inside
// the source; extreme ratios too.
TEST_F(Stretch, RectanglesPastTheFixedPointLimit)
{
    // The rect starts 40000 left of the image; floor((40000 + x)·64/40200) runs from 63.68 at x =
    // 0 to 63.99 at x = 199, so every pixel shows 63.
    std::vector<int> cols = Columns(64, {-40000, 0, 200, 1}, 200);
    for (int x = 0; x < 200; x++) EXPECT_EQ(63, cols[(size_t)x]) << x;  // floor((40000 + x)·64 / 40200)
    cols = Columns(64, {200, 0, -40000, 1}, 200);
    for (int x = 0; x < 200; x++) EXPECT_EQ(0, cols[(size_t)x]) << x;
    // With the full int range as width, pixels 0 to 7 lie about 2^31 from the left edge, half the
    // roughly 2^32 width, so they sample the middle column.
    cols = Columns(64, {-2147483647 - 1, 0, 2147483647, 1}, 8);
    for (int x = 0; x < 8; x++) EXPECT_EQ(32, cols[(size_t)x]) << x;  // the middle of the source
    cols = Columns(1000, {0, 0, 1, 1}, 1);
    EXPECT_EQ(0, cols[0]);
    cols = Columns(1, {0, 0, 1000, 1}, 1000);
    EXPECT_EQ(std::vector<int>(1000, 0), cols);

    // Vertically, and with every kind of source, by the model.
    std::mt19937 rng(3);
    // Each rect goes through the model check with three fixed kernel keys on a 24×20 destination
    // whose clip starts at -1000.
    const IntRect rects[] = {{-40000, -30000, 200, 100}, {0, 5, 3, -70000}, {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647},
                             {0, 0, 1000, 1}, {5, 5, 6, 1005}};
    for (const IntRect &rect : rects)
        for (int key : {EncodeBlitKey({BlitStretched, 0, 0, 1, 0, 1, 1, 0, 0}), EncodeBlitKey({BlitStretched, 1, 2, 2, 1, 0, 1, 0, 0}),
                        EncodeBlitKey({BlitStretched, 1, 1, 3, 0, 0, 0, 2, 1})}) {
            BlitCase c = MakeCase(rng, key, true);
            c.DstW = 24;
            c.DstH = 20;
            c.Clip = {-1000, -1000, 4096, 4096};
            Check(c, rect, rng);
        }
}

TEST_F(Stretch, RefusalsDrawNothing)
{
    TestImage src16(MemImgColor16, 4, 4), src32(MemImgColor32, 4, 4), pal32(MemImgColor32, 4, 4, 1);
    TestImage dst16(MemImgColor16, 8, 8), dst32(MemImgColor32, 8, 8), alphaDst(MemImgColor32, 8, 8, 0, 1);
    TestImage smallBlend(MemImgMono8, 4, 3);
    std::mt19937 rng(6);
    // Random fills make any write visible in the before and after comparison.
    for (TestImage *i : {&src16, &src32, &pal32, &dst16, &dst32, &alphaDst, &smallBlend}) i->FillRandom(rng);
    struct Refusal {
        const char *What;
        TestImage *Dst, *Src, *Blend;
        int Mode, Param;
        IntRect Rect, Clip;
    } cases[] = {
        {"16-bit onto 32-bit", &dst32, &src16, nullptr, 0, 0, {0, 0, 8, 8}, {0, 0, 99, 99}},
        {"alpha destination", &alphaDst, &src32, nullptr, 0, 0, {0, 0, 8, 8}, {0, 0, 99, 99}},
        {"blend image shorter than the source", &dst32, &src32, &smallBlend, 0, 0, {0, 0, 8, 8}, {0, 0, 99, 99}},
        {"width 0", &dst32, &src32, nullptr, 0, 0, {3, 0, 3, 8}, {0, 0, 99, 99}},
        {"outside the clip", &dst32, &src32, nullptr, 0, 0, {0, 0, 8, 8}, {9, 0, 99, 99}},
        {"mode 6", &dst16, &src16, nullptr, 6, 255, {0, 0, 8, 8}, {0, 0, 99, 99}},
        {"p 0 in mode 3, palette source", &dst32, &pal32, nullptr, 3, 0, {0, 0, 8, 8}, {0, 0, 99, 99}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.What);
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.DrawClipRect = c.Clip;
        const std::vector<uint8_t> before = c.Dst->Bytes();
        LastKernel = -1;
        // The blend case pairs a 4×3 blend with a 4×4 source, and the clip case starts at 9, right
        // of the 8-wide destination; each must leave LastKernel at -1.
        RenderMEMIMGStretched(&c.Dst->m, &c.Src->m, &c.Rect, 1, c.Blend ? &c.Blend->m : nullptr);
        EXPECT_EQ(before, c.Dst->Bytes());
        EXPECT_EQ(-1, LastKernel);
    }
}

}  // namespace
