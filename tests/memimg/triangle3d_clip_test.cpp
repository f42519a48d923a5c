// Near and far clipping through the piece seam: how many pieces, in which
// order, with which depths and colours, drawn with which flags; the bound on
// re-entry and vertices outside what the cut is made for. Then the refusals,
// which leave the destination and the depth buffer byte-identical.
#include "triangle3d_fixture.h"
#include <cmath>

namespace {

struct Piece {
    int Depth;
    ScreenVertex V[3];
};
std::vector<Piece> Pieces;
void RecordPiece(int depth, const ScreenVertex *v)
{
    Pieces.push_back({depth, {v[0], v[1], v[2]}});
}

bool Same(const ScreenVertex &a, const ScreenVertex &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

class Clipping : public Triangle3DTest {
protected:
    TestImage Dst{MemImgColor32, 256, 256};
    TestImage Z{MemImgDepth16, 256, 256};
    void SetUp() override
    {
        Triangle3DTest::SetUp();
        Pieces.clear();
        Triangle3DPieceTrace = RecordPiece;
        FillMEMIMGRaw(&Dst.m, nullptr, 0);
        FillMEMIMGRaw(&Z.m, nullptr, 0xFFFF);
        SetTriangleDrawState(0, 0, 0xFF0000, {0, 0, 256, 256});
    }
    // Cuts the triangle with depths za, zb, zc; the pieces of the first level.
    std::vector<Piece> Cut(float za, float zb, float zc, TriangleFlags f = {})
    {
        f.Clip = 1;
        Pieces.clear();
        const ScreenVertex v[3] = {Vtx(10, 10, 0, 0, za, 1, 0xFFC8C8C8), Vtx(200, 20, 1, 0, zb, 1, 0x64646464),
                                   Vtx(30, 220, 0, 1, zc, 1, 0x64646464)};
        DrawTriangle(&Dst.m, &Z.m, nullptr, v, f);
        std::vector<Piece> first;
        for (const Piece &p : Pieces)
            if (p.Depth == 1) first.push_back(p);
        return first;
    }
};

TEST_F(Clipping, PieceCounts)
{
    struct Row {
        float Z[3];
        size_t Pieces;
    } const rows[] = {
        {{0.5f, 0.5f, 1.5f}, 2},           {{0.5f, 1.5f, 1.5f}, 1},     {{-0.5f, 0.5f, 0.5f}, 2},
        {{-0.5f, -0.5f, 0.5f}, 1},         {{-0.5f, 1.5f, 0.5f}, 3},    {{NAN, 0.5f, 0.5f}, 2},
        {{0.0f, 1.0f, 0.5f}, 0},           {{-0.5f, -0.5f, 1.5f}, 0},   {{NAN, NAN, NAN}, 0},
        {{-0.5f, -0.5f, -0.5f}, 0},        {{1.5f, 2.0f, 3.0f}, 0},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.Pieces, Cut(r.Z[0], r.Z[1], r.Z[2]).size()) << r.Z[0] << " " << r.Z[1] << " " << r.Z[2];
    }
    // Depths of exactly 0 and 1 go the ordinary way: the caller's bright family, red.
    Cut(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(0x00FF0000u, Dst.At(40, 40));
    // Three outside, though spanning both planes: nothing drawn, nothing written.
    FillMEMIMGRaw(&Dst.m, nullptr, 0);
    Cut(-0.5f, -0.5f, 1.5f);
    EXPECT_TRUE(DrawnPixels(Dst, 0).empty());
    EXPECT_TRUE(DrawnPixels(Z, 0xFFFF).empty());
}

TEST_F(Clipping, NearCutsLieAtDepthZeroAndCarryTheColours)
{
    // The near vertex at -1, the others at 1: both cuts at t = 0.5, colour 200 → 100 gives 150.
    const std::vector<Piece> p = Cut(-1.0f, 1.0f, 1.0f);
    ASSERT_EQ(2u, p.size());
    int cuts = 0;
    for (const Piece &piece : p)
        for (const ScreenVertex &v : piece.V)
            if (v.z == 0.0f) {
                cuts++;
                EXPECT_EQ(150, v.r);
                EXPECT_EQ(150, v.g);
                EXPECT_EQ(150, v.b);
                EXPECT_EQ(178, v.a);  // 255 toward 100
            }
    EXPECT_EQ(3, cuts);  // (AB, B, C) and (CA, AB, C)
}

TEST_F(Clipping, FanOrderOfFiveVertices)
{
    const std::vector<Piece> p = Cut(-0.5f, 1.5f, 0.5f);
    ASSERT_EQ(3u, p.size());
    // (F0, F1, F2), (F3, F0, F2), (F4, F0, F3).
    EXPECT_TRUE(Same(p[1].V[1], p[0].V[0]));
    EXPECT_TRUE(Same(p[1].V[2], p[0].V[2]));
    EXPECT_TRUE(Same(p[2].V[1], p[0].V[0]));
    EXPECT_TRUE(Same(p[2].V[2], p[1].V[0]));
    // One far vertex and two inside: the new vertices come from the edges at the far vertex.
    const std::vector<Piece> far = Cut(0.5f, 1.5f, 0.5f);
    ASSERT_EQ(2u, far.size());
    for (const Piece &piece : far)
        for (const ScreenVertex &v : piece.V) EXPECT_LE(v.z, 1.0f + 1e-6f);
}

// Pieces are drawn with the vertex colours and write depth by the caller's
// eighth argument, not its seventh.
TEST_F(Clipping, PiecesDrawWithVertexColoursAndThePieceDepthFlag)
{
    TriangleFlags f;
    f.ZWrite = 0;
    f.PieceZWrite = 1;
    Cut(-0.5f, 0.5f, 0.5f, f);
    const uint32_t grey = Dst.At(100, 100);  // vertex colours between 150 and 100, not the red bright
    EXPECT_TRUE(grey >= 0x00636363u && grey <= 0x00959595u && (grey & 0xFF) == (grey >> 16)) << std::hex << grey;
    EXPECT_NE(0xFFFFu, Z.At(100, 100));

    FillMEMIMGRaw(&Z.m, nullptr, 0xFFFF);
    f.ZWrite = 1;
    f.PieceZWrite = 0;
    Cut(-0.5f, 0.5f, 0.5f, f);
    EXPECT_TRUE(DrawnPixels(Z, 0xFFFF).empty());
}

// A far cut that stays beyond the plane at every level: the pieces nest down
// to four levels and no deeper, and the call returns.
TEST_F(Clipping, ReentryIsBounded)
{
    const ScreenVertex v[3] = {Vtx(100, 100, 0, 0, 0.5f, 1.0f), Vtx(200, 100, 1, 0, 0.5f, 1.0f),
                               Vtx(150, 200, 0, 1, 2.0f, 0.1f)};
    TriangleFlags f;
    f.Clip = 1;
    f.ZWrite = f.PieceZWrite = 1;
    DrawTriangle(&Dst.m, &Z.m, nullptr, v, f);
    int deepest = 0;
    for (const Piece &p : Pieces) deepest = std::max(deepest, p.Depth);
    EXPECT_EQ((int)Triangle3DClipLevels, deepest);
    EXPECT_FALSE(DrawnPixels(Dst, 0).empty());
}

// rhw outside what the cut is made for: no piece from slots the passes did not write.
TEST_F(Clipping, DegenerateRhwMakesNoPiece)
{
    const ScreenVertex v[3] = {Vtx(10, 10, 0, 0, 0.0f, 1e-40f), Vtx(100, 10, 1, 0, 0.0f, 1e-40f),
                               Vtx(10, 100, 0, 1, -1.0f, 1.0f)};
    TriangleFlags f;
    f.Clip = 1;
    DrawTriangle(&Dst.m, &Z.m, nullptr, v, f);
    EXPECT_TRUE(Pieces.empty());
    for (float rhw : {0.0f, -1.0f, INFINITY, NAN}) {
        const ScreenVertex w[3] = {Vtx(10, 10, 0, 0, 0.5f, rhw), Vtx(100, 10, 1, 0, -0.5f, 1.0f),
                                   Vtx(10, 100, 0, 1, 1.5f, 1.0f)};
        DrawTriangle(&Dst.m, &Z.m, nullptr, w, f);
    }
}

// Every refusal leaves both images as they were.
TEST_F(Triangle3DTest, RefusalsLeaveTheImagesUntouched)
{
    enum Change {
        TextureKind, DestPalette, DestAlpha, Mode5, ModeMinus1, NarrowZ, Mono8Z, ClipOutside, ClipEmpty,
        SmallBlendGraph, NoMemory, Mono8Dest, Depth16Dest, TooSmall, Control
    };
    for (int change = TextureKind; change <= Control; change++) {
        SCOPED_TRACE(change);
        const int destKind = change == Mono8Dest ? MemImgMono8 : change == Depth16Dest ? MemImgDepth16 : MemImgColor32;
        TestImage dst(destKind, 64, 64, change == DestPalette, change == DestAlpha);
        TestImage z(change == Mono8Z ? MemImgMono8 : MemImgDepth16, change == NarrowZ ? 63 : 64, 64);
        TestImage tex(change == TextureKind ? MemImgColor16 : destKind, 32, 32);
        TestImage blend(MemImgMono8, change == SmallBlendGraph ? 16 : 32, change == SmallBlendGraph ? 16 : 32);
        std::mt19937 rng(change);
        dst.FillRandom(rng);
        z.FillRandom(rng);
        tex.FillRandom(rng);
        blend.FillRandom(rng);
        const std::vector<uint8_t> dstBefore = dst.Bytes(), zBefore = z.Bytes();

        IntRect clip = {0, 0, 64, 64};
        if (change == ClipOutside) clip = {0, 0, 100, 100};
        if (change == ClipEmpty) clip = {10, 10, 10, 40};
        SetTriangleDrawState(change == Mode5 ? 5 : change == ModeMinus1 ? -1 : 2, 255, 0xFFFFFF, clip);
        if (change == NoMemory) MemImgAllocHook = [](int) -> void * { return nullptr; };
        const bool untextured = change == NoMemory || change == Depth16Dest;
        const float size = change == TooSmall ? 1.0f : 60.0f;
        TriangleFlags f;
        f.ZWrite = 1;
        f.Blend = change == SmallBlendGraph || change == Control ? &blend.m : nullptr;
        const ScreenVertex v[3] = {Vtx(1, 1, 0, 0), Vtx(1 + size, 2, 1, 0), Vtx(2, 1 + size, 0, 1)};
        DrawTriangle(&dst.m, &z.m, untextured ? nullptr : &tex.m, v, f);
        MemImgAllocHook = nullptr;

        if (change == Control) {
            EXPECT_NE(dstBefore, dst.Bytes());
            EXPECT_NE(zBefore, z.Bytes());
        } else {
            EXPECT_EQ(dstBefore, dst.Bytes());
            EXPECT_EQ(zBefore, z.Bytes());
        }
    }
}

}  // namespace
