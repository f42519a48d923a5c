// Which pixels a triangle covers, in every vertex order; which texel each
// pixel shows under perspective; what the depth test and write do.
#include "core/kernel_settings.h"
#include "memimg/triangle3d_loops.h"
#include "memimg/triangle3d_setup.h"
#include "triangle3d_fixture.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace {

typedef std::vector<std::pair<int, int>> Pixels;

class Coverage : public Triangle3DTest {
protected:
    // The pixels drawn by an untextured white triangle, the same in all six
    // vertex orders.
    Pixels Draw(ScreenVertex a, ScreenVertex b, ScreenVertex c, int w = 64, int h = 64, IntRect clip = {0, 0, 0, 0})
    {
        if (clip.right == 0) clip = {0, 0, w, h};
        SetTriangleDrawState(0, 0, 0xFFFFFF, clip);
        ScreenVertex v[3] = {a, b, c};
        int order[3] = {0, 1, 2};
        Pixels first;
        int n = 0;
        do {
            TestImage img(MemImgColor32, w, h);
            FillMEMIMGRaw(&img.m, nullptr, 0);
            const ScreenVertex p[3] = {v[order[0]], v[order[1]], v[order[2]]};
            DrawTriangle(&img.m, nullptr, nullptr, p);
            Pixels got = DrawnPixels(img, 0);
            if (n++ == 0) first = got;
            else EXPECT_EQ(first, got) << "vertex order " << order[0] << order[1] << order[2];
        } while (std::next_permutation(order, order + 3));
        return first;
    }

    // The first and last column drawn in row y, or (-1, -1).
    static std::pair<int, int> Row(const Pixels &px, int y)
    {
        std::pair<int, int> r(-1, -1);
        for (const auto &p : px)
            if (p.second == y) {
                if (r.first < 0 || p.first < r.first) r.first = p.first;
                r.second = std::max(r.second, p.first);
            }
        return r;
    }
    static int FirstRow(const Pixels &px)
    {
        int y = 1 << 30;
        for (const auto &p : px) y = std::min(y, p.second);
        return y;
    }
};

TEST_F(Coverage, FirstRowIsTheFirstCentreBelowTheTop)
{
    EXPECT_EQ(11, FirstRow(Draw(Vtx(2, 10.5f), Vtx(30, 10.5f), Vtx(16, 25.2f))));
    EXPECT_EQ(10, FirstRow(Draw(Vtx(2, 10.4f), Vtx(30, 10.4f), Vtx(16, 25.2f))));
    // A flat top inside one row: each side from its own top point.
    const Pixels slanted = Draw(Vtx(2, 10.2f), Vtx(30, 10.9f), Vtx(2, 30));
    EXPECT_EQ(std::make_pair(2, 30), Row(slanted, 10));  // the right side extrapolated above (30, 10.9)
}

TEST_F(Coverage, ARowCentreOnASharedHorizontalEdgeIsDrawnByNeither)
{
    const Pixels above = Draw(Vtx(2, 10.2f), Vtx(30, 20.5f), Vtx(2, 20.5f));
    const Pixels below = Draw(Vtx(2, 20.5f), Vtx(30, 20.5f), Vtx(16, 30.7f));
    EXPECT_EQ(-1, Row(above, 20).first);
    EXPECT_EQ(-1, Row(below, 20).first);
    EXPECT_NE(-1, Row(above, 19).first);
    EXPECT_NE(-1, Row(below, 21).first);
}

TEST_F(Coverage, BoxesBelowOnePointOnePixelsAreDropped)
{
    EXPECT_TRUE(Draw(Vtx(10, 5), Vtx(11, 5), Vtx(10.5f, 55)).empty());
    EXPECT_TRUE(Draw(Vtx(5, 10), Vtx(55, 10), Vtx(30, 11)).empty());
    EXPECT_EQ(Pixels({{10, 10}}), Draw(Vtx(10, 10), Vtx(11.1f, 10), Vtx(10, 11.1f)));
    // On one line: the determinant is 0, although the box passes.
    EXPECT_TRUE(Draw(Vtx(0, 0), Vtx(10, 15), Vtx(30, 45)).empty());
}

// A pixel whose centre lies on the left edge is not drawn, on the right edge
// it is; a middle vertex on the right moves the lower right edge one pixel
// right, one on the left moves nothing.
TEST_F(Coverage, EdgesAndTheMiddleVertexOffset)
{
    const Pixels right = Draw(Vtx(0, 0), Vtx(10.6f, 5.48f), Vtx(10.6f, 10));
    EXPECT_EQ(11, Row(right, 5).second);
    const Pixels left = Draw(Vtx(20, 0), Vtx(9.4f, 5.48f), Vtx(9.4f, 10));
    EXPECT_EQ(9, Row(left, 5).first);

    EXPECT_EQ(3, Row(Draw(Vtx(2.5f, 0), Vtx(6.5f, 0), Vtx(2.5f, 8)), 0).first);
    EXPECT_EQ(6, Row(Draw(Vtx(2.5f, 0), Vtx(6.5f, 0), Vtx(6.5f, 8)), 0).second);

    // Top 10.7 and middle 11.3: the first row, 11, already on the lower segment.
    const Pixels bend = Draw(Vtx(10, 10.7f), Vtx(20, 11.3f), Vtx(10, 30));
    EXPECT_EQ(11, FirstRow(bend));
    EXPECT_EQ(std::make_pair(10, 20), Row(bend, 11));
}

TEST_F(Coverage, ClipEdges)
{
    int loops = 0;
    static int *counter;
    counter = &loops;
    Triangle3DLoopTrace = [](int) { ++*counter; };
    // Greatest x on the clip's left: set up, walked, nothing drawn; least x on its right: dropped.
    EXPECT_TRUE(Draw(Vtx(0, 0), Vtx(10, 0), Vtx(0, 20), 64, 64, {10, 0, 64, 64}).empty());
    EXPECT_EQ(6, loops);
    EXPECT_TRUE(Draw(Vtx(20, 0), Vtx(30, 5), Vtx(20, 20), 64, 64, {0, 0, 20, 64}).empty());
    EXPECT_EQ(6, loops);

    // The right edge between -0.5 and 0.5 with the left edge left of column 0
    // still gives column 0: the divisions truncate toward zero.
    const Pixels edge = Draw(Vtx(-20, 0), Vtx(0.3f, 0), Vtx(0.3f, 20));
    EXPECT_EQ(std::make_pair(0, 0), Row(edge, 7));

    // A triangle over the whole image draws exactly the clip rectangle.
    const Pixels clipped = Draw(Vtx(-50, -50), Vtx(200, -40), Vtx(-40, 200), 64, 64, {8, 9, 50, 41});
    EXPECT_EQ((size_t)(42 * 32), clipped.size());
    for (const auto &p : clipped) ASSERT_TRUE(p.first >= 8 && p.first < 50 && p.second >= 9 && p.second < 41);
}

// Destinations taller than the span table: rows from 8191 on are never drawn,
// and clip bottoms of 8192 and more do not wrap.
TEST_F(Coverage, TallDestinations)
{
    const Pixels tall = Draw(Vtx(0, -1), Vtx(16, -1), Vtx(0, 8191.9f), 16, 8191);
    EXPECT_EQ(0, FirstRow(tall));
    EXPECT_EQ(8190, std::max_element(tall.begin(), tall.end(), [](auto &a, auto &b) { return a.second < b.second; })->second);

    const Pixels small = Draw(Vtx(0, 10), Vtx(40, 10), Vtx(0, 50), 64, 8200, {0, 0, 64, 480});
    EXPECT_EQ(820u, small.size());
    for (int bottom : {8192, 8200}) EXPECT_EQ(small, Draw(Vtx(0, 10), Vtx(40, 10), Vtx(0, 50), 64, 8200, {0, 0, 64, bottom}));
}

class Texels : public Triangle3DTest {
protected:
    TestImage Tex{MemImgColor32, 64, 64};
    void SetUp() override
    {
        Triangle3DTest::SetUp();
        FillCoordinateTexture(Tex);
    }
    // The texels shown by a triangle whose three vertices share u, v and rhw.
    std::vector<uint32_t> Shown(float u, float v, float rhw)
    {
        TestImage dst(MemImgColor32, 16, 16);
        FillMEMIMGRaw(&dst.m, nullptr, 0);
        SetTriangleDrawState(0, 0, 0xFFFFFF, {0, 0, 16, 16});
        const ScreenVertex t[3] = {Vtx(0, 0, u, v, 0.5f, rhw), Vtx(16, 0, u, v, 0.5f, rhw), Vtx(0, 16, u, v, 0.5f, rhw)};
        DrawTriangle(&dst.m, nullptr, &Tex.m, t);
        std::vector<uint32_t> out;
        for (const auto &p : DrawnPixels(dst, 0)) {
            const uint32_t texel = dst.At(p.first, p.second);
            if (std::find(out.begin(), out.end(), texel) == out.end()) out.push_back(texel);
        }
        return out;
    }
    static std::vector<uint32_t> At(uint32_t column, uint32_t row) { return {row << 16 | column << 8 | 1}; }
};

// w' = 8 / rhw truncated, never compensated; coordinates neither wrap nor clamp.
TEST_F(Texels, PerspectiveDivideAndRange)
{
    EXPECT_EQ(At(32, 32), Shown(0.5f, 0.5f, 1.0f));             // uq exactly 2^25
    EXPECT_EQ(At(24, 48), Shown(0.5f, 1.0f, 3.0f));             // w' 2 instead of 2.67
    EXPECT_EQ(At(62, 0), Shown(1.0f, 0.0f, 0.3f));              // w' 26 instead of 26.7
    EXPECT_EQ(At(32, 16), Shown(0.5f, 0.25f, 0.5f));            // w' 16 exactly
    EXPECT_EQ(At(0, 0), Shown(0.9f, 0.7f, 9.0f));               // w' 0
    EXPECT_TRUE(Shown(1.0f, 0.5f, 1.0f).empty());               // column 64
    EXPECT_TRUE(Shown(-0.01f, 0.5f, 1.0f).empty());             // a large unsigned column
}

// Through the span-loop seam, at rhw 1: a uq of 2^25 - 1 gives column 31, 2^25 column 32.
TEST_F(Texels, HalfTextureColumns)
{
    TestImage dst(MemImgColor32, 2, 1);
    TriangleSetup ts = {};
    ts.RowCount = 1;
    ts.P[TriQ] = {1 << 26, 0, 0};
    ts.P[TriUQ] = {(1 << 25) - 1, 1, 0};
    ts.DstRow = dst.m.Pixels, ts.DstPitch = dst.m.Pitch;
    ts.TexPixels = Tex.m.Pixels, ts.TexPitch = Tex.m.Pitch, ts.TexWidth = 64, ts.TexHeight = 64;
    SpanTable[0] = {0, 2};
    Triangle3DLoop(EncodeTriangle3DKey({Tri3DWhiteBright, MemImgColor32, Tri3DDirect, 0, 0, 0}))(ts, 0, 0);
    EXPECT_EQ(At(31, 0)[0], dst.At(0, 0));
    EXPECT_EQ(At(32, 0)[0], dst.At(1, 0));
}

// A 16 × 16 sprite far from the origin: its planes extended to (0, 0) leave
// the int32 range, yet it shows the same texels wherever it stands.
TEST_F(Texels, SpritesFarFromTheOriginShowTheirTexels)
{
    for (int x : {500, 520, 600}) {
        TestImage dst(MemImgColor32, 640, 128);
        FillMEMIMGRaw(&dst.m, nullptr, 0);
        SetTriangleDrawState(0, 0, 0xFFFFFF, {0, 0, 640, 128});
        DrawQuad(&dst.m, nullptr, &Tex.m, (float)x, 100, (float)x + 16, 116);
        const Pixels px = DrawnPixels(dst, 0);
        EXPECT_EQ(256u, px.size()) << "at x " << x;
        for (const auto &p : px) {
            const uint32_t i = (uint32_t)(p.first - x), j = (uint32_t)(p.second - 100);
            ASSERT_EQ(At(4 * i + 2, 4 * j + 2)[0], dst.At(p.first, p.second)) << "at x " << x;
        }
    }
}

class Depth : public Triangle3DTest {
protected:
    TestImage Tex{MemImgColor32, 8, 8, 0, 1};
    TestImage Dst{MemImgColor32, 16, 16};
    TestImage Z{MemImgDepth16, 16, 16};
    void SetUp() override
    {
        Triangle3DTest::SetUp();
        FillMEMIMGRaw(&Tex.m, nullptr, 0xFF112233);
        FillMEMIMGRaw(&Dst.m, nullptr, 0);
        SetTriangleDrawState(0, 0, 0xFFFFFF, {0, 0, 16, 16});
    }
    void Quad(float z, int zWrite, int trans = 0, float u1 = 1.0f)
    {
        TriangleFlags f;
        f.ZWrite = zWrite, f.Trans = trans;
        const ScreenVertex a[3] = {Vtx(0, 0, 0, 0, z), Vtx(16, 0, u1, 0, z), Vtx(0, 16, 0, 1, z)};
        const ScreenVertex b[3] = {Vtx(16, 0, u1, 0, z), Vtx(16, 16, u1, 1, z), Vtx(0, 16, 0, 1, z)};
        DrawTriangle(&Dst.m, &Z.m, &Tex.m, a, f);
        DrawTriangle(&Dst.m, &Z.m, &Tex.m, b, f);
    }
};

TEST_F(Depth, EqualPassesGreaterFails)
{
    FillMEMIMGRaw(&Z.m, nullptr, 0x7FFF);
    Quad(0.5f, 1);  // z16 0x8000
    EXPECT_TRUE(DrawnPixels(Dst, 0).empty());
    EXPECT_TRUE(DrawnPixels(Z, 0x7FFF).empty());
    FillMEMIMGRaw(&Z.m, nullptr, 0x8000);
    Quad(0.5f, 1);
    EXPECT_EQ(256u, DrawnPixels(Dst, 0).size());
    FillMEMIMGRaw(&Z.m, nullptr, 0xFFFF);
    Quad(0.25f, 0);
    EXPECT_TRUE(DrawnPixels(Z, 0xFFFF).empty()) << "depth write off";
}

// The depth is written before the texel is looked at.
TEST_F(Depth, WrittenBeforeTheTexelTests)
{
    FillMEMIMGRaw(&Z.m, nullptr, 0xFFFF);
    FillMEMIMGRaw(&Tex.m, nullptr, 0x00112233);  // alpha 0
    Quad(0.5f, 1, 1);
    EXPECT_TRUE(DrawnPixels(Dst, 0).empty());
    EXPECT_TRUE(DrawnPixels(Z, 0x8000).empty());

    Tex.m.AlphaFlag = 0;
    Tex.m.TransColor = 0x00112233;  // the key
    FillMEMIMGRaw(&Z.m, nullptr, 0xFFFF);
    Quad(0.25f, 1, 1);
    EXPECT_TRUE(DrawnPixels(Dst, 0).empty());
    EXPECT_TRUE(DrawnPixels(Z, 0x4000).empty());

    // Texture coordinates from 1 to 3: every texel outside the texture.
    FillMEMIMGRaw(&Z.m, nullptr, 0xFFFF);
    const ScreenVertex t[3] = {Vtx(0, 0, 1, 1), Vtx(16, 0, 3, 1), Vtx(0, 16, 1, 3)};
    TriangleFlags f;
    f.ZWrite = 1;
    DrawTriangle(&Dst.m, &Z.m, &Tex.m, t, f);
    EXPECT_TRUE(DrawnPixels(Dst, 0).empty());
    EXPECT_EQ(136u, DrawnPixels(Z, 0xFFFF).size());
}

// Depths of 1.0 and more store the farthest depth instead of wrapping to the nearest.
TEST_F(Depth, SixteenBitDepthSaturates)
{
    TestImage z(MemImgDepth16, 32, 32), dst(MemImgColor32, 32, 32);
    FillMEMIMGRaw(&z.m, nullptr, 0xFFFF);
    SetTriangleDrawState(0, 0, 0xFFFFFF, {0, 0, 32, 32});
    const ScreenVertex t[3] = {Vtx(0, 0, 0, 0, 0.0f), Vtx(32, 0, 0, 0, 2.0f), Vtx(0, 32, 0, 0, 2.0f)};
    TriangleFlags f;
    f.ZWrite = 1;
    DrawTriangle(&dst.m, &z.m, nullptr, t, f);
    int saturated = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x + y < 31; x++) {
            const double depth = (x + 0.5 + y + 0.5) / 16.0;
            if (depth >= 1.0 + 1e-6) {
                ASSERT_EQ(0xFFFFu, z.At(x, y)) << x << "," << y;
                saturated++;
            }
            if (x > 0) {
                ASSERT_LE(z.At(x - 1, y), z.At(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(saturated, 100);
    EXPECT_EQ(0x3000u, z.At(1, 1)) << "depth 3/16";
}

// Through the span-loop seam: q running 2, 1, 0, -1 along a span, then a row
// whose span starts at q = 0, then a row of negative q.
TEST_F(Depth, QReachingZeroInASpan)
{
    TestImage tex(MemImgColor32, 1, 1), dst(MemImgColor32, 4, 3), z(MemImgDepth16, 4, 3);
    tex.Set(0, 0, 0x00123456);
    FillMEMIMGRaw(&dst.m, nullptr, 0);
    FillMEMIMGRaw(&z.m, nullptr, 0xFFFF);
    TriangleSetup ts = {};
    ts.RowCount = 3;
    ts.P[TriQ] = {2, -1, -2};
    ts.P[TriZ] = {1 << 23, 0, 0};
    ts.DstRow = dst.m.Pixels, ts.DstPitch = dst.m.Pitch;
    ts.ZRow = z.m.Pixels, ts.ZPitch = z.m.Pitch;
    ts.TexPixels = tex.m.Pixels, ts.TexPitch = tex.m.Pitch, ts.TexWidth = 1, ts.TexHeight = 1;
    for (int i = 0; i < 3; i++) SpanTable[i] = {0, 4};
    const int key = EncodeTriangle3DKey({Tri3DWhiteBright, MemImgColor32, Tri3DDirect, 0, 0, 0});
    for (int reference = 0; reference < 2; reference++) {
        if (reference) ReferenceTriangle3DLoop(key, ts, 1, 1);
        else Triangle3DLoop(key)(ts, 1, 1);
        EXPECT_EQ(Pixels({{0, 0}, {1, 0}, {3, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}), DrawnPixels(dst, 0));
        EXPECT_EQ(Pixels({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}), DrawnPixels(z, 0xFFFF));
        FillMEMIMGRaw(&dst.m, nullptr, 0);
        FillMEMIMGRaw(&z.m, nullptr, 0xFFFF);
    }
}

// The perspective divide at extreme q, through the span-loop seam: spans of
// 69 pixels (four at a time, then one) whose q runs through ±1, the powers of
// two around 2^29, and both ends of the int32 range, wrapping; the loop's
// texels equal the oracle's.
TEST_F(Depth, DivideAtExtremeQ)
{
    struct Case {
        int32_t Q, StepQ, UQ, StepU;
    } const cases[] = {
        {-34, 1, 1 << 20, 1 << 14},
        {(1 << 29) - 40, 1, 1 << 26, -(1 << 16)},
        {INT32_MAX - 30, 1, -(1 << 26), 1 << 22},
        {INT32_MIN + 2, -1, 1 << 25, 1 << 23},
        {7, 0x3FFFFFF, 12345, 0x1234567},
        {1 << 26, -(1 << 18), 1 << 25, 1 << 16},
    };
    std::mt19937 g(5);
    TestImage tex(MemImgColor32, 64, 64), dst(MemImgColor32, 69, 1), want(MemImgColor32, 69, 1);
    tex.FillRandom(g);
    for (const Case &c : cases) {
        TriangleSetup ts = {};
        ts.RowCount = 1;
        ts.P[TriQ] = {c.Q, c.StepQ, 0};
        ts.P[TriUQ] = {c.UQ, c.StepU, 0};
        ts.P[TriVQ] = {c.UQ ^ 0x5A5A5A, -c.StepU, 0};
        ts.TexPixels = tex.m.Pixels, ts.TexPitch = tex.m.Pitch, ts.TexWidth = 64, ts.TexHeight = 64;
        SpanTable[0] = {0, 69};
        const int key = EncodeTriangle3DKey({Tri3DWhiteBright, MemImgColor32, Tri3DDirect, 0, 0, 0});
        FillMEMIMGRaw(&want.m, nullptr, 0);
        ts.DstRow = want.m.Pixels, ts.DstPitch = want.m.Pitch;
        ReferenceTriangle3DLoop(key, ts, 0, 0);
        FillMEMIMGRaw(&dst.m, nullptr, 0);
        ts.DstRow = dst.m.Pixels;
        Triangle3DLoop(key)(ts, 0, 0);
        EXPECT_EQ(want.Bytes(), dst.Bytes()) << "q from " << c.Q << " by " << c.StepQ;
        EXPECT_LT(0u, DrawnPixels(want, 0).size()) << "q from " << c.Q << ": some texel reached";
    }
}

// The planes two to a register give the fixed-point values of the planes one
// at a time, for vertices and values from the ordinary to the extreme:
// coordinates far off the screen, huge and tiny rhw and texture coordinates,
// and infinities and NaN among the values. The plain path computes every
// plane, however few the loop reads.
TEST(Triangle3DSetup, PairedPlanesMatchThePlanesOneAtATime)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float coords[] = {0.25f, 3.5f, 17.0f, 63.75f, 100.0f, 1e4f, 3.3e5f, 1e7f, 2.1e9f, 1e20f};
    const float values[] = {0.0f, 1e-38f, 1e-6f, 0.5f, 1.0f, 255.0f, 8191.5f, 3e4f, 1e9f, 3e38f, inf, nan};
    TestImage dst(MemImgColor32, 64, 64), tex(MemImgColor32, 32, 32);
    const IntRect clip = {0, 0, 64, 64};
    std::mt19937 rng(5);
    auto pick = [&](const float *set, size_t n) {
        const float f = set[rng() % n];
        return rng() % 2 ? -f : f;
    };
    int drawn = 0;
    for (int i = 0; i < 20000; i++) {
        ScreenVertex v[3];
        for (auto &p : v) {
            // Mostly near the clip, sometimes anywhere.
            p.x = rng() % 4 ? (float)(rng() % 80) - 8.0f + pick(coords, 2) : pick(coords, 10);
            p.y = rng() % 4 ? (float)(rng() % 80) - 8.0f + pick(coords, 2) : pick(coords, 10);
            p.z = rng() % 3 ? 0.5f : pick(values, 12);
            p.rhw = rng() % 3 ? 1.0f / (1.0f + (float)(rng() % 100)) : pick(values, 12);
            p.u = pick(values, 12), p.v = pick(values, 12);
            p.r = (uint8_t)rng(), p.g = (uint8_t)rng(), p.b = (uint8_t)rng(), p.a = (uint8_t)rng();
        }
        // The paired planes of every interpolant, and of the four a loop
        // without vertex colours reads (asked for three), those past them 0.
        TriangleSetup paired = {}, four = {}, one = {};
        memset(&four.P, 0x5A, sizeof four.P);
        Kernels.Reference = 0;
        const int pairedKept = SetupTriangle3D(&paired, v, clip, &dst.m, nullptr, &tex.m, nullptr, 255, 0xFFFFFF);
        const int fourKept = SetupTriangle3D(&four, v, clip, &dst.m, nullptr, &tex.m, nullptr, 255, 0xFFFFFF, TriZ);
        Kernels.Reference = 1;
        const int oneKept = SetupTriangle3D(&one, v, clip, &dst.m, nullptr, &tex.m, nullptr, 255, 0xFFFFFF, TriZ);
        Kernels.Reference = 0;
        ASSERT_EQ(oneKept, pairedKept) << "case " << i;
        ASSERT_EQ(oneKept, fourKept) << "case " << i;
        if (!oneKept) continue;
        drawn++;
        for (int j = 0; j < TriInterpolants; j++) {
            EXPECT_EQ(one.P[j].Row, paired.P[j].Row) << "case " << i << ", interpolant " << j;
            EXPECT_EQ(one.P[j].StepX, paired.P[j].StepX) << "case " << i << ", interpolant " << j;
            EXPECT_EQ(one.P[j].StepY, paired.P[j].StepY) << "case " << i << ", interpolant " << j;
            const Triangle3DPlane want = j < TriR ? one.P[j] : Triangle3DPlane{};
            EXPECT_EQ(want.Row, four.P[j].Row) << "case " << i << ", four planes, interpolant " << j;
            EXPECT_EQ(want.StepX, four.P[j].StepX) << "case " << i << ", four planes, interpolant " << j;
            EXPECT_EQ(want.StepY, four.P[j].StepY) << "case " << i << ", four planes, interpolant " << j;
        }
    }
    EXPECT_LT(5000, drawn);  // most cases reach the planes
}

}  // namespace
