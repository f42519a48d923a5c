// The 360 span loops against the oracle: seeded random triangles, textures,
// keys, alphas, parameters, brights, vertex colours, blend graphs and depth
// buffers; every loop reached and equal byte for byte, destination and depth;
// pinned checksums per blend mode, of depths and of clipped draws, the same
// in the native and the 32-bit build.
#include "core/kernel_settings.h"
#include "kernel_checks.h"
#include "triangle3d_fixture.h"
#include <memory>

namespace {

int LastLoop = -1;
void RecordLoop(int key) { LastLoop = key; }

// Seeded values, each drawn in its own statement so that both compilers draw
// the same sequence.
struct Rng {
    std::mt19937 g;
    explicit Rng(uint32_t seed) : g(seed) {}
    uint32_t Next() { return g(); }
    int Below(int n) { return (int)(g() % (uint32_t)n); }
    // -range..range in hundredths.
    float Spread(float centre, float range)
    {
        const int steps = (int)(range * 200.0f) + 1;
        const int s = Below(steps);
        return centre - range + (float)s / 100.0f;
    }
    uint32_t Pick(std::initializer_list<uint32_t> values)
    {
        const int i = Below((int)values.size());
        return values.begin()[i];
    }
};

struct Scene {
    int Key = 0;
    std::unique_ptr<TestImage> Dst, Z, Tex, Blend;
    ScreenVertex V[3];
    TriangleFlags Flags;
    int Mode = 0, Param = 0;
    uint32_t Bright = 0xFFFFFF;
    IntRect Clip = {};
    bool Untextured = false;  // drawn without the texture (its size stays the blend graph's measure)
};

uint32_t Weight(Rng &r)
{
    return r.Below(3) ? r.Pick({0, 1, 128, 254, 255}) : r.Next() & 0xFF;
}

// The parameter of a draw that reaches the loops of key's mode.
int ParamFor(Rng &r, const Triangle3DKey &k)
{
    if (k.Source == Tri3DVertexColour || k.Mode == 4) return (int)r.Pick({0, 1, 128, 254, 255});
    if (k.Mode == 1) return (int)r.Pick({1, 2, 128, 254});
    if (k.Mode == 3 && k.Texture == Tri3DPalette) return (int)r.Pick({0, 1, 128, 254, 255});
    if (k.Mode == 0) return (int)r.Pick({0, 1, 128, 255});
    return (int)r.Pick({1, 128, 254, 255});
}

// The sizes a scene may be given instead of random ones (0: random).
struct SceneSizes {
    int TexW = 0, TexH = 0, DstW = 0, DstH = 0;
};

void MakeScene(Scene &s, Rng &r, int key, const SceneSizes &sizes = {})
{
    const Triangle3DKey k = DecodeTriangle3DKey(key);
    s.Key = key;
    s.Mode = k.Mode;
    s.Param = ParamFor(r, k);
    // Mode 0 of the bright family is also reached from mode 1 at 255.
    if (k.Source != Tri3DVertexColour && k.Mode == 0 && r.Below(4) == 0) s.Mode = 1, s.Param = 255;
    if (k.Source == Tri3DWhiteBright) {
        s.Bright = 0xFFFFFF | (r.Next() & 0xFF000000);
    } else {
        const uint32_t red = Weight(r), green = Weight(r), blue = Weight(r);
        s.Bright = red << 16 | green << 8 | blue;
        if (k.Source == Tri3DBright && s.Bright == 0xFFFFFF) s.Bright = 0xFFFF80;
    }

    const int palette = k.Texture == Tri3DPalette, alpha = k.Texture == Tri3DAlpha;
    const int side[] = {1, 2, 5, 8, 16, 33, 64};
    const int tw = sizes.TexW ? sizes.TexW : side[r.Below(7)], th = sizes.TexH ? sizes.TexH : side[r.Below(7)];
    s.Tex.reset(new TestImage(k.Kind, tw, th, palette, alpha, r.Below(3) ? 0 : 3));
    MEMIMG &t = s.Tex->m;
    for (uint32_t &e : t.PaletteStore) e = r.Below(8) ? r.Next() : 0xFFFFFFFF;
    s.Tex->FillRandom(r.g);
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            uint32_t v = s.Tex->At(x, y);
            if (palette) v = r.Below(2) ? (uint32_t)r.Below(6) : v;
            if (alpha) {
                const uint32_t a = Weight(r);
                v = k.Kind == MemImgColor16 ? (v & 0xFF00FFFF) | a << 16 : (v & 0xFFFFFF) | a << 24;
            }
            s.Tex->Set(x, y, v);
        }
    // A key that some texels match; now and then one they cannot match.
    const int keyX = r.Below(tw), keyY = r.Below(th);
    const uint32_t someTexel = s.Tex->At(keyX, keyY);
    if (r.Below(6) == 0) t.TransColor = palette ? 0x100 | someTexel : 0x10000 | someTexel;
    else if (!palette && k.Kind == MemImgColor32 && r.Below(4) == 0) t.TransColor = someTexel ^ 0x01000000;
    else t.TransColor = someTexel;

    if (k.Blend) {
        const int bw = tw + r.Below(3), bh = th + r.Below(3), padding = r.Below(2) ? 0 : 5;
        s.Blend.reset(new TestImage(MemImgMono8, bw, bh, 0, 0, padding));
        s.Blend->FillRandom(r.g);
    }
    const int dw = sizes.DstW ? sizes.DstW : 8 + r.Below(72), dh = sizes.DstH ? sizes.DstH : 8 + r.Below(72);
    s.Dst.reset(new TestImage(k.Kind, dw, dh, 0, 0, r.Below(2) ? 0 : 6));
    s.Dst->FillRandom(r.g);
    if (r.Below(2)) {
        s.Z.reset(new TestImage(MemImgDepth16, dw, dh, 0, 0, r.Below(2) ? 0 : 2));
        s.Z->FillRandom(r.g);
        s.Flags.ZWrite = r.Below(2);
    }
    if (r.Below(3)) {
        s.Clip = {0, 0, dw, dh};
    } else {
        const int left = r.Below(dw), top = r.Below(dh);
        const int right = left + 1 + r.Below(dw - left), bottom = top + 1 + r.Below(dh - top);
        s.Clip = {left, top, right, bottom};
    }

    // Positions around the destination; rhw equal at the three vertices (as
    // the polygon draw passes), or each its own, now and then out of range.
    const int rhwKind = r.Below(4);
    const float common = r.Spread(1.0f, 0.9f);
    for (ScreenVertex &v : s.V) {
        v.x = r.Spread(dw / 2.0f, dw * 0.8f);
        v.y = r.Spread(dh / 2.0f, dh * 0.8f);
        v.z = r.Below(3) ? r.Spread(0.5f, 0.5f) : r.Spread(0.5f, 0.8f);
        if (rhwKind == 0) v.rhw = 1.0f;
        else if (rhwKind == 1) v.rhw = common;
        else if (rhwKind == 2) v.rhw = r.Spread(2.0f, 1.9f);
        else v.rhw = r.Spread(0.5f, 3.0f);
        v.u = r.Spread(0.5f, 0.7f);
        v.v = r.Spread(0.5f, 0.7f);
        v.b = (uint8_t)Weight(r);
        v.g = (uint8_t)Weight(r);
        v.r = (uint8_t)Weight(r);
        v.a = (uint8_t)Weight(r);
    }
    s.Flags.Trans = k.Trans;
    s.Flags.Blend = s.Blend ? &s.Blend->m : nullptr;
    s.Flags.VertexColour = k.Source == Tri3DVertexColour;
}

class SpanLoops : public Triangle3DTest {
protected:
    void SetUp() override
    {
        Triangle3DTest::SetUp();
        Rng r(77);
        for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : r.Next());
        Triangle3DLoopTrace = RecordLoop;
    }

    // Draws the scene by its loop and by the oracle from the same images;
    // returns the loop that ran (-1: none), with the loop's images left.
    int Check(Scene &s, uint32_t *colourHash = nullptr, uint32_t *depthHash = nullptr)
    {
        SetTriangleDrawState(s.Mode, s.Param, s.Bright, s.Clip);
        const std::vector<uint8_t> dst = s.Dst->Bytes(), z = s.Z ? s.Z->Bytes() : std::vector<uint8_t>();
        MEMIMG *zm = s.Z ? &s.Z->m : nullptr;
        const MEMIMG *tex = s.Untextured ? nullptr : &s.Tex->m;

        Kernels.Reference = 1;
        DrawTriangle(&s.Dst->m, zm, tex, s.V, s.Flags);
        Kernels.Reference = 0;
        const std::vector<uint8_t> wantDst = s.Dst->Bytes(), wantZ = s.Z ? s.Z->Bytes() : std::vector<uint8_t>();

        s.Dst->SetBytes(dst);
        if (s.Z) s.Z->SetBytes(z);
        LastLoop = -1;
        DrawTriangle(&s.Dst->m, zm, tex, s.V, s.Flags);
        const std::vector<uint8_t> gotDst = s.Dst->Bytes(), gotZ = s.Z ? s.Z->Bytes() : std::vector<uint8_t>();

        if (gotDst != wantDst || gotZ != wantZ) {
            size_t i = 0;
            while (i < gotDst.size() && gotDst[i] == wantDst[i]) i++;
            ADD_FAILURE() << Triangle3DLoopName(LastLoop) << " (mode " << s.Mode << ", p " << s.Param << ", bright "
                          << std::hex << s.Bright << std::dec << ", texture " << s.Tex->m.Width << "x"
                          << s.Tex->m.Height << ", z " << (s.Z ? 1 : 0) << "): first difference at destination byte "
                          << i << " of " << gotDst.size() << " (row bytes " << s.Dst->RowBytes << ")"
                          << (gotZ != wantZ ? ", depths differ" : "");
        }
        if (colourHash) *colourHash = HashBytes(*colourHash, gotDst);
        if (depthHash) *depthHash = HashBytes(*depthHash, gotZ);
        return LastLoop;
    }
};

TEST_F(SpanLoops, EveryLoopIsReachedAndEqualsTheOracle)
{
    Rng r(2024);
    ExpectEveryKernelReached<Triangle3DKey>(Triangle3DLoops, 40, 6, [](const Triangle3DKey &) { return true; },
                                            [&](int key, int) {
                                                Scene s;
                                                MakeScene(s, r, key);
                                                return Check(s);
                                            });
}

// The untextured triangle's loops, which never read its white texels, against
// the oracle, which reads them: every direct key, each loop of the scenes'
// random settings (Z buffer, blend graph of at least 8 × 8, clip, rhw), level
// rows, where v is the same along each span, and the edges of a mesh.
TEST_F(SpanLoops, UntexturedLoopsEqualTheOracle)
{
    Rng r(808);
    ExpectEveryKernelReached<Triangle3DKey>(Triangle3DLoops / 3, 40, 8,
                                            [](const Triangle3DKey &k) { return k.Texture == Tri3DDirect; },
                                            [&](int key, int round) {
                                                Scene s;
                                                MakeScene(s, r, key, {8, 8, 0, 0});
                                                s.Untextured = true;
                                                // Every other scene with a level top edge: v the same along each row.
                                                if (round % 2) s.V[1].y = s.V[0].y, s.V[1].v = s.V[0].v;
                                                return Check(s);
                                            });
    // The right triangles of a mesh, u and v from 0 to 1 along the legs, at
    // sub-pixel offsets: the pixel centres just past the legs and the
    // hypotenuse read u or v of 1.0 and more, or below 0, and draw nothing.
    for (int key = 0; key < Triangle3DLoops; key++) {
        if (DecodeTriangle3DKey(key).Texture != Tri3DDirect) continue;
        for (int leg : {4, 16, 37})
            for (float offset : {0.25f, 0.5f, 0.75f})
                for (int half = 0; half < 2; half++) {
                    Scene s;
                    MakeScene(s, r, key, {8, 8, leg + 4, leg + 4});
                    s.Untextured = true;
                    const float x0 = 1.0f + offset, y0 = 1.0f + offset / 2, x1 = x0 + (float)leg, y1 = y0 + (float)leg;
                    const float corners[2][3][4] = {{{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}},
                                                    {{x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}}};
                    for (int i = 0; i < 3; i++) {
                        const float *c = corners[half][i];
                        s.V[i].x = c[0], s.V[i].y = c[1], s.V[i].u = c[2], s.V[i].v = c[3];
                        s.V[i].z = 0.5f, s.V[i].rhw = 1.0f;
                    }
                    Check(s);
                    if (HasFailure()) return;
                }
    }
}

// The walk draws pixel centres up to a pixel outside the triangle (the
// middle vertex's +1.0 column), where the vertex colours extrapolate below 0:
// the weights are clamped, in every mode and kind, as in the oracle.
TEST_F(SpanLoops, VertexWeightsOutsideTheTriangleAreClamped)
{
    Rng r(8);
    for (int kind : {MemImgColor16, MemImgColor32})
        for (int mode = 0; mode < 5; mode++)
            for (int texture : {Tri3DDirect, Tri3DAlpha}) {
                Scene s;
                s.Mode = mode;
                s.Param = 128;
                s.Clip = {0, 0, 16, 12};
                s.Dst.reset(new TestImage(kind, 16, 12));
                FillMEMIMGRaw(&s.Dst->m, nullptr, 0x12345678);
                s.Tex.reset(new TestImage(kind, 8, 8, 0, texture == Tri3DAlpha));
                s.Tex->FillRandom(r.g);
                s.V[0] = Vtx(0, 0, 0.5f, 0.5f, 0.5f, 1, 0xFFFF0000);
                s.V[1] = Vtx(0, 10, 0.5f, 0.5f, 0.5f, 1, 0xFFFF0000);
                s.V[2] = Vtx(10.6f, 5.48f, 0.5f, 0.5f, 0.5f, 1, 0x00000000);
                s.Flags.VertexColour = 1;
                ASSERT_LE(0, Check(s));
                if (HasFailure()) return;
                if ((mode == 0 || mode == 4) && texture == Tri3DDirect) {
                    // Weight 0 there: black, byte 3 kept.
                    EXPECT_EQ(kind == MemImgColor16 ? 0u : 0x12000000u, s.Dst->At(11, 5)) << "the +1.0 column";
                }
            }
}

// Triangles that map their texture one texel a pixel, as the polygon draw of
// a sprite does: whole rows of consecutive texels, read in place by the loops,
// in every loop, at every span length (a right triangle has each from 1 up),
// across the chunk boundary at 64, to the texture's last texel (no padding
// after it), level and sheared, at equal and unequal rhw, clipped or not, and
// with no Z buffer, one every pixel passes, or one of depths about the
// triangle's own, which breaks the rows.
TEST_F(SpanLoops, OneTexelAPixelEqualsTheOracle)
{
    struct Case {
        int W, H, TexW;  // the quad's size; the texture's width (one texel more: a texel skipped mid-row)
        float X, Shear, FarRhw;  // offset of the corners; change of v along the top edge; the right corner's rhw
    } const cases[] = {
        {5, 7, 5, 0.0f, 0.0f, 1.0f},   {67, 9, 67, 0.0f, 0.0f, 1.0f},    {130, 6, 130, 0.25f, 0.0f, 1.0f},
        {64, 5, 64, 0.5f, 0.0f, 1.0f}, {70, 12, 70, 0.0f, 0.04f, 1.0f}, {40, 8, 40, 0.0f, 0.0f, 0.7f},
        {100, 4, 101, 0.0f, 0.0f, 1.0f},
    };
    Rng r(4096);
    for (int key = 0; key < Triangle3DLoops; key++)
        for (const Case &c : cases)
            for (int depth = 0; depth < 3; depth++) {
                Scene s;
                MakeScene(s, r, key, {c.TexW, c.H, c.W + 3, c.H + 2});
                if (depth == 0) s.Z.reset();
                if (depth > 0 && !s.Z) s.Z.reset(new TestImage(MemImgDepth16, c.W + 3, c.H + 2));
                if (depth == 1) FillMEMIMGRaw(&s.Z->m, nullptr, 0xFFFF);
                else if (depth == 2)  // around the triangle's own depth, 0x8000, which passes
                    for (int y = 0; y < s.Z->m.Height; y++)
                        for (int x = 0; x < s.Z->m.Width; x++) s.Z->Set(x, y, r.Pick({0x7FFF, 0x8000, 0x8000, 0x8001, r.Next() & 0xFFFF}));
                // A right triangle, either half of the quad: its vertex colours stay the scene's.
                const float x0 = 1.0f + c.X, y0 = 1.0f, x1 = x0 + (float)c.W, y1 = y0 + (float)c.H;
                const float corners[2][3][5] = {
                    {{x0, y0, 0, 0, 1.0f}, {x1, y0, 1, c.Shear, c.FarRhw}, {x0, y1, 0, 1, 1.0f}},
                    {{x1, y0, 1, c.Shear, c.FarRhw}, {x1, y1, 1, 1, 1.0f}, {x0, y1, 0, 1, 1.0f}},
                };
                const int half = r.Below(2);
                for (int i = 0; i < 3; i++) {
                    const float *k = corners[half][i];
                    s.V[i].x = k[0], s.V[i].y = k[1], s.V[i].u = k[2], s.V[i].v = k[3], s.V[i].rhw = k[4];
                    s.V[i].z = 0.5f;
                }
                Check(s);
                if (HasFailure()) return;
            }
}

// One checksum per blend mode over the destinations, one over the depths, one
// over draws through the near and far clip path: every loop's bytes pinned.
TEST_F(SpanLoops, ChecksumsOverSeededDraws)
{
    Rng r(99);
    uint32_t colour[5], depth = ChecksumStart, clipped = ChecksumStart;
    for (uint32_t &h : colour) h = ChecksumStart;
    for (int i = 0; i < 2500; i++) {
        Scene s;
        MakeScene(s, r, r.Below(Triangle3DLoops));
        Check(s, &colour[s.Mode == 1 && s.Param == 255 ? 0 : s.Mode], &depth);
        if (HasFailure()) return;
    }
    for (int i = 0; i < 300; i++) {
        Scene s;
        MakeScene(s, r, r.Below(Triangle3DLoops));
        for (ScreenVertex &v : s.V) v.z = r.Spread(0.5f, 1.0f);
        s.Flags.Clip = 1;
        s.Flags.PieceZWrite = r.Below(2);
        Check(s, &clipped, &clipped);
        if (HasFailure()) return;
    }
    const uint32_t want[5] = {0x3C799DE3u, 0x621C2230u, 0xC2491F83u, 0xD44CFCF4u, 0x9A103FB4u};
    for (int m = 0; m < 5; m++) EXPECT_TRUE(MatchesPinned(want[m], colour[m])) << "mode " << m;
    EXPECT_TRUE(MatchesPinned(0xD113964Cu, depth)) << "depths";
    EXPECT_TRUE(MatchesPinned(0x9F2B15B5u, clipped)) << "clipped";
}

}  // namespace
