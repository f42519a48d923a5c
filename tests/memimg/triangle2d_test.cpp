// The flat triangles: every kernel against the plain reference on seeded
// random triangles, textures, keys, alphas, brights, parameters and clips; a
// pinned checksum; which pixels a triangle covers and which texels it shows;
// the pinned pixel values of both depths and of the one-colour fill;
// refusals; corners and gradients far beyond the fixed-point limits.
#include "blit_cases.h"
#include "core/kernel_settings.h"
#include "kernel_checks.h"
#include "memimg/triangle2d.h"
#include "memimg/triangle2d_decision.h"
#include "tables.h"
#include <algorithm>

namespace {

// Kernel key of the most recent draw; RecordKernel stores it and SetUp installs RecordKernel as
// Triangle2DKernelTrace. -1 means no kernel was traced, so callers reset it before each draw to
// keep an earlier key from being read as this draw's.
int LastKernel = -1;
void RecordKernel(int key) { LastKernel = key; }

// Copies the listed corners into t.v in the order given; t is value-initialised, so any corner not
// listed stays all zero.
TexturedTriangle2D Tri(std::initializer_list<TriangleVertex2D> v)
{
    TexturedTriangle2D t = {};
    int i = 0;
    for (const TriangleVertex2D &c : v) t.v[i++] = c;
    return t;
}

// A triangle case: the images of a blit case (keys, alphas, blend image) and
// the triangle drawn with them.
struct TriangleCase {
    // Source, destination and blend images plus draw state; for one-colour fills the source image
    // is still built but never passed to the renderer.
    BlitCase Images;
    // False for one-colour fills, where Check passes a null source and Colour is the fill.
    bool Textured;
    TexturedTriangle2D Tri;
    // Passed to RenderMEMIMGTriangle2D as its int colour argument, also on textured draws.
    uint32_t Colour;
};

// Corners in [lo, hi); texel coordinates either at random or mapping the
// destination onto the source by a random affine map (one to one, scaled,
// sheared, mirrored), which gives long runs inside the source.
TexturedTriangle2D RandomTriangle(std::mt19937 &rng, int lo, int hiX, int hiY, int srcW, int srcH)
{
    // A value in [a, b); b must be greater than a, since b - a is the modulus. For example in(-3,
    // 4) gives -3 to 3.
    auto in = [&](int a, int b) { return a + (int)(rng() % (uint32_t)(b - a)); };
    TexturedTriangle2D t;
    // u and v start at zero and are overwritten by the loop below.
    for (TriangleVertex2D &v : t.v) v = {in(lo, hiX), in(lo, hiY), 0, 0};
    // 0: random texels; 1: a translation of the destination; 2: a scale or mirror per axis; 3: the
    // same plus a shear of u by y.
    const int how = (int)(rng() % 4);
    const int ox = in(-3, 4), oy = in(-3, 4);
    // 1 appears twice so unscaled axes come up more often; -1 mirrors. Integer division truncates
    // toward zero, so x = 7, ox = 1, sx = 2 gives u = 3.
    static const int scales[] = {1, 1, 2, -1, 3};
    // The shear is -1, 0 or 1, used only for way 3.
    const int sx = scales[rng() % 5], sy = scales[rng() % 5], shear = how == 3 ? in(-1, 2) : 0;
    for (TriangleVertex2D &v : t.v) {
        if (how == 0) {
            // Up to three texels beyond each side of the source, so some texel coordinates fall
            // outside it.
            v.u = in(-3, srcW + 4);
            v.v = in(-3, srcH + 4);
        } else if (how == 1) {
            v.u = v.x - ox;
            v.v = v.y - oy;
        } else {
            v.u = (v.x - ox) / sx + shear * v.y;
            v.v = (v.y - oy) / sy;
        }
    }
    return t;
}

// A case that reaches kernel key; never one whose transparency cannot leave
// anything out (which draws with the kernel without the key test).
TriangleCase MakeTriangleCase(std::mt19937 &rng, int key)
{
    // Each case follows the decoded key: depth, source kind, blend image, mode, bright and key
    // test.
    const Triangle2DKernelKey k = DecodeTriangle2DKey(key);
    TriangleCase tc = {};
    BlitCase &c = tc.Images;
    // TriangleSourceColour is the one-colour fill, which has no source image.
    tc.Textured = k.Source != TriangleSourceColour;
    c.Kind = k.Kind;
    c.Source = tc.Textured ? k.Source : BlitSourcePlain;
    const bool wide = rng() % 4 == 0;  // spans past the 64-pixel gather rows
    c.SrcW = 1 + (int)(rng() % (wide ? 150 : 24));
    c.SrcH = 1 + (int)(rng() % 20);
    c.SrcPad = RandomPad(rng);
    c.DstW = 1 + (int)(rng() % (wide ? 180 : 48));
    c.DstH = 1 + (int)(rng() % 40);
    c.DstPad = RandomPad(rng);
    c.PaletteCount = 256;
    c.Blend = k.Blend;
    // The blend image is never smaller than the source; RefusalsDrawNothing shows that a smaller
    // one draws nothing.
    c.BlendW = c.SrcW + (int)(rng() % 3);
    c.BlendH = c.SrcH + (int)(rng() % 2);
    c.BlendPad = RandomPad(rng);

    c.Mode = k.Mode;
    const bool palette = k.Source == BlitSourcePalette;
    // Mode 0 takes any parameter. One case in three becomes mode 1 at 255, which the note says
    // draws as mode 0 and so should reach the same kernel.
    if (k.Mode == 0) {
        c.Param = (int)(rng() % 256);
        if (rng() % 3 == 0) c.Mode = 1, c.Param = 255;  // mode 1 at 255 is mode 0
    } else if (k.Mode == 4) {
        c.Param = (int)(rng() % 256);
    } else {
        // Modes 1 to 3 draw nothing at parameter 0 (see the refusals), so it starts at 1. Mode 1
        // stops at 254 because 255 is handled as mode 0. One case in six sits at the top value.
        c.Param = 1 + (int)(rng() % (k.Mode == 1 ? 254 : 255));
        if (rng() % 6 == 0) c.Param = k.Mode == 1 ? 254 : 255;
        // A palette source in subtract mode does draw at parameter 0 (pinned "palette subtract at
        // p 0"), so that case is reached here.
        if (palette && k.Mode == 3 && rng() % 4 == 0) c.Param = 0;
    }
    static const uint32_t brights[] = {0x000000, 0xFFFFFE, 0x80C0FF, 0xFEFFFF, 0x01FF80};
    // With the bright bit in the key, the low 24 bits are never all white. XOR with 1 turns
    // 0xFFFFFF into 0xFFFFFE, which still takes the bright path.
    if (k.Bright) {
        c.Bright = rng() % 2 ? brights[rng() % 5] : rng();
        if ((c.Bright & 0xFFFFFF) == 0xFFFFFF) c.Bright ^= 1;
    } else {
        c.Bright = rng() % 3 ? 0xFFFFFF : (rng() << 24) | 0xFFFFFF;  // the top byte does not count
    }
    // Transparency values 1 to 3, so kernels see values other than 1 as "on".
    c.Trans = k.Trans ? 1 + (int)(rng() % 3) : 0;

    // One case in three is effectively unclipped. Otherwise the left and top edges run from -2 to
    // size + 1, and the right and bottom edges are never above them. A zero width or height gives
    // an empty clip.
    if (rng() % 3 == 0) {
        c.Clip = {-1000, -1000, 4096, 4096};
    } else {
        const int l = (int)(rng() % (uint32_t)(c.DstW + 4)) - 2, t = (int)(rng() % (uint32_t)(c.DstH + 4)) - 2;
        c.Clip = {l, t, l + (int)(rng() % (uint32_t)(c.DstW + 4)), t + (int)(rng() % (uint32_t)(c.DstH + 4))};
    }
    // Corners up to eight pixels outside the destination on each side, so triangles are often
    // partly off the image.
    tc.Tri = RandomTriangle(rng, -8, c.DstW + 8, c.DstH + 8, c.SrcW, c.SrcH);
    tc.Colour = rng();
    // Half of the 16-bit fills keep only a 16-bit colour. The other half carry upper bits, which
    // the pinned fill case "upper bits left out" shows are ignored.
    if (k.Kind == MemImgColor16 && rng() % 2) tc.Colour &= 0xFFFF;
    return tc;
}

// A random kernel key among those that want says yes to.
template <class Want>
int RandomTriangleKey(std::mt19937 &rng, Want want)
{
    // Loops until a key is both a real kernel and accepted by want. A want that accepts no kernel
    // never returns.
    for (;;) {
        const int key = (int)(rng() % Triangle2DKeySpace);
        const Triangle2DKernelKey k = DecodeTriangle2DKey(key);
        if (IsTriangle2DKernel(k) && want(k)) return key;
    }
}

class Triangle2D : public testing::Test {
protected:
    // Each test starts from the default draw state with a clip far larger than any image, the fast
    // kernels chosen, and kernel tracing on.
    void SetUp() override
    {
        EnsureBlendTables();
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, 4096, 4096};
        Kernels.Reference = 0;
        Triangle2DKernelTrace = RecordKernel;
        LastKernel = -1;
    }
    void TearDown() override
    {
        // The trace is unhooked so that draws after this fixture never call RecordKernel.
        Kernels.Reference = 0;
        Triangle2DKernelTrace = nullptr;
    }

    // Draws the case through its kernel and through the forced reference and
    // compares the two; every pixel outside the corners' bounding box or the
    // clip must keep its value. Returns the kernel drawn (-1: none).
    int Check(const TriangleCase &tc, std::mt19937 &rng, uint32_t *hash = nullptr, bool *drew = nullptr)
    {
        const BlitCase &c = tc.Images;
        // BlitImages builds the case's images from rng (content, keys, palettes), so the same seed
        // always gives the same pixels.
        BlitImages im(c, rng);
        ApplyDrawState(c);
        // Fills pass a null source, so the renderer takes its one-colour path.
        const MEMIMG *src = tc.Textured ? &im.Src->m : nullptr;
        const MEMIMG *blend = im.Blend ? &im.Blend->m : nullptr;
        // Snapshot of the destination, used both to restore it for the reference draw and to find
        // stray writes.
        const std::vector<uint8_t> before = im.Dst->Bytes();

        LastKernel = -1;
        RenderMEMIMGTriangle2D(&im.Dst->m, src, &tc.Tri, c.Trans, blend, (int)tc.Colour);
        const int kernel = LastKernel;
        const std::vector<uint8_t> got = im.Dst->Bytes();

        // Restoring the bytes makes the reference draw start from the same destination as the
        // kernel draw, so the two results compare byte for byte.
        im.Dst->SetBytes(before);
        Kernels.Reference = 1;
        // The same draw with Kernels.Reference set takes the reference path. Reference is cleared
        // again at once so later draws use the kernels.
        RenderMEMIMGTriangle2D(&im.Dst->m, src, &tc.Tri, c.Trans, blend, (int)tc.Colour);
        Kernels.Reference = 0;
        const std::vector<uint8_t> reference = im.Dst->Bytes();

        // Built only on failure. It prints the kernel name, sizes, clip, mode, parameter, bright,
        // transparency and each corner as x,y / u,v.
        auto describe = [&] {
            testing::Message m;
            m << Triangle2DKernelName(kernel) << ": src " << c.SrcW << "x" << c.SrcH << " dst " << c.DstW << "x" << c.DstH
              << " clip (" << c.Clip.left << "," << c.Clip.top << "," << c.Clip.right << "," << c.Clip.bottom << ") mode "
              << c.Mode << " p " << c.Param << " bright " << std::hex << c.Bright << std::dec << " trans " << c.Trans
              << " corners";
            for (const TriangleVertex2D &v : tc.Tri.v) m << " (" << v.x << "," << v.y << " / " << v.u << "," << v.v << ")";
            return m;
        };
        if (got != reference) {
            // got and reference have the same size and differ somewhere, so this scan stops at the
            // first differing byte inside both.
            size_t i = 0;
            while (got[i] == reference[i]) i++;
            ADD_FAILURE() << describe() << ": first difference at byte " << i << " (row bytes " << im.Dst->RowBytes
                          << "): kernel " << (int)got[i] << ", reference " << (int)reference[i];
        }
        // Corners beyond ±8192 wrap: then only the clip bounds the writes.
        int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (const TriangleVertex2D &v : tc.Tri.v) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
        // Limits are -8192..8191 inclusive. Past them the box is opened to the whole int range, so
        // only the clip test below constrains writes.
        if (minX < -8192 || minY < -8192 || maxX > 8191 || maxY > 8191) minX = minY = INT32_MIN, maxX = maxY = INT32_MAX;
        // Bytes per pixel from the unpadded row length: 2 or 4 for these depths.
        const int bpp = im.Dst->RowBytes / c.DstW;
        for (size_t i = 0; i < got.size(); i++) {
            const int x = (int)(i % (size_t)im.Dst->RowBytes) / bpp, y = (int)(i / (size_t)im.Dst->RowBytes);
            // x may reach maxX but y stays below maxY, because the bottom corner's row is never
            // drawn while the rightmost column can be. The coverage test shows a row-0 edge from x
            // 0 to 4 filling five pixels.
            const bool may = x >= minX && x <= maxX && y >= minY && y < maxY && x >= c.Clip.left && x < c.Clip.right &&
                             y >= c.Clip.top && y < c.Clip.bottom;
            // Only the first stray pixel is reported, to keep one fault from flooding the log.
            if (!may && got[i] != before[i]) {
                ADD_FAILURE() << describe() << ": pixel " << x << "," << y << " written";
                break;
            }
        }
        if (hash) *hash = HashBytes(*hash, got);
        // True when any byte changed, which lets the limits test count triangles that reached the
        // image.
        if (drew) *drew = got != before;
        return kernel;
    }
};

TEST_F(Triangle2D, EveryKernelEqualsTheReference)
{
    std::mt19937 rng(1801);
    // The blend weight table is randomised from the seed, so blend-image cases use varied weights.
    RandomiseBlendGraphTable(rng);
    ExpectEveryKernelReached<Triangle2DKernelKey>(Triangle2DKernels, 12, 12, IsTriangle2DKernel,
                                                  [&](int key, int) { return Check(MakeTriangleCase(rng, key), rng); });
}

// Any later change of any kernel's result shows here; the value is the same
// in the native and the 32-bit build.
TEST_F(Triangle2D, ChecksumOverSeededDraws)
{
    std::mt19937 rng(1802);
    RandomiseBlendGraphTable(rng);
    // Every case's destination bytes are chained into one FNV-1a hash in draw order. Changing the
    // case count, the seed or the order of rng calls changes the pinned value.
    uint32_t hash = ChecksumStart;
    for (int i = 0; i < 3000; i++) {
        Check(MakeTriangleCase(rng, RandomTriangleKey(rng, [](const Triangle2DKernelKey &) { return true; })), rng, &hash);
        // After the first failure the loop stops, because the hash no longer means anything.
        if (HasFailure()) return;
    }
    EXPECT_TRUE(MatchesPinned(0x47272FD7u, hash));
}

// ---- Coverage ---------------------------------------------------------------

// The pixels a one-colour triangle writes on a w×h image, as rows of '#' and '.'.
std::vector<std::string> Coverage(const TexturedTriangle2D &t, int w = 8, int h = 8)
{
    TestImage dst(MemImgColor32, w, h);
    // The image is cleared to 0 and then filled with colour 1, so any written pixel reads
    // non-zero.
    FillMEMIMGRaw(&dst.m, nullptr, 0);
    RenderMEMIMGTriangle2D(&dst.m, nullptr, &t, 0, nullptr, 1);
    std::vector<std::string> rows;
    for (int y = 0; y < h; y++) {
        std::string r;
        for (int x = 0; x < w; x++) r += dst.At(x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> Rows(std::initializer_list<const char *> rows)
{
    return std::vector<std::string>(rows.begin(), rows.end());
}

TEST_F(Triangle2D, CoversPixelCentresFromTheTopRowToAboveTheBottom)
{
    // Rows 0 to 3 are drawn, five to two pixels wide, and row 4, the bottom corner's row, is not.
    const auto corner = Rows({"#####...", "####....", "###.....", "##......", "........", "........"});
    EXPECT_EQ(corner, Coverage(Tri({{0, 0, 0, 0}, {4, 0, 0, 0}, {0, 4, 0, 0}}), 8, 6));
    // One row up: the same shape one row higher, its top row only walked.
    EXPECT_EQ(Rows({"####....", "###.....", "##......", "........", "........", "........"}),
              Coverage(Tri({{0, -1, 0, 0}, {4, -1, 0, 0}, {0, 3, 0, 0}}), 8, 6));
    // Left of column 0 likewise.
    EXPECT_EQ(Rows({"####....", "###.....", "##......", "#.......", "........", "........"}),
              Coverage(Tri({{-1, 0, 0, 0}, {3, 0, 0, 0}, {-1, 4, 0, 0}}), 8, 6));
    // Collinear corners, and all three on one row, draw nothing.
    const auto none = Rows({"........", "........", "........", "........", "........", "........"});
    // All three corners on one diagonal line.
    EXPECT_EQ(none, Coverage(Tri({{0, 0, 0, 0}, {2, 2, 0, 0}, {5, 5, 0, 0}}), 8, 6));
    // All three corners on row 3, with the middle corner not listed in the middle.
    EXPECT_EQ(none, Coverage(Tri({{0, 3, 0, 0}, {6, 3, 0, 0}, {2, 3, 0, 0}}), 8, 6));
    // Two identical corners, so the triangle has no area.
    EXPECT_EQ(none, Coverage(Tri({{1, 1, 0, 0}, {1, 1, 0, 0}, {6, 4, 0, 0}}), 8, 6));
}

// Every order of the corners, and so either winding, covers the same pixels:
// flat tops, flat bottoms, the middle corner on either side, thin slivers.
TEST_F(Triangle2D, EveryCornerOrderCoversTheSamePixels)
{
    // Fixed seed, so the random shapes are the same in every run.
    std::mt19937 rng(12);
    std::vector<TexturedTriangle2D> shapes = {
        Tri({{0, 0, 0, 0}, {4, 0, 0, 0}, {0, 4, 0, 0}}), Tri({{1, 1, 0, 0}, {14, 2, 0, 0}, {7, 11, 0, 0}}),
        Tri({{2, 1, 0, 0}, {13, 1, 0, 0}, {9, 12, 0, 0}}), Tri({{7, 0, 0, 0}, {1, 12, 0, 0}, {15, 12, 0, 0}}),
        Tri({{0, 0, 0, 0}, {15, 1, 0, 0}, {3, 13, 0, 0}}), Tri({{0, 0, 0, 0}, {1, 13, 0, 0}, {2, 0, 0, 0}})};
    // Forty random triangles with corners from -2 up to 18 across and 16 down, often crossing the
    // 16×14 image's edges. Texels are irrelevant for one-colour coverage.
    for (int i = 0; i < 40; i++) shapes.push_back(RandomTriangle(rng, -2, 18, 16, 4, 4));
    for (const TexturedTriangle2D &t : shapes) {
        const auto want = Coverage(t, 16, 14);
        int order[3] = {0, 1, 2};
        // order starts sorted, so next_permutation yields the other five orders before returning
        // false.
        while (std::next_permutation(order, order + 3)) {
            const TexturedTriangle2D p = Tri({t.v[order[0]], t.v[order[1]], t.v[order[2]]});
            EXPECT_EQ(want, Coverage(p, 16, 14)) << "corners (" << t.v[0].x << "," << t.v[0].y << ") (" << t.v[1].x << ","
                                                 << t.v[1].y << ") (" << t.v[2].x << "," << t.v[2].y << ") order "
                                                 << order[0] << order[1] << order[2];
        }
    }
}

// A 32-bit source whose texels are their own coordinates, drawn 1:1.
struct NumberedSource {
    TestImage Img;
    NumberedSource(int w, int h) : Img(MemImgColor32, w, h)
    {
        // The top byte 1 keeps every texel non-zero and unlike the 0xEEEEEEEE background. Texel
        // (3, 2), for example, holds 0x01000203.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) Img.Set(x, y, 0x01000000u | (uint32_t)(y << 8 | x));
    }
};

// Inside the clip a clipped triangle shows the same texels at the same
// pixels as the whole one; outside nothing is written.
TEST_F(Triangle2D, ClippedSpansStartAtTheirTexels)
{
    NumberedSource src(40, 40);
    // The first corner lies left of and above the image, so every clip below cuts the triangle's
    // spans at a point inside them.
    const TexturedTriangle2D t = Tri({{-5, -3, 0, 0}, {27, 4, 30, 2}, {3, 22, 5, 35}});
    TestImage whole(MemImgColor32, 24, 20);
    FillMEMIMGRaw(&whole.m, nullptr, 0xEEEEEEEE);
    // Drawn with the fixture's 4096-wide clip, so this is the unclipped reference.
    RenderMEMIMGTriangle2D(&whole.m, &src.Img.m, &t, 0, nullptr, 0);
    // An inner box, a single row, a single column, and a clip reaching past the image's left, top
    // and bottom.
    const IntRect clips[] = {{3, 2, 17, 15}, {0, 5, 24, 6}, {11, 0, 12, 20}, {-4, -4, 9, 30}};
    for (const IntRect &clip : clips) {
        TestImage part(MemImgColor32, 24, 20);
        FillMEMIMGRaw(&part.m, nullptr, 0xEEEEEEEE);
        // Draw.DrawClipRect is the clip the renderer reads; each pass sets it before drawing.
        Draw.DrawClipRect = clip;
        RenderMEMIMGTriangle2D(&part.m, &src.Img.m, &t, 0, nullptr, 0);
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 24; x++) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(inside ? whole.At(x, y) : 0xEEEEEEEEu, part.At(x, y))
                    << "clip " << clip.left << "," << clip.top << " pixel " << x << "," << y;
            }
    }
}

// The deformed draw's quad over a W×H source: corners at texels (0, 0),
// (W, 0), (0, H), (W, H). Every pixel of the quad shows its own texel; the
// column whose texel would be W is skipped, not clamped, and the row of the
// bottom corners is not drawn.
TEST_F(Triangle2D, QuadCornersSkipTheRightAndBottomTexels)
{
    const int w = 7, h = 5;
    NumberedSource src(w, h);
    TestImage dst(MemImgColor32, 12, 9);
    FillMEMIMGRaw(&dst.m, nullptr, 0xEEEEEEEE);
    // Each corner's texel equals its offset from the quad's top left, so pixel (x, y) must show
    // texel (x - 2, y - 1).
    const TriangleVertex2D tl = {2, 1, 0, 0}, tr = {2 + w, 1, w, 0}, bl = {2, 1 + h, 0, h}, br = {2 + w, 1 + h, w, h};
    // The two triangles share the tr–bl diagonal; a pixel drawn by both, or by neither, would show
    // up in the comparison.
    const TexturedTriangle2D a = Tri({tl, tr, bl}), b = Tri({tr, bl, br});
    RenderMEMIMGTriangle2D(&dst.m, &src.Img.m, &a, 0, nullptr, 0);
    RenderMEMIMGTriangle2D(&dst.m, &src.Img.m, &b, 0, nullptr, 0);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 12; x++) {
            const bool quad = x >= 2 && x < 2 + w && y >= 1 && y < 1 + h;
            EXPECT_EQ(quad ? src.Img.At(x - 2, y - 1) : 0xEEEEEEEEu, dst.At(x, y)) << "pixel " << x << "," << y;
        }
    // Names are compared so a mismatch prints kernel names, not numbers. LastKernel holds the key
    // of the second draw, b.
    EXPECT_EQ(Triangle2DKernelName(EncodeTriangle2DKey({1, BlitSourcePlain, 0, 0, 0, 0})), std::string(Triangle2DKernelName(LastKernel)));
}

// ---- Pinned pixel values ----------------------------------------------------

// Channels to pixels: 16-bit (red, green, blue), 32-bit (red, green, blue; fourth byte).
constexpr uint32_t C16(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }
// No masking is applied: C32(255, 128, 1) is 0x00FF8001, and a channel beyond its width runs into
// the next field.
constexpr uint32_t C32(uint32_t r, uint32_t g, uint32_t b, uint32_t top = 0) { return top << 24 | r << 16 | g << 8 | b; }

// Any value outside the 0–255 weight range works here; CheckPinned tests for it before passing a
// blend image.
enum { NoBlend = -1 };

struct Pinned {
    const char *What;
    int Source;        // BlitSource*, or TriangleSourceColour
    int Mode, Param;
    uint32_t Bright;
    int Trans;
    // Weight is written into BlendGraphAlphaTable[7], and the 1×1 blend image holds 7.
    int Weight;        // the blend image's weight, or NoBlend
    uint32_t Texel;    // direct texel (16-bit alpha: the alpha in byte 2), palette entry, or the fill's colour
    uint32_t Key;      // the source's key
    uint32_t Dst, Want;
};

// A 2×2 destination of dst under a triangle that shows the one texel on
// every pixel (palette sources: index 5); the four pixels must all be want.
void CheckPinned(int kind, const Pinned &c)
{
    // Each case runs on the kernel path and then on the reference path, with a fresh source and
    // destination each time.
    for (int reference = 0; reference < 2; reference++) {
        SCOPED_TRACE(testing::Message() << c.What << (reference ? " (reference)" : ""));
        const bool palette = c.Source == BlitSourcePalette, fill = c.Source == TriangleSourceColour;
        // The source is 1×1, paletted for palette cases and with alpha for alpha cases. The blend
        // image is a 1×1 Mono8 image.
        TestImage src(kind, 1, 1, palette, c.Source == BlitSourceAlpha), dst(kind, 2, 2), blend(MemImgMono8, 1, 1);
        if (palette) {
            // A palette entry is 16 or 32 bits depending on the depth, so entry 5 is written at
            // that width.
            if (kind == MemImgColor16) ((uint16_t *)src.m.Palette)[5] = (uint16_t)c.Texel;
            else ((uint32_t *)src.m.Palette)[5] = c.Texel;
            src.Set(0, 0, 5);
        } else {
            src.Set(0, 0, c.Texel);
        }
        src.m.TransColor = c.Key;
        FillMEMIMGRaw(&dst.m, nullptr, c.Dst);
        blend.Set(0, 0, 7);
        // For NoBlend the cast stores 255, but no blend image is passed, so the table is not used
        // for that case.
        BlendGraphAlphaTable[7] = (uint8_t)c.Weight;
        // The draw state is set directly in the globals the renderer reads, not through
        // ApplyDrawState.
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        Draw.Bright = c.Bright;
        Kernels.Reference = reference;
        // u runs as x/2 and v as y/3 across the triangle, so pixels 0 and 1 of rows 0 and 1 stay
        // within texel (0, 0).
        const TexturedTriangle2D t = Tri({{0, 0, 0, 0}, {2, 0, 1, 0}, {0, 3, 0, 1}});
        // Fills get a null source, and Texel doubles as the fill colour; textured draws ignore
        // that argument for the result.
        RenderMEMIMGTriangle2D(&dst.m, fill ? nullptr : &src.m, &t, c.Trans, c.Weight == NoBlend ? nullptr : &blend.m,
                               (int)c.Texel);
        // At reads the 2×2 destination's four pixels in row order.
        for (int i = 0; i < 4; i++) EXPECT_EQ(c.Want, dst.At(i % 2, i / 2)) << std::hex << "pixel " << i;
    }
}

// The bright value treated as neutral; cases without the bright bit in MakeTriangleCase use it
// too.
const uint32_t White = 0xFFFFFF;
const int Plain = BlitSourcePlain, Palette = BlitSourcePalette, Alpha = BlitSourceAlpha, Colour = TriangleSourceColour;

TEST_F(Triangle2D, PinnedValues16)
{
    // 16-bit alpha pixels are four bytes wide, with the alpha in byte 2, so 128 << 16 is alpha 128
    // over a zero colour.
    const uint32_t A128 = 128 << 16, A255 = 255 << 16;
    // Worked case, first row: adding (2,1,16) to (31,32,1) gives red 31 (clamped at the 5-bit
    // top), green 33 and blue 17.
    const Pinned cases[] = {
        {"add (31,32,1) + (2,1,16)", Plain, 2, 255, White, 0, NoBlend, C16(2, 1, 16), 0, C16(31, 32, 1), C16(31, 33, 17)},
        {"add (16,32,16) + (16,32,16)", Plain, 2, 255, White, 0, NoBlend, C16(16, 32, 16), 0, C16(16, 32, 16), C16(31, 63, 31)},
        {"add (15,62,30) + (0,0,2)", Plain, 2, 255, White, 0, NoBlend, C16(0, 0, 2), 0, C16(15, 62, 30), C16(15, 63, 31)},
        {"add (10,31,5) + (10,33,5)", Plain, 2, 255, White, 0, NoBlend, C16(10, 33, 5), 0, C16(10, 31, 5), C16(20, 63, 10)},
        {"subtract (16,32,16) − (1,1,1)", Plain, 3, 255, White, 0, NoBlend, C16(1, 1, 1), 0, C16(16, 32, 16), C16(17, 32, 15)},
        {"subtract (16,32,16) − (17,33,17)", Plain, 3, 255, White, 0, NoBlend, C16(17, 33, 17), 0, C16(16, 32, 16), C16(1, 0, 0)},
        {"subtract (10,20,5) − (3,4,6)", Plain, 3, 255, White, 0, NoBlend, C16(3, 4, 6), 0, C16(10, 20, 5), C16(9, 16, 0)},
        {"subtract 0 − 0", Plain, 3, 255, White, 0, NoBlend, 0, 0, 0, C16(1, 0, 0)},
        {"alpha 255 without transparency: 31 over 0", Alpha, 0, 0, White, 0, NoBlend, A255 | C16(31, 0, 0), 0, 0, C16(30, 0, 0)},
        {"alpha 255 without transparency: 0 over 31", Alpha, 0, 0, White, 0, NoBlend, A255, 0, C16(31, 0, 0), 0},
        {"alpha 255 under transparency: copied", Alpha, 0, 0, White, 1, NoBlend, A255 | C16(31, 0, 0), 0, 0, C16(31, 0, 0)},
        {"alpha 0 under transparency: untouched", Alpha, 0, 0, White, 1, NoBlend, C16(31, 63, 31), 0, C16(3, 4, 5), C16(3, 4, 5)},
        {"alpha 0 without transparency: unchanged", Alpha, 0, 0, White, 0, NoBlend, C16(31, 63, 31), 0, C16(3, 4, 5), C16(3, 4, 5)},
        {"alpha 128 under transparency", Alpha, 0, 0, White, 1, NoBlend, A128 | C16(31, 0, 10), 0, C16(0, 40, 20), C16(15, 20, 15)},
        {"mode 1 truncates: 11 over 10", Plain, 1, 128, White, 0, NoBlend, C16(11, 42, 0), 0, C16(10, 40, 0), C16(10, 41, 0)},
        {"mode 1 truncates: 9 over 10", Plain, 1, 128, White, 0, NoBlend, C16(9, 38, 0), 0, C16(10, 40, 0), C16(10, 39, 0)},
        {"mode 1 p 254: 31 over 0", Plain, 1, 254, White, 0, NoBlend, C16(31, 0, 0), 0, 0, C16(30, 0, 0)},
        {"mode 1 p 254: 0 over 31", Plain, 1, 254, White, 0, NoBlend, 0, 0, C16(31, 0, 0), C16(1, 0, 0)},
        {"mode 1 p 255 is a copy", Plain, 1, 255, White, 0, NoBlend, C16(9, 38, 7), 0, C16(10, 40, 0), C16(9, 38, 7)},
        {"mode 2 p 255 adds the texel itself", Plain, 2, 255, White, 0, NoBlend, C16(3, 5, 7), 0, C16(8, 8, 8), C16(11, 13, 15)},
        {"palette subtract at p 0", Palette, 3, 0, White, 0, NoBlend, C16(31, 63, 31), 0, C16(10, 21, 5), C16(11, 20, 5)},
        {"multiply, alpha 0, transparency", Alpha, 4, 0, White, 1, NoBlend, C16(31, 63, 31), 0, C16(3, 4, 5), 0},
        {"multiply, alpha 0", Alpha, 4, 0, White, 0, NoBlend, C16(31, 63, 31), 0, C16(3, 4, 5), 0},
        {"multiply, weight 0", Plain, 4, 0, White, 0, 0, C16(31, 63, 31), 0, C16(3, 4, 5), 0},
        {"multiply white over white", Plain, 4, 0, White, 0, NoBlend, C16(31, 63, 31), 0, C16(31, 63, 31), C16(30, 62, 30)},
        {"weight 0, mode 0", Plain, 0, 0, White, 0, 0, C16(31, 63, 31), 0, C16(3, 4, 5), C16(3, 4, 5)},
        {"weight 0, mode 1", Plain, 1, 100, White, 0, 0, C16(31, 63, 31), 0, C16(3, 4, 5), C16(3, 4, 5)},
        {"weight 0, mode 2", Plain, 2, 100, White, 0, 0, C16(31, 63, 31), 0, C16(3, 4, 5), C16(3, 4, 5)},
        {"weight 0, mode 3: subtract 0", Plain, 3, 100, White, 0, 0, C16(31, 63, 31), 0, C16(2, 5, 5), C16(3, 4, 5)},
        {"add with alpha: bright after the alpha", Alpha, 2, 255, 0xFFFFC8, 1, NoBlend, A128 | 11, 0, 0, 3},
        {"key skipped", Plain, 0, 0, White, 1, NoBlend, 0x1234, 0x1234, 0x0F0F, 0x0F0F},
        {"key drawn without transparency", Plain, 0, 0, White, 0, NoBlend, 0x1234, 0x1234, 0x0F0F, 0x1234},
        {"a key above 0xFFFF never matches", Plain, 0, 0, White, 1, NoBlend, 0x1234, 0x11234, 0x0F0F, 0x1234},
        {"palette key above 255 never matches", Palette, 0, 0, White, 1, NoBlend, 0x1234, 0x105, 0x0F0F, 0x1234},
        {"palette key", Palette, 0, 0, White, 1, NoBlend, 0x1234, 5, 0x0F0F, 0x0F0F},
        {"fill: white with bright (255,128,0)", Colour, 0, 0, 0xFF8000, 0, NoBlend, C16(31, 63, 31), 0, 0, C16(31, 31, 0)},
        {"fill: upper bits left out", Colour, 0, 0, White, 0, NoBlend, 0xABCD1234, 0, 0, 0x1234},
        {"fill: multiply white over white", Colour, 4, 0, White, 0, NoBlend, C16(31, 63, 31), 0, C16(31, 63, 31), C16(30, 62, 30)},
        {"fill: mode 1 p 128, 0 towards 31", Colour, 1, 128, White, 0, NoBlend, C16(31, 0, 0), 0, 0, C16(15, 0, 0)},
        {"fill: mode 1 p 128, 31 towards 0", Colour, 1, 128, White, 0, NoBlend, 0, 0, C16(31, 0, 0), C16(16, 0, 0)},
        {"fill: add (0,32,0) + (0,32,0)", Colour, 2, 255, White, 0, NoBlend, C16(0, 32, 0), 0, C16(0, 32, 0), C16(1, 62, 0)},
        {"fill: add (16,32,16) + (16,32,16)", Colour, 2, 255, White, 0, NoBlend, C16(16, 32, 16), 0, C16(16, 32, 16), C16(31, 63, 31)},
        {"fill: add 0", Colour, 2, 255, White, 0, NoBlend, 0, 0, C16(10, 20, 30), C16(10, 20, 30)},
        {"fill: subtract (16,33,16) − 0", Colour, 3, 255, White, 0, NoBlend, 0, 0, C16(16, 33, 16), C16(17, 32, 16)},
        {"fill: subtract (10,20,30) − (11,21,31)", Colour, 3, 255, White, 0, NoBlend, C16(11, 21, 31), 0, C16(10, 20, 30), C16(1, 0, 0)},
        {"fill: mode 1 p 255 is the plain colour", Colour, 1, 255, White, 0, NoBlend, C16(1, 2, 3), 0, C16(10, 20, 30), C16(1, 2, 3)},
        {"fill: transparency and blend image change nothing", Colour, 0, 0, White, 1, 0, 0x1234, 0x1234, 0, 0x1234},
    };
    for (const Pinned &c : cases) CheckPinned(MemImgColor16, c);
}

TEST_F(Triangle2D, PinnedValues32)
{
    // The fourth byte of each result is pinned as the kernels produce it. Adding 0 clears it,
    // while mode 1 and multiply keep the destination's.
    const Pinned cases[] = {
        {"add (255,128,1;0) + (2,1,128)", Plain, 2, 255, White, 0, NoBlend, C32(2, 1, 128), 0, C32(255, 128, 1), C32(255, 129, 129, 1)},
        {"add (128,128,128) + (128,128,128)", Plain, 2, 255, White, 0, NoBlend, C32(128, 128, 128), 0, C32(128, 128, 128), C32(255, 255, 255, 1)},
        {"add 0 clears the fourth byte", Plain, 2, 255, White, 0, NoBlend, 0, 0, C32(18, 52, 86, 171), C32(18, 52, 86, 0)},
        {"subtract 0", Plain, 3, 255, White, 0, NoBlend, 0, 0, C32(18, 52, 86), C32(19, 53, 86)},
        {"subtract (128,128,128) − (1,1,1)", Plain, 3, 255, White, 0, NoBlend, C32(1, 1, 1), 0, C32(128, 128, 128), C32(129, 129, 127)},
        {"subtract (128,128,128) − (129,129,129)", Plain, 3, 255, White, 0, NoBlend, C32(129, 129, 129), 0, C32(128, 128, 128), C32(1, 0, 0)},
        {"mode 1 floors: 99 over 100", Plain, 1, 128, White, 0, NoBlend, C32(99, 0, 101, 9), 0, C32(100, 0, 100, 77), C32(99, 0, 100, 77)},
        {"mode 1 p 254: 255 over 0, 0 over 255", Plain, 1, 254, White, 0, NoBlend, C32(255, 0, 0), 0, C32(0, 0, 255), C32(253, 0, 1)},
        {"alpha 255 without transparency: 255 over 0", Alpha, 0, 0, White, 0, NoBlend, C32(255, 0, 0, 255), 0, C32(0, 0, 255, 3), C32(254, 0, 0, 3)},
        {"alpha 255 under transparency: copied whole", Alpha, 0, 0, White, 1, NoBlend, C32(255, 0, 0, 255), 0, C32(0, 0, 255, 3), C32(255, 0, 0, 255)},
        {"alpha 0 under transparency: untouched", Alpha, 0, 0, White, 1, NoBlend, C32(255, 255, 255, 0), 0, C32(1, 2, 3, 4), C32(1, 2, 3, 4)},
        {"alpha 128 under transparency", Alpha, 0, 0, White, 1, NoBlend, C32(255, 0, 100, 128), 0, C32(0, 255, 0, 4), C32(127, 127, 50, 4)},
        {"plain write copies the fourth byte", Plain, 0, 0, White, 0, NoBlend, C32(1, 2, 3, 0xAB), 0, C32(9, 9, 9, 0xCD), C32(1, 2, 3, 0xAB)},
        {"with bright the fourth byte stays", Plain, 0, 0, 0xFFFFFE, 0, NoBlend, C32(1, 2, 255, 0xAB), 0, C32(9, 9, 9, 0xCD), C32(1, 2, 254, 0xCD)},
        {"palette write copies the entry's fourth byte", Palette, 0, 0, White, 0, NoBlend, C32(1, 2, 3, 0xAB), 0, C32(9, 9, 9, 0xCD), C32(1, 2, 3, 0xAB)},
        {"the key is all four bytes", Plain, 0, 0, White, 1, NoBlend, C32(1, 2, 3, 0xAB), C32(1, 2, 3, 0xAC), C32(9, 9, 9), C32(1, 2, 3, 0xAB)},
        {"the key skips", Plain, 0, 0, White, 1, NoBlend, C32(1, 2, 3, 0xAB), C32(1, 2, 3, 0xAB), C32(9, 9, 9), C32(9, 9, 9)},
        {"palette key above 255 never matches", Palette, 0, 0, White, 1, NoBlend, C32(1, 2, 3), 0x105, C32(9, 9, 9), C32(1, 2, 3)},
        {"palette subtract at p 0", Palette, 3, 0, White, 0, NoBlend, C32(255, 255, 255), 0, C32(18, 52, 86, 99), C32(19, 53, 86)},
        {"multiply, weight 0", Plain, 4, 0, White, 0, 0, C32(255, 255, 255), 0, C32(3, 4, 5, 6), C32(0, 0, 0, 6)},
        {"multiply, alpha 0, transparency", Alpha, 4, 0, White, 1, NoBlend, C32(255, 255, 255, 0), 0, C32(3, 4, 5, 6), C32(0, 0, 0, 6)},
        {"multiply 255 over 255", Plain, 4, 0, White, 0, NoBlend, C32(255, 255, 255), 0, C32(255, 255, 255), C32(254, 254, 254)},
        {"weight 0, mode 2: add 0", Plain, 2, 100, White, 0, 0, C32(255, 255, 255), 0, C32(18, 52, 86, 171), C32(18, 52, 86, 0)},
        {"weight 0, mode 1", Plain, 1, 100, White, 0, 0, C32(255, 255, 255), 0, C32(18, 52, 86, 171), C32(18, 52, 86, 171)},
        {"fill: blue by the bright's blue", Colour, 0, 0, 0x0000FF, 0, NoBlend, C32(0, 0, 255), 0, 0, C32(0, 0, 255)},
        {"fill: bright blue 0", Colour, 0, 0, 0xFFFF00, 0, NoBlend, C32(0, 0, 255), 0, C32(1, 1, 1), 0},
        {"fill: mode 0 writes the fourth byte", Colour, 0, 0, 0x808080, 0, NoBlend, C32(255, 255, 255, 0xAB), 0, 0, C32(128, 128, 128, 0xAB)},
        {"fill: multiply 255 over 255", Colour, 4, 0, White, 0, NoBlend, C32(255, 255, 255), 0, C32(255, 255, 255, 7), C32(254, 254, 254, 7)},
        {"fill: mode 1 p 128", Colour, 1, 128, White, 0, NoBlend, C32(99, 101, 0), 0, C32(100, 100, 0, 5), C32(99, 100, 0, 5)},
        {"fill: add", Colour, 2, 255, White, 0, NoBlend, C32(2, 1, 128), 0, C32(255, 128, 1), C32(255, 129, 129, 1)},
        {"fill: subtract", Colour, 3, 128, White, 0, NoBlend, C32(255, 255, 255), 0, C32(200, 200, 200), C32(73, 73, 72)},
    };
    for (const Pinned &c : cases) CheckPinned(MemImgColor32, c);
}

// ---- Refusals -----------------------------------------------------------------

TEST_F(Triangle2D, RefusalsDrawNothing)
{
    // pal32 and palDst are paletted (fifth argument) and alphaDst has alpha (sixth). The sources
    // are 64×64 and the destinations 16×16, while smallBlend is only 16×16.
    TestImage src16(MemImgColor16, 64, 64), src32(MemImgColor32, 64, 64), pal32(MemImgColor32, 64, 64, 1);
    TestImage dst16(MemImgColor16, 16, 16), dst32(MemImgColor32, 16, 16);
    TestImage palDst(MemImgColor32, 16, 16, 1), alphaDst(MemImgColor32, 16, 16, 0, 1);
    TestImage mono(MemImgMono8, 64, 64), monoDst(MemImgMono8, 16, 16), depth(MemImgDepth16, 64, 64),
        depthDst(MemImgDepth16, 16, 16), smallBlend(MemImgMono8, 16, 16);
    std::mt19937 rng(5);
    // Random contents make it very likely that any write changes a destination byte.
    for (TestImage *i : {&src16, &src32, &pal32, &dst16, &dst32, &palDst, &alphaDst, &mono, &monoDst, &depth, &depthDst,
                         &smallBlend})
        i->FillRandom(rng);
    struct Refusal {
        const char *What;
        TestImage *Dst, *Src, *Blend;
        int Mode, Param;
    } cases[] = {
        {"16-bit onto 32-bit", &dst32, &src16, nullptr, 0, 0},
        {"32-bit onto 16-bit", &dst16, &src32, nullptr, 0, 0},
        {"palette destination", &palDst, &pal32, nullptr, 0, 0},
        {"alpha destination", &alphaDst, &src32, nullptr, 0, 0},
        {"fill onto a palette destination", &palDst, nullptr, nullptr, 0, 0},
        {"Mono8 source", &monoDst, &mono, nullptr, 0, 0},
        {"Depth16 source", &depthDst, &depth, nullptr, 0, 0},
        {"fill onto Mono8", &monoDst, nullptr, nullptr, 0, 0},
        {"fill onto Depth16", &depthDst, nullptr, nullptr, 0, 0},
        {"mode 5", &dst32, &src32, nullptr, 5, 255},
        {"mode 8", &dst16, &pal32, nullptr, 8, 255},
        {"negative mode", &dst16, &src16, nullptr, -1, 255},
        {"fill in mode 5", &dst16, nullptr, nullptr, 5, 100},
        {"p 0 in mode 1", &dst32, &src32, nullptr, 1, 0},
        {"p 0 in mode 2", &dst16, &src16, nullptr, 2, 0},
        {"p 0 in mode 3, direct source", &dst32, &src32, nullptr, 3, 0},
        {"p 0 in mode 1, palette source", &dst32, &pal32, nullptr, 1, 0},
        {"fill, p 0 in mode 1", &dst32, nullptr, nullptr, 1, 0},
        {"fill, p 0 in mode 2", &dst16, nullptr, nullptr, 2, 0},
        {"fill, p 0 in mode 3", &dst32, nullptr, nullptr, 3, 0},
        {"blend image smaller than the source", &dst32, &src32, &smallBlend, 0, 0},
    };
    // Covers the 16×16 destinations with texels across the whole 64×64 source.
    const TexturedTriangle2D t = Tri({{0, 0, 0, 0}, {16, 0, 64, 0}, {0, 16, 0, 64}});
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.What);
        Draw.BlendMode = c.Mode;
        Draw.BlendParam = c.Param;
        const std::vector<uint8_t> before = c.Dst->Bytes();
        LastKernel = -1;
        // Transparency is on and the fill colour is 0x1234, so fills and keyed sources are both
        // refused rather than drawn.
        RenderMEMIMGTriangle2D(&c.Dst->m, c.Src ? &c.Src->m : nullptr, &t, 1, c.Blend ? &c.Blend->m : nullptr, 0x1234);
        EXPECT_EQ(before, c.Dst->Bytes());
        // Each refusal must happen before any kernel is traced, not by a kernel that writes
        // nothing.
        EXPECT_EQ(-1, LastKernel);
    }
}

// ---- Beyond the limits ------------------------------------------------------

// Corners up to ±100000 and gradients past the int range: no sanitizer
// report, no write outside the clip, kernels equal to the reference, and the
// same pixels in both builds (pinned).
TEST_F(Triangle2D, CornersAndGradientsBeyondTheLimits)
{
    std::mt19937 rng(1803);
    // The standard FNV-1a offset basis starts the chain.
    uint32_t hash = 2166136261u;
    int drawn = 0;
    // A value in [-range, range], symmetric around 0.
    auto far = [&](int range) { return (int)(rng() % (uint32_t)(2 * range + 1)) - range; };
    for (int i = 0; i < 400; i++) {
        // Half of them one-colour fills: far texel gradients leave most
        // textured pixels out.
        TriangleCase tc = MakeTriangleCase(rng, RandomTriangleKey(rng, [&](const Triangle2DKernelKey &k) {
                                               // Even passes pick one-colour fill kernels and odd
                                               // passes pick textured ones.
                                               return (i % 2 == 0) == (k.Source == TriangleSourceColour);
                                           }));
        // One corner on the image, the others far away, with texel
        // coordinates on the source or far away too.
        const int range = i % 4 == 0 ? 100000 : i % 4 == 1 ? 9000 : 20000000;
        // Every third pass moves the texels far away as well; the others keep MakeTriangleCase's
        // texels.
        const bool farTexels = i % 3 == 0;
        for (TriangleVertex2D &v : tc.Tri.v) {
            v.x = far(range), v.y = far(range);
            if (farTexels) v.u = far(range), v.v = far(range);
        }
        // Corner 0 is moved back onto the image so the triangle still touches it.
        tc.Tri.v[0].x = (int)(rng() % (uint32_t)tc.Images.DstW);
        tc.Tri.v[0].y = (int)(rng() % (uint32_t)tc.Images.DstH);
        // On a quarter of the passes the on-image corner is moved to slot 1 or 2, so it is not
        // always first.
        if (i % 4 == 3) std::swap(tc.Tri.v[0], tc.Tri.v[1 + rng() % 2]);
        bool drew = false;
        // Check also confirms that no byte outside the clip changes, since these corners open the
        // box test.
        Check(tc, rng, &hash, &drew);
        drawn += drew;
        // Stop at the first failure rather than repeating it hundreds of times.
        if (HasFailure()) return;
    }
    EXPECT_GT(drawn, 60);  // the wrapped triangles do reach the image
    // det 1: u moves 16000 texels a pixel (the gradient leaves the int range),
    // and v the other way.
    for (int kind = 0; kind < 2; kind++) {
        // Both values of the key's first field with a plain source and every other field 0;
        // MakeTriangleCase provides the images and state.
        TriangleCase tc = MakeTriangleCase(rng, EncodeTriangle2DKey({kind, BlitSourcePlain, 0, 0, 0, 0}));
        // The clip is widened again so the gradient draw is not cut.
        tc.Images.Clip = {-1000, -1000, 4096, 4096};
        // The edge vectors (1,0) and (0,1) give determinant 1, so u changes by 16000 per pixel in
        // x and v by -16000 per pixel in y.
        tc.Tri = Tri({{0, 0, 0, 0}, {1, 0, 16000, 0}, {0, 1, 0, -16000}});
        Check(tc, rng, &hash);
        // A larger triangle with texels of ±8000 across a few pixels keeps the steep gradients
        // over many rows.
        tc.Tri = Tri({{2, 2, 5, 5}, {40, 3, 8000, -8000}, {3, 30, -8000, 8000}});
        Check(tc, rng, &hash);
    }
    // The pinned value covers the 400 far draws and the four gradient draws in this order.
    EXPECT_EQ(0xD9CEE94Au, hash) << std::hex << hash;
}

}  // namespace
