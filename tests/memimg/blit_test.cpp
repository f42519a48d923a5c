// The unscaled blit: every kernel against the plain reference on seeded random
// images, sizes, pitches, clips and positions; a pinned checksum over many
// draws; the worked values, refusals, clipping and the run-code path.
#include "blit_cases.h"
#include "core/kernel_settings.h"
#include "kernel_checks.h"
#include "memimg/blit.h"
#include "memimg/blit_avx2.h"
#include "memimg/blit_simd.h"
#include "memimg/stretch.h"
#include "tables.h"
#include <algorithm>
#include <limits.h>

namespace {

// Holds the key of the kernel most recently reported through BlitKernelTrace; -1 means no kernel
// has been reported since the last reset, and the tests read -1 as a draw that refused.
int LastKernel = -1;
// Installed as BlitKernelTrace in SetUp: each reported key overwrites the last, so after a draw
// LastKernel holds the final key reported.
void RecordKernel(int key) { LastKernel = key; }

class Blit : public testing::Test {
protected:
    // Every test starts from rebuilt blend tables, a reset draw state, a 4096-square clip (so
    // clipping only matters where a test sets its own), the normal kernel path without MMX
    // blending, and the trace hook installed.
    void SetUp() override
    {
        EnsureBlendTables();
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, 4096, 4096};
        Kernels.Reference = 0;
        Kernels.MmxBlend = 0;
        BlitKernelTrace = RecordKernel;
        LastKernel = -1;
    }
    void TearDown() override
    {
        // Kernels and the trace hook are shared by all tests, so they go back to their defaults
        // here and a test that leaves them set does not change the path the next test takes.
        Kernels.Reference = 0;
        Kernels.MmxBlend = 0;
        BlitKernelTrace = nullptr;
    }

    // Draws the case through the kernel and through the forced reference, and
    // compares both with the model. Returns the kernel drawn (-1: none).
    int Check(const BlitCase &c, std::mt19937 &rng, uint32_t *hash = nullptr)
    {
        // The images are built from rng, so the same seed and the same sequence of calls give the
        // same images every run.
        BlitImages im(c, rng);
        // The draw state is set once from the case and serves both RenderMEMIMGAt calls below; the
        // model takes the case directly.
        ApplyDrawState(c);
        // The model, the kernel and the reference each start from these bytes; the destination is
        // restored from them before each later draw.
        const std::vector<uint8_t> before = im.Dst->Bytes();
        // The model draws first, and its result becomes the expected bytes.
        ModelUnscaledDraw(*im.Dst, *im.Src, c, im.Blend.get());
        const std::vector<uint8_t> want = im.Dst->Bytes();

        im.Dst->SetBytes(before);
        // Reset so that a draw that reports no kernel makes Check return -1.
        LastKernel = -1;
        RenderMEMIMGAt(&im.Dst->m, &im.Src->m, c.X, c.Y, c.Trans, im.Blend ? &im.Blend->m : nullptr);
        const int kernel = LastKernel;
        const std::vector<uint8_t> got = im.Dst->Bytes();

        im.Dst->SetBytes(before);
        // The same case is drawn again with the reference path forced, and the flag is cleared
        // straight after, so other draws use the kernels.
        Kernels.Reference = 1;
        RenderMEMIMGAt(&im.Dst->m, &im.Src->m, c.X, c.Y, c.Trans, im.Blend ? &im.Blend->m : nullptr);
        Kernels.Reference = 0;
        const std::vector<uint8_t> reference = im.Dst->Bytes();

        // Both the kernel and the reference must match the model byte for byte; the scan stops at
        // the first byte where either differs, so the report names one position.
        if (got != want || reference != want) {
            size_t i = 0;
            while (i < want.size() && got[i] == want[i] && reference[i] == want[i]) i++;
            ADD_FAILURE() << BlitKernelName(kernel) << ": src " << c.SrcW << "x" << c.SrcH << " at " << c.X << "," << c.Y
                          << " dst " << c.DstW << "x" << c.DstH << " mode " << c.Mode << " p " << c.Param << " bright "
                          << std::hex << c.Bright << " trans " << c.Trans << " mmx " << c.Mmx << " first difference at byte "
                          << std::dec << i << " (row bytes " << im.Dst->RowBytes << "): kernel " << (int)got[i] << ", reference path "
                          << (int)reference[i] << ", model " << (int)want[i];
        }
        // The hash is chained over the kernel's bytes only and in call order, so it depends on the
        // number and order of Check calls as well as on the pixels.
        if (hash) *hash = HashBytes(*hash, got);
        return kernel;
    }
};

TEST_F(Blit, EveryKernelEqualsTheReference)
{
    std::mt19937 rng(20240514);
    RandomiseBlendGraphTable(rng);
    // The filter keeps only blit kernel keys outside the stretched family; each round builds a
    // case for the requested key, and the key that Check returns tells the helper which kernel the
    // draw actually reached.
    ExpectEveryKernelReached<BlitKernelKey>(
        BlitUnscaledKernels, 8, 8, [](const BlitKernelKey &k) { return IsBlitKernel(k) && k.Family != BlitStretched; },
        [&](int key, int round) { return Check(MakeCase(rng, key, round < 4), rng); });
}

// Any later change of any kernel's result shows here.
TEST_F(Blit, ChecksumOverSeededDraws)
{
    // The seed fixes the blend graph table, the kernel keys and the images, so the hash is
    // reproducible only if every use of rng stays the same.
    std::mt19937 rng(77);
    RandomiseBlendGraphTable(rng);
    uint32_t hash = ChecksumStart;
    for (int i = 0; i < 3000; i++) {
        // Each draw picks a random unscaled kernel key; the last argument alternates between true
        // and false on even and odd draws.
        Check(MakeCase(rng, RandomKernelKey(rng, BlitUnscaled), i % 2 == 0), rng, &hash);
        // Stops at the first failing draw rather than reporting each of the remaining draws.
        if (HasFailure()) return;
    }
    // Changing the seed, the draw count, the order in which rng is used, or any kernel's output
    // changes this value, so a deliberate change of any of them requires a new pinned value.
    EXPECT_TRUE(MatchesPinned(0xEE1088C5u, hash));
}

// The keyed copy and the 32-bit copy, add and subtract of an alpha source go
// through AVX2 where the processor has it, and through the SSE2 kernels where
// not: both give the model's bytes, on rows of every length around the
// vectors' widths, at parameters up to 255.
TEST_F(Blit, RowsDrawnWithAndWithoutAvx2)
{
    // The detected level is kept so that the loop can lower it and restore it after the last key.
    const int found = Kernels.SimdLevel;
    // The five keys differ only in the second field, the source and the mode field (0, 0, 0, 2,
    // 3); the other fields are the same for every key.
    const BlitKernelKey keys[] = {{BlitUnscaled, 0, BlitSourcePlain, 0, 0, 0, 1, BlitFormGeneral, 0},
                                  {BlitUnscaled, 1, BlitSourcePlain, 0, 0, 0, 1, BlitFormGeneral, 0},
                                  {BlitUnscaled, 1, BlitSourceAlpha, 0, 0, 0, 1, BlitFormGeneral, 0},
                                  {BlitUnscaled, 1, BlitSourceAlpha, 2, 0, 0, 1, BlitFormGeneral, 0},
                                  {BlitUnscaled, 1, BlitSourceAlpha, 3, 0, 0, 1, BlitFormGeneral, 0}};
    std::mt19937 rng(9);
    for (const BlitKernelKey &k : keys)
        for (int avx2 = 0; avx2 < 2; avx2++) {
            // In the first pass the level is capped at 1; in the second the detected level is
            // used. Where the detected level is 1 or less, both passes draw at the same level.
            Kernels.SimdLevel = avx2 ? found : std::min(found, 1);
            for (int round = 0; round < 80; round++) {
                BlitCase c = MakeCase(rng, EncodeBlitKey(k), true);
                // The key's mode replaces whatever MakeCase chose, so every draw uses exactly the
                // mode under test.
                c.Mode = k.Mode;
                // In modes other than copy, every fourth round uses 255, the top of the parameter
                // range.
                if (k.Mode != 0 && round % 4 == 0) c.Param = 255;
                // Widths cycle from 1 to 40, with round 0 giving 1 and round 39 giving 40, so the
                // 80 rounds cover each width twice.
                c.SrcW = 1 + round % 40;
                Check(c, rng);
            }
        }
    Kernels.SimdLevel = found;
}

#ifdef MORVA_BLIT_SIMD
// The 32-bit straight-alpha copy's blend with one high product, against
// (d·(256 − a) + s·a) >> 8 for every source, destination and alpha below 255.
TEST(BlitSimd, AlphaLerpEqualsTheRuleForEveryValue)
{
    // Alpha runs from 0 to 254, and each call tests four destinations, d0 to d0 + 3, so every
    // source, destination and alpha value below 255 is covered.
    for (uint32_t a = 0; a < 255; a++)
        for (uint32_t s = 0; s < 256; s++) {
            alignas(16) uint32_t src[4], dst[4], got[4];
            for (uint32_t d0 = 0; d0 < 256; d0 += 4) {
                for (int i = 0; i < 4; i++) {
                    const uint32_t d = d0 + i;
                    // Alpha goes in byte 3, and the three low channels get s, 255 − s and s, so
                    // each channel position sees a different value.
                    src[i] = a << 24 | s << 16 | (255 - s) << 8 | s;
                    // Byte 3 of the destination is 0xA5 ^ d, so a result that does not carry the
                    // destination's byte 3 through fails the comparison.
                    dst[i] = (0xA5u ^ d) << 24 | d << 16 | d << 8 | (255 - d);
                }
                _mm_store_si128((__m128i *)got, blitsimd::LerpAlpha32(_mm_load_si128((const __m128i *)dst),
                                                                      _mm_load_si128((const __m128i *)src)));
                for (int i = 0; i < 4; i++) {
                    // The expected value keeps the destination's byte 3 and computes each low
                    // channel by the rule; for example, a 128, s 255, d 0 gives (0·128 + 255·128)
                    // >> 8 = 127.
                    uint32_t want = dst[i] & 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t sc = src[i] >> shift & 255, dc = dst[i] >> shift & 255;
                        want |= ((dc * (256 - a) + sc * a) >> 8) << shift;
                    }
                    if (got[i] != want) {
                        ADD_FAILURE() << std::hex << "a " << a << " s " << src[i] << " d " << dst[i] << ": " << got[i]
                                      << ", want " << want;
                        // Reports the first mismatch only and ends the test.
                        return;
                    }
                }
            }
        }
}
#endif

// Images of one row: the destination gets dst, the source src (4-byte values
// for alpha sources); the result read back from the destination.
struct Worked {
    // What labels the case; Kind is passed to TestImage, and Source is compared with
    // BlitSourceAlpha to decide whether the source image gets alpha.
    const char *What;
    int Kind, Source, Mode, Param;
    uint32_t Bright;
    // Trans is passed as the transparency flag, and Mmx is written into Kernels.MmxBlend before
    // the draw.
    int Trans, Mmx;
    // The image width is taken from Src's size, so Dst and Want need at least that many entries.
    std::vector<uint32_t> Src, Dst, Want;
};

TEST_F(Blit, WorkedValues)
{
    // Two traced values: the 16-bit average at p 128 of 0xFFFF onto 0 halves each channel (red 31
    // to 15, green 63 to 31, blue 31 to 15), giving 0x7800 | 0x3E0 | 0xF = 0x7BEF; the 32-bit
    // blend at p 100 of blue 255 onto 0 gives (255·100) >> 8 = 99 = 0x63 and keeps the
    // destination's byte 3, 0x55.
    const Worked cases[] = {
        {"32-bit special add, packed", 1, 0, 2, 255, 0xFFFFFF, 0, 0, {0x80808080}, {0x80808080}, {0x01FFFFFF}},
        {"32-bit special add, MMX", 1, 0, 2, 255, 0xFFFFFF, 0, 1, {0x80808080, 0x80808080}, {0x80808080, 0x80808080}, {0xFFFFFFFF, 0xFFFFFFFF}},
        {"32-bit special subtract, packed", 1, 0, 3, 255, 0xFFFFFF, 0, 0, {0x05050505}, {0x10203040}, {0x001D2D3B}},
        {"32-bit special subtract, MMX", 1, 0, 3, 255, 0xFFFFFF, 0, 1, {0x05050505}, {0x10203040}, {0x0B1B2B3B}},
        {"16-bit pair add", 0, 0, 2, 255, 0xFFFFFF, 0, 0, {0xF800, 0x0000}, {0xF800, 0x0000}, {0xF800, 0x0001}},
        {"16-bit pair subtract, odd last pixel alone", 0, 0, 3, 255, 0xFFFFFF, 0, 0, {0, 0, 0}, {0, 0, 0}, {0x0800, 0x0801, 0x0800}},
        {"16-bit average", 0, 0, 1, 128, 0xFFFFFF, 0, 0, {0xFFFF}, {0x0000}, {0x7BEF}},
        {"32-bit average zeroes byte 3", 1, 0, 1, 128, 0xFFFFFF, 0, 1, {0xFFFFFFFF}, {0xAB000000}, {0x007F7F7F}},
        {"16-bit Blend64: blue 31 onto 0", 0, 0, 1, 100, 0xFFFFFF, 0, 0, {0x001F}, {0x0000}, {0x000C}},
        {"16-bit Blend64: blue 0 onto 31", 0, 0, 1, 100, 0xFFFFFF, 0, 0, {0x0000}, {0x001F}, {0x0012}},
        {"32-bit alpha blend p 100", 1, 0, 1, 100, 0xFFFFFF, 0, 0, {0x000000FF}, {0x55000000}, {0x55000063}},
        {"16-bit multiply", 0, 0, 4, 0, 0xFFFFFF, 0, 0, {0xF800}, {0xF800}, {0xF000}},
        {"copy writes the whole value", 1, 0, 0, 0, 0xFFFFFF, 0, 0, {0xAB123456}, {0xCD000000}, {0xAB123456}},
        {"copy with bright keeps byte 3", 1, 0, 0, 0, 0xFFFFFE, 0, 0, {0xAB123456}, {0xCD000000}, {0xCD123455}},
        {"alpha 0, multiply, transparent: unchanged", 1, 2, 4, 0, 0xFFFFFF, 1, 0, {0x00FFFFFF}, {0x00808080}, {0x00808080}},
        {"alpha 0, multiply, not transparent: black", 1, 2, 4, 0, 0xFFFFFF, 0, 0, {0x00FFFFFF}, {0x12808080}, {0x12000000}},
        {"alpha 0, copy, not transparent: copied", 1, 2, 0, 0, 0xFFFFFF, 0, 0, {0x00CA0000}, {0x00210000}, {0x00CA0000}},
        {"p 0 in mode 2 draws nothing", 1, 0, 2, 0, 0xFFFFFF, 0, 0, {0x00FFFFFF}, {0x00123456}, {0x00123456}},
        {"mode 5 draws nothing", 0, 0, 5, 255, 0xFFFFFF, 0, 0, {0xFFFF}, {0x1234}, {0x1234}},
        {"negative mode draws nothing", 0, 0, -1, 255, 0xFFFFFF, 0, 0, {0xFFFF}, {0x1234}, {0x1234}},
    };
    // Every case runs first through the kernels and then through the forced reference, and both
    // must give Want.
    for (int reference = 0; reference < 2; reference++)
        for (const Worked &c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << (reference ? " (reference)" : ""));
            const int w = (int)c.Src.size();
            TestImage src(c.Kind, w, 1, 0, c.Source == BlitSourceAlpha), dst(c.Kind, w, 1);
            for (int x = 0; x < w; x++) src.Set(x, 0, c.Src[(size_t)x]), dst.Set(x, 0, c.Dst[(size_t)x]);
            // This key matches none of the source pixels in the table.
            src.m.TransColor = 0x12345678;
            Draw.BlendMode = c.Mode;
            Draw.BlendParam = c.Param;
            Draw.Bright = c.Bright;
            Kernels.MmxBlend = c.Mmx;
            Kernels.Reference = reference;
            // Drawn at 0,0 into a destination of the source's width, so nothing is clipped.
            RenderMEMIMGAt(&dst.m, &src.m, 0, 0, c.Trans, nullptr);
            for (int x = 0; x < w; x++) EXPECT_EQ(c.Want[(size_t)x], dst.At(x, 0)) << "pixel " << x;
        }
}

TEST_F(Blit, RefusalsDrawNothing)
{
    TestImage src16(MemImgColor16, 4, 4), src32(MemImgColor32, 4, 4), pal32(MemImgColor32, 4, 4, 1);
    TestImage dst16(MemImgColor16, 8, 8), dst32(MemImgColor32, 8, 8);
    TestImage palDst(MemImgColor32, 8, 8, 1), alphaDst(MemImgColor32, 8, 8, 0, 1);
    TestImage mono(MemImgMono8, 4, 4), monoDst(MemImgMono8, 8, 8), smallBlend(MemImgMono8, 3, 4);
    std::mt19937 rng(5);
    // Random contents make an unchanged destination a real check rather than an all-zero match.
    for (TestImage *i : {&src16, &src32, &pal32, &dst16, &dst32, &palDst, &alphaDst, &mono, &monoDst, &smallBlend}) i->FillRandom(rng);
    struct Refusal {
        const char *What;
        TestImage *Dst, *Src, *Blend;
        int Mode, Param;
        IntRect Clip;
    } cases[] = {
        {"16-bit onto 32-bit", &dst32, &src16, nullptr, 0, 0, {0, 0, 99, 99}},
        {"32-bit onto 16-bit", &dst16, &src32, nullptr, 0, 0, {0, 0, 99, 99}},
        {"palette destination", &palDst, &pal32, nullptr, 0, 0, {0, 0, 99, 99}},
        {"alpha destination", &alphaDst, &src32, nullptr, 0, 0, {0, 0, 99, 99}},
        {"Mono8 images", &monoDst, &mono, nullptr, 0, 0, {0, 0, 99, 99}},
        {"blend image narrower than the source", &dst32, &src32, &smallBlend, 0, 0, {0, 0, 99, 99}},
        {"mode above 4", &dst32, &src32, nullptr, 5, 255, {0, 0, 99, 99}},
        {"p 0 in mode 1", &dst32, &src32, nullptr, 1, 0, {0, 0, 99, 99}},
        {"p 0 in mode 3", &dst16, &src16, nullptr, 3, 0, {0, 0, 99, 99}},
        {"empty clip", &dst32, &src32, nullptr, 0, 0, {2, 2, 2, 9}},
        {"clip beside the source", &dst32, &src32, nullptr, 0, 0, {6, 0, 8, 8}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.What);
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.DrawClipRect = c.Clip;
        const std::vector<uint8_t> before = c.Dst->Bytes();
        LastKernel = -1;
        // Each refusal must leave the destination's bytes unchanged and report no kernel through
        // the trace.
        RenderMEMIMGAt(&c.Dst->m, &c.Src->m, 1, 1, 1, c.Blend ? &c.Blend->m : nullptr);
        EXPECT_EQ(before, c.Dst->Bytes());
        EXPECT_EQ(-1, LastKernel);
    }
}

// A 3×2 source with distinct pixels at positions over every edge of a 6×5
// destination and of a clip inside it: exactly the overlap is drawn, from the
// source pixel the clipped amount in.
TEST_F(Blit, ClippingAtEveryEdge)
{
    // Each source pixel holds 0x10000000 | (y·16 + x), so a wrong pixel shows which source pixel
    // it came from.
    TestImage src(MemImgColor32, 3, 2, 0, 0, 0);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) src.Set(x, y, 0x10000000u | (uint32_t)(y * 16 + x));
    // The first clip leaves only the image's bounds, the second lies inside the destination, and
    // the third starts far outside and ends at 3,2, so only its right and bottom edges clip.
    const IntRect clips[] = {{0, 0, 4096, 4096}, {1, 1, 5, 4}, {-50, -50, 3, 2}};
    for (const IntRect &clip : clips)
        for (int y = -3; y <= 6; y++)
            for (int x = -4; x <= 7; x++) {
                TestImage dst(MemImgColor32, 6, 5, 0, 0, 0);
                FillMEMIMGRaw(&dst.m, nullptr, 0xEEEEEEEE);
                Draw.DrawClipRect = clip;
                RenderMEMIMGAt(&dst.m, &src.m, x, y, 0, nullptr);
                for (int dy = 0; dy < 5; dy++)
                    for (int dx = 0; dx < 6; dx++) {
                        // Example: with the source at -1,0 and the widest clip, pixel 0,0 is
                        // inside and expects source pixel 1,0, that is 0x10000001.
                        bool inside = dx >= x && dx < x + 3 && dy >= y && dy < y + 2 && dx >= clip.left && dx < clip.right &&
                                      dy >= clip.top && dy < clip.bottom;
                        uint32_t want = inside ? 0x10000000u | (uint32_t)((dy - y) * 16 + dx - x) : 0xEEEEEEEE;
                        ASSERT_EQ(want, dst.At(dx, dy)) << "source at " << x << "," << y << " clip " << clip.left << ","
                                                        << clip.top << " pixel " << dx << "," << dy;
                    }
            }
    // Far outside, and at coordinates whose right edge passes the int range.
    TestImage dst(MemImgColor32, 6, 5);
    FillMEMIMGRaw(&dst.m, nullptr, 0xEEEEEEEE);
    // The clip spans the whole int range, so only the image's bounds can reject these draws; at x
    // 2147483647, x + 3 does not fit in an int.
    Draw.DrawClipRect = {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
    for (int x : {-100000, 100000, 2147483647, -2147483647 - 1}) RenderMEMIMGAt(&dst.m, &src.m, x, 0, 0, nullptr);
    for (int dy = 0; dy < 5; dy++)
        for (int dx = 0; dx < 6; dx++) ASSERT_EQ(0xEEEEEEEEu, dst.At(dx, dy));
}

// A view draws through its parent's pixels and palette.
TEST_F(Blit, ViewsOfPaletteImages)
{
    TestImage parent(MemImgColor16, 8, 4, 1);
    // Palette entry i holds i·257, and each pixel's index is y·8 + x, so a result shows which
    // parent pixel was read.
    for (int i = 0; i < 256; i++) ((uint16_t *)parent.m.PaletteStore)[i] = (uint16_t)(i * 257);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) parent.Set(x, y, (uint32_t)(y * 8 + x));
    MEMIMG view;
    memset(&view, 0, sizeof view);
    // The 3×2 window starts at 2,1, so destination pixel 0,0 reads parent index 10 and pixel 2,1
    // reads parent pixel 4,2, whose index is 20.
    SetupMEMIMGView(&view, &parent.m, 2, 1, 3, 2);
    TestImage dst(MemImgColor16, 3, 2);
    RenderMEMIMGAt(&dst.m, &view, 0, 0, 0, nullptr);
    EXPECT_EQ((uint32_t)(10 * 257), dst.At(0, 0));
    EXPECT_EQ((uint32_t)(20 * 257), dst.At(2, 1));
}

// The palette is copied whole: indices at or above PaletteCount read the
// image's own entries, whatever an earlier draw left in the copy.
TEST_F(Blit, PaletteIndicesAbovePaletteCount)
{
    TestImage a(MemImgColor32, 1, 1, 1), b(MemImgColor32, 1, 1, 1), dst(MemImgColor32, 1, 1);
    a.m.PaletteCount = 256;
    b.m.PaletteCount = 0;
    a.m.PaletteStore[200] = 0x00AAAAAA;
    b.m.PaletteStore[200] = 0x00123456;
    a.Set(0, 0, 200);
    b.Set(0, 0, 200);
    // a is drawn first, so anything a left behind would show as 0x00AAAAAA; b has a count of 0 but
    // must still draw its own entry 200.
    RenderMEMIMGAt(&dst.m, &a.m, 0, 0, 0, nullptr);
    RenderMEMIMGAt(&dst.m, &b.m, 0, 0, 0, nullptr);
    EXPECT_EQ(0x00123456u, dst.At(0, 0));
}

// A source with valid run codes takes the run-code path only with the
// transparency flag exactly 1 and nothing clipped; where the rules agree the
// two paths draw the same pixels.
TEST_F(Blit, RunCodePathAndNormalPath)
{
    std::mt19937 rng(99);
    for (int kind = 0; kind < 2; kind++)
        for (int source = 0; source < 3; source++) {
            BlitCase c = MakeCase(rng, EncodeBlitKey({BlitRunCoded, kind, source, 0, 0, 0, 0, 0, 0}), true);
            // The source spans x 2 to 20 of a destination 24 wide, so nothing is clipped and the
            // run-code path can be chosen.
            c.SrcW = 19;
            c.DstW = 24;
            c.X = 2;
            BlitImages im(c, rng);
            const std::vector<uint8_t> start = im.Dst->Bytes();
            struct Draw_ {
                int Mode, Param;
                uint32_t Bright;
            } draws[] = {{0, 0, 0xFFFFFF}, {0, 0, 0x8090A0}, {1, 255, 0xFFFFFF}, {1, 77, 0x8090A0}, {2, 40, 0xFFFFFF},
                         {3, 200, 0xC0C0C0}, {4, 0, 0xFFFFFF}};
            for (const Draw_ &d : draws) {
                // This skips a 16-bit, non-alpha source in mode 1 at full bright with a parameter
                // below 255, where the two paths give different results (see
                // RunCodePathHasNoShortcuts).
                if (kind == 0 && source != BlitSourceAlpha && d.Mode == 1 && d.Bright == 0xFFFFFF && d.Param != 255) continue;
                Draw.BlendMode = d.Mode;
                Draw.BlendParam = d.Param;
                Draw.Bright = d.Bright;
                Draw.DrawClipRect = {0, 0, 4096, 4096};
                im.Dst->SetBytes(start);
                RenderMEMIMGAt(&im.Dst->m, &im.Src->m, c.X, c.Y, 1, nullptr);
                EXPECT_EQ(BlitRunCoded, DecodeBlitKey(LastKernel).Family);
                const std::vector<uint8_t> run = im.Dst->Bytes();
                // Clearing RunCodesValid sends the same draw down the normal path; the flag is set
                // again before the next draw, so that draw takes the run-code path.
                im.Src->m.RunCodesValid = 0;
                im.Dst->SetBytes(start);
                RenderMEMIMGAt(&im.Dst->m, &im.Src->m, c.X, c.Y, 1, nullptr);
                EXPECT_EQ(BlitUnscaled, DecodeBlitKey(LastKernel).Family);
                im.Src->m.RunCodesValid = 1;
                EXPECT_EQ(im.Dst->Bytes(), run) << "kind " << kind << " source " << source << " mode " << d.Mode;
            }
            // Clipped by one pixel, or the transparency flag 2: the normal path.
            Draw.DrawClipRect = {0, 0, c.X + c.SrcW - 1, 4096};
            RenderMEMIMGAt(&im.Dst->m, &im.Src->m, c.X, c.Y, 1, nullptr);
            EXPECT_EQ(BlitUnscaled, DecodeBlitKey(LastKernel).Family);
            Draw.DrawClipRect = {0, 0, 4096, 4096};
            RenderMEMIMGAt(&im.Dst->m, &im.Src->m, c.X, c.Y, 2, nullptr);
            EXPECT_EQ(BlitUnscaled, DecodeBlitKey(LastKernel).Family);
        }
}

// A parameter written into the draw state out of range is read as its clamp
// by the unscaled and the stretched blit, kernels and reference alike.
TEST_F(Blit, AParameterOutOfRangeReadsAsItsClamp)
{
    // Each pair is an out-of-range parameter and the value it should read as.
    const int params[][2] = {{256, 255}, {INT_MAX, 255}, {-1, 0}, {INT_MIN, 0}};
    std::mt19937 rng(5);
    for (int kind : {MemImgColor16, MemImgColor32})
        for (int mode = 1; mode <= 4; mode++)
            for (const auto &p : params)
                for (int reference = 0; reference < 2; reference++)
                    for (int stretched = 0; stretched < 2; stretched++) {
                        SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode << " p " << p[0]
                                                        << " stretched " << stretched);
                        Kernels.Reference = reference;
                        TestImage src(kind, 5, 3), got(kind, 11, 7), want(kind, 11, 7);
                        src.FillRandom(rng);
                        want.FillRandom(rng);
                        got.SetBytes(want.Bytes());
                        const IntRect to = {1, 1, 10, 6};
                        // The first pass draws want with the clamped value, and the second draws
                        // got with the raw value, from the same source and the same starting
                        // bytes, so equal results show the clamp.
                        for (int i = 0; i < 2; i++) {
                            Draw.BlendMode = mode;
                            Draw.BlendParam = p[i == 0 ? 1 : 0];
                            TestImage &dst = i == 0 ? want : got;
                            if (stretched) RenderMEMIMGStretched(&dst.m, &src.m, &to, 0, nullptr);
                            else RenderMEMIMGAt(&dst.m, &src.m, 2, 3, 0, nullptr);
                        }
                        EXPECT_EQ(want.Bytes(), got.Bytes());
                    }
}

// Where the rules differ, the run-code path has no shortcut forms: the 16-bit
// alpha blend of a plain source uses the signed form instead of Blend64Table.
TEST_F(Blit, RunCodePathHasNoShortcuts)
{
    TestImage src(MemImgColor16, 2, 1, 0, 0, -1, 1), dst(MemImgColor16, 2, 1);
    // The second pixel equals the key and is transparent, which leaves only pixel 0 to draw.
    src.m.TransColor = 0xFFFF;
    src.Set(0, 0, 0x0000);
    src.Set(1, 0, 0xFFFF);
    // After this call the source has run codes; clearing RunCodesValid below moves the same draw
    // to the normal path.
    RefreshMEMIMGExtras(&src.m, 2, 1);
    Draw.BlendMode = 1;
    Draw.BlendParam = 100;
    dst.Set(0, 0, 0x001F);
    RenderMEMIMGAt(&dst.m, &src.m, 0, 0, 1, nullptr);
    EXPECT_EQ(0x0013u, dst.At(0, 0));  // 31 − trunc(100·31 / 255) = 19; Blend64Table gives 18
    src.m.RunCodesValid = 0;
    dst.Set(0, 0, 0x001F);
    RenderMEMIMGAt(&dst.m, &src.m, 0, 0, 1, nullptr);
    // The normal path takes the Blend64Table shortcut and gives 18.
    EXPECT_EQ(0x0012u, dst.At(0, 0));
}

}  // namespace
