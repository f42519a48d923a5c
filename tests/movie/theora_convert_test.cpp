// The Theora frame conversion: the colour cases on both paths, each form of
// the block path (tables, SSE2, AVX2) against a plain reference of the
// formulas on every input and on awkward sizes, the three YUV packings into
// memory with a pitch wider than the rows, and the player's surface through
// the surface seam (formats refused, locks failing, frames of other layouts).
#include "core/kernel_settings.h"
#include "movie/theora_convert.h"
#include "movie/theora_platform.h"
#include "movie_test_support.h"
#include <algorithm>
#include <map>
#include <random>
#include <string.h>

namespace {

struct Pixel {
    int R, G, B;
};

std::ostream &operator<<(std::ostream &o, const Pixel &p) { return o << p.R << "," << p.G << "," << p.B; }
bool operator==(const Pixel &a, const Pixel &b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// One 2 × 2 block of one colour through a path; every pixel must agree.
Pixel ConvertBlock(int y, int u, int v, bool blocks)
{
    uint8_t luma[4] = {(uint8_t)y, (uint8_t)y, (uint8_t)y, (uint8_t)y}, cu = (uint8_t)u, cv = (uint8_t)v;
    YuvPlanes p = {luma, &cu, &cv, 2, 2, 2, 1, 1, 1};
    uint8_t out[2 * 12];
    memset(out, 0x5a, sizeof out);
    if (blocks)
        ConvertYuv420ToXrgb(&p, out, 12);
    else
        ConvertYuvToXrgbPerPixel(&p, out, 12);
    for (int i : {0, 4, 12, 16}) {
        EXPECT_EQ(out[i + 3], 255) << "fourth byte";
        EXPECT_TRUE(!memcmp(out + i, out, 3)) << "pixels of one block differ";
    }
    EXPECT_EQ(out[8], 0x5a) << "wrote past the row";
    return {out[2], out[1], out[0]};
}

// A row pair 32 pixels wide of one colour: a whole step of every vector form
// of the block path.
Pixel ConvertVectorWide(int y, int u, int v)
{
    uint8_t luma[64], cu[16], cv[16];
    memset(luma, y, sizeof luma);
    memset(cu, u, sizeof cu);
    memset(cv, v, sizeof cv);
    YuvPlanes p = {luma, cu, cv, 32, 2, 32, 16, 1, 16};
    uint8_t out[2 * 128];
    ConvertYuv420ToXrgb(&p, out, 128);
    for (int i = 4; i < 256; i += 4) EXPECT_TRUE(!memcmp(out + i, out, 4)) << "pixel " << i / 4;
    EXPECT_EQ(out[3], 255);
    return {out[2], out[1], out[0]};
}

TEST(TheoraConvertTest, ColourCasesOnBothPaths)
{
    BuildYuvToRgbTables();
    struct Case {
        int Y, U, V;
        Pixel Want;
    } cases[] = {
        {16, 128, 128, {0, 0, 0}},         // black
        {235, 128, 128, {254, 254, 254}},  // white stops at 254
        {128, 128, 128, {130, 130, 130}},
        {81, 90, 240, {254, 0, 0}},
        {145, 54, 34, {0, 255, 0}},
        {41, 240, 110, {0, 0, 255}},
        {255, 255, 0, {73, 255, 255}},     // green and blue clamped at the top
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Y << "," << k.U << "," << k.V);
        EXPECT_EQ(ConvertBlock(k.Y, k.U, k.V, true), k.Want);
        EXPECT_EQ(ConvertBlock(k.Y, k.U, k.V, false), k.Want);
        EXPECT_EQ(ConvertVectorWide(k.Y, k.U, k.V), k.Want);
    }
}

// The block path's rule written plainly, pixel by pixel.
Pixel ReferencePixel(int y, int u, int v)
{
    auto clamp = [](long q) { return q < 0 ? 0 : q > 255 ? 255 : (int)q; };
    long l = 19070L * (y - 16);
    return {clamp((l + 26148L * (v - 128)) / 16384), clamp((l - 6406L * (u - 128) - 13320L * (v - 128)) / 16384),
            clamp((l + 33062L * (u - 128)) / 16384)};
}

struct RandomPlanes {
    int Width, Height, YStride, UVStride;
    std::vector<uint8_t> Y, U, V;
    RandomPlanes(int w, int h, uint32_t seed, int uvWidth = -1, int uvHeight = -1)
        : Width(w), Height(h), YStride(w + 13), UVStride((uvWidth < 0 ? w / 2 : uvWidth) + 7)
    {
        std::mt19937 random(seed);
        int uh = uvHeight < 0 ? h / 2 : uvHeight;
        Y.resize((size_t)YStride * h);
        U.resize((size_t)UVStride * uh);
        V.resize((size_t)UVStride * uh);
        for (auto *plane : {&Y, &U, &V})
            for (uint8_t &b : *plane) b = (uint8_t)random();
        UVWidth = uvWidth < 0 ? w / 2 : uvWidth;
        UVHeight = uh;
    }
    int UVWidth, UVHeight;
    YuvPlanes Planes() const
    {
        return {Y.data(), U.data(), V.data(), Width, Height, YStride, UVWidth, UVHeight, UVStride};
    }
};

// Each form of the block path in turn: the table path alone, then every
// vector form this processor runs (SSE2, AVX2).
struct BlockForm {
    const char *Name;
    int Plain, Level;
};

std::vector<BlockForm> BlockForms()
{
    std::vector<BlockForm> forms = {{"tables", 1, Kernels.SimdLevel}};
    if (Kernels.SimdLevel >= 1) forms.push_back({"SSE2", 0, 1});
    if (Kernels.SimdLevel >= 2) forms.push_back({"AVX2", 0, 2});
    return forms;
}

struct FormScope {
    int Plain = Kernels.Reference, Level = Kernels.SimdLevel;
    explicit FormScope(const BlockForm &f) { Kernels.Reference = f.Plain, Kernels.SimdLevel = f.Level; }
    ~FormScope() { Kernels.Reference = Plain, Kernels.SimdLevel = Level; }
};

TEST(TheoraConvertTest, BlockPathEqualsThePlainRuleAndPerPixelPathIsWithinOne)
{
    BuildYuvToRgbTables();
    // Widths around the vector steps (16 and 32 pixels), odd widths and
    // heights (the last column or row is not a whole block and stays as it
    // was), on random planes with strides wider than the rows.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {14, 2}, {16, 4}, {17, 3}, {30, 2}, {32, 2}, {33, 7},
                            {34, 4}, {48, 32}, {44, 32}, {63, 9}, {64, 2}, {66, 6}, {97, 5}, {130, 4}};
    for (const BlockForm &form : BlockForms()) {
        SCOPED_TRACE(form.Name);
        FormScope scope(form);
        for (const auto &size : sizes) {
            int w = size[0], h = size[1];
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            RandomPlanes p(w, h, (uint32_t)(w * 131 + h));
            YuvPlanes planes = p.Planes();
            int pitch = w * 4 + 20;
            std::vector<uint8_t> blocks(pitch * h, 0x33), pixels(pitch * h, 0x33);
            ConvertYuv420ToXrgb(&planes, blocks.data(), pitch);
            // The per-pixel path places the chroma by the planes' sizes, which
            // is the blocks' place only for even sizes.
            bool even = w % 2 == 0 && h % 2 == 0;
            if (even) ConvertYuvToXrgbPerPixel(&planes, pixels.data(), pitch);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const uint8_t *b = &blocks[y * pitch + 4 * x], *f = &pixels[y * pitch + 4 * x];
                    if (x >= w / 2 * 2 || y >= h / 2 * 2) {
                        ASSERT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 0x33333333) << x << "," << y;
                        continue;
                    }
                    int cu = p.U[(y / 2) * p.UVStride + x / 2], cv = p.V[(y / 2) * p.UVStride + x / 2];
                    Pixel want = ReferencePixel(p.Y[y * p.YStride + x], cu, cv);
                    ASSERT_EQ((Pixel{b[2], b[1], b[0]}), want) << x << "," << y;
                    ASSERT_EQ(b[3], 255);
                    for (int k = 0; k < 3 && even; k++) ASSERT_LE(abs(b[k] - f[k]), 1) << x << "," << y;
                }
            for (int y = 0; y < h; y++)
                for (int x = w * 4; x < pitch; x++) ASSERT_EQ(blocks[y * pitch + x], 0x33) << "past the row";
        }
    }
}

// Every luma, U and V sample together, through each form: the vector forms
// compute the rule in 16-bit lanes, exact only as long as no input carries
// differently. The chroma plane is a 256 × 256 table (U the column, V the
// row); 64 frames give each block's four pixels every luma value in turn.
TEST(TheoraConvertTest, EveryFormEqualsThePlainRuleOnEveryInput)
{
    BuildYuvToRgbTables();
    std::vector<uint8_t> luma(512 * 512), u(256 * 256), v(256 * 256), out(512 * 512 * 4);
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 256; c++) u[r * 256 + c] = (uint8_t)c, v[r * 256 + c] = (uint8_t)r;
    auto clamp = [](long q) { return (uint8_t)(q < 0 ? 0 : q > 255 ? 255 : q); };
    YuvPlanes planes = {luma.data(), u.data(), v.data(), 512, 512, 512, 256, 256, 256};
    for (const BlockForm &form : BlockForms()) {
        SCOPED_TRACE(form.Name);
        FormScope scope(form);
        for (int pass = 0; pass < 64; pass++) {
            for (int y = 0; y < 512; y++)
                for (int x = 0; x < 512; x++) luma[y * 512 + x] = (uint8_t)(4 * pass + 2 * (y & 1) + (x & 1));
            std::fill(out.begin(), out.end(), 0);
            ConvertYuv420ToXrgb(&planes, out.data(), 512 * 4);
            int wrong = 0;
            for (int y = 0; y < 512; y++)
                for (int x = 0; x < 512; x++) {
                    long l = 19070L * (luma[y * 512 + x] - 16), cu = x / 2 - 128, cv = y / 2 - 128;
                    const uint8_t *px = &out[(y * 512 + x) * 4];
                    uint8_t want[4] = {clamp((l + 33062L * cu) / 16384), clamp((l - 6406L * cu - 13320L * cv) / 16384),
                                       clamp((l + 26148L * cv) / 16384), 255};
                    if (memcmp(px, want, 4) && wrong++ < 5)
                        ADD_FAILURE() << "y " << (int)luma[y * 512 + x] << " u " << x / 2 << " v " << y / 2 << ": "
                                      << (int)px[2] << "," << (int)px[1] << "," << (int)px[0] << "," << (int)px[3];
                }
            ASSERT_EQ(wrong, 0) << "pass " << pass;
        }
    }
}

// What a packed surface holds, by the formats' own descriptions.
std::vector<uint8_t> ReferencePacking(const RandomPlanes &p, uint32_t fourcc, int pitch, size_t size)
{
    std::vector<uint8_t> out(size, 0xee);
    for (int y = 0; y < p.Height; y++)
        for (int x = 0; x < p.Width; x++) {
            uint8_t luma = p.Y[y * p.YStride + x];
            uint8_t u = p.U[(y / 2) * p.UVStride + x / 2], v = p.V[(y / 2) * p.UVStride + x / 2];
            if (fourcc == FourCCYV12) {
                out[y * pitch + x] = luma;
                size_t chroma = (size_t)(y / 2) * (pitch / 2) + x / 2;
                out[(size_t)pitch * p.Height + chroma] = v;
                out[(size_t)pitch * p.Height + (size_t)(pitch / 2) * p.UVHeight + chroma] = u;
            } else {
                uint8_t *pair = &out[y * pitch + 4 * (x / 2)];
                bool yuy2 = fourcc == FourCCYUY2;
                pair[(yuy2 ? 0 : 1) + 2 * (x & 1)] = luma;
                pair[yuy2 ? 1 : 0] = u;
                pair[yuy2 ? 3 : 2] = v;
            }
        }
    return out;
}

TEST(TheoraConvertTest, PackingIntoMemoryWithAWidePitch)
{
    RandomPlanes p(32, 16, 7);
    YuvPlanes planes = p.Planes();
    for (uint32_t fourcc : {FourCCYV12, FourCCYUY2, FourCCUYVY}) {
        SCOPED_TRACE(std::string((const char *)&fourcc, 4));
        int pitch = 32 * 2 + 22;
        size_t size = (size_t)pitch * 16 * 2;
        std::vector<uint8_t> surface(size, 0xee);
        PackYuv420(&planes, fourcc, surface.data(), pitch);
        EXPECT_TRUE(surface == ReferencePacking(p, fourcc, pitch, size));
    }
}

// Memory surfaces behind the player's surface seam.
struct FakeSurface {
    uint32_t FourCC;
    int Width, Height, Pitch;
    std::vector<uint8_t> Bytes;
};

struct FakeSurfaces {
    static FakeSurfaces *Active;
    std::set<uint32_t> Refused;
    int Creates = 0, Locks = 0, Unlocks = 0, Releases = 0, FailLocks = 0;
    std::vector<std::unique_ptr<FakeSurface>> Made;
    const YuvSurfaceOps *Saved = MovieYuvSurfaces;

    static IDirectDrawSurface7 *Create(int w, int h, uint32_t fourcc)
    {
        Active->Creates++;
        if (Active->Refused.count(fourcc)) return nullptr;
        auto s = std::make_unique<FakeSurface>(FakeSurface{fourcc, w, h, 2 * w + 24, {}});
        s->Bytes.assign((size_t)s->Pitch * h * 2, 0xee);
        Active->Made.push_back(std::move(s));
        return (IDirectDrawSurface7 *)Active->Made.back().get();
    }
    static int HasDirectDraw() { return 1; }
    static int Lock(IDirectDrawSurface7 *s, uint8_t **memory, int *pitch)
    {
        Active->Locks++;
        if (Active->FailLocks > 0) {
            Active->FailLocks--;
            return -1;
        }
        FakeSurface *f = (FakeSurface *)s;
        *memory = f->Bytes.data();
        *pitch = f->Pitch;
        return 0;
    }
    static void Unlock(IDirectDrawSurface7 *) { Active->Unlocks++; }
    static void Release(IDirectDrawSurface7 *) { Active->Releases++; }

    YuvSurfaceOps Ops = {Create, HasDirectDraw, Lock, Unlock, Release};
    FakeSurfaces()
    {
        Active = this;
        MovieYuvSurfaces = &Ops;
    }
    ~FakeSurfaces() { MovieYuvSurfaces = Saved; }
    FakeSurface *Of(TheoraContext *c) { return (FakeSurface *)GetTheoraYuvSurface(c); }
};
FakeSurfaces *FakeSurfaces::Active;

// The luma samples of a packed surface, 64 × 48.
std::vector<uint8_t> PackedLuma(const FakeSurface *s)
{
    std::vector<uint8_t> luma(64 * 48);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++)
            luma[y * 64 + x] = s->FourCC == FourCCYV12   ? s->Bytes[y * s->Pitch + x]
                               : s->FourCC == FourCCYUY2 ? s->Bytes[y * s->Pitch + 2 * x]
                                                         : s->Bytes[y * s->Pitch + 2 * x + 1];
    return luma;
}

struct TheoraSurfaceTest : ::testing::Test {
    int Blocks = TrackedBlockCount();
    TheoraSurfaceTest() { BuildYuvToRgbTables(); }
    ~TheoraSurfaceTest() override { EXPECT_EQ(TrackedBlockCount(), Blocks); }
};

// The stocked planes of the current frame as RandomPlanes-like views.
RandomPlanes CurrentPlanes(TheoraContext *c)
{
    const FrameStockSlot *s = SlotOf(c, GetTheoraCurrentFrame(c));
    RandomPlanes p(2, 2, 1);
    if (!s) return p;
    p.Width = s->YWidth, p.Height = s->YHeight, p.YStride = s->YStride, p.UVStride = s->UVStride;
    p.UVWidth = s->UVWidth, p.UVHeight = s->UVHeight;
    p.Y.assign(s->Y, s->Y + (size_t)s->YStride * s->YHeight);
    p.U.assign(s->U, s->U + (size_t)s->UVStride * s->UVHeight);
    p.V.assign(s->V, s->V + (size_t)s->UVStride * s->UVHeight);
    return p;
}

TEST_F(TheoraSurfaceTest, EachFormatIsTriedInTurnAndFilledForEveryFrame)
{
    struct Case {
        std::set<uint32_t> Refused;
        uint32_t Want;
    } cases[] = {
        {{}, FourCCYV12},
        {{FourCCYV12}, FourCCYUY2},  // YUY2 but no YV12
        {{FourCCYV12, FourCCYUY2}, FourCCUYVY},
        {{FourCCYV12, FourCCYUY2, FourCCUYVY}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Want);
        FakeSurfaces fakes;
        fakes.Refused = k.Refused;
        {
            OpenedMovie movie(FixtureBytes(Fixture::Plain));
            TheoraContext *c = movie.Context;
            ASSERT_TRUE(c);
            EXPECT_EQ(c->YuvFourCC, k.Want);
            if (!k.Want) {
                EXPECT_FALSE(GetTheoraYuvSurface(c));
                EXPECT_EQ(fakes.Creates, 3);
                continue;
            }
            FakeSurface *s = fakes.Of(c);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->Width, 64);
            EXPECT_EQ(s->Height, 48);
            // The open converted frame 0 into both outputs.
            EXPECT_EQ(c->SurfaceConverted, 1);
            EXPECT_EQ(c->ImageConverted, 1);
            for (int frame : {0, 17}) {
                SeekTheoraMovie(c, frame);
                EXPECT_EQ(PrepareTheoraFrame(c, 0, 1), frame ? 1 : 0);
                EXPECT_EQ(PrepareTheoraFrame(c, 0, 1), 0) << "a second prepare of one frame";
                std::vector<uint8_t> want = ReferencePacking(CurrentPlanes(c), k.Want, s->Pitch, s->Bytes.size());
                EXPECT_TRUE(s->Bytes == want) << "frame " << frame;
                EXPECT_EQ(ReadLumaTag(PackedLuma(s).data(), 64, 64, 48), frame);
            }
        }
        EXPECT_EQ(fakes.Releases, 1);
        EXPECT_EQ(fakes.Locks, fakes.Unlocks);
    }
}

TEST_F(TheoraSurfaceTest, FailedLocksRemakeTheSurfaceAndLeaveItUnmarked)
{
    FakeSurfaces fakes;
    OpenedMovie movie(FixtureBytes(Fixture::Plain));
    TheoraContext *c = movie.Context;
    ASSERT_TRUE(c);
    int creates = fakes.Creates;
    // Two failures: the surface is made again twice and the third lock works.
    fakes.FailLocks = 2;
    AdvanceTheoraMovie(c, 1);
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 1), 1);
    EXPECT_EQ(fakes.Creates, creates + 2);
    EXPECT_EQ(c->SurfaceConverted, 1);
    // Every lock fails: three attempts, the image is still converted and the
    // surface stays unmarked, so that the next prepare tries again.
    fakes.FailLocks = 100;
    AdvanceTheoraMovie(c, 1);
    int locks = fakes.Locks;
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 1), 1);
    EXPECT_EQ(fakes.Locks, locks + 3);
    EXPECT_EQ(c->SurfaceConverted, 0);
    EXPECT_EQ(c->ImageConverted, 1);
    EXPECT_EQ(ReadXrgbTag((const uint8_t *)c->FrameImage.Pixels, c->FrameImage.Pitch, 64, 48), 2);
    fakes.FailLocks = 0;
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 1), 1);
    EXPECT_EQ(c->SurfaceConverted, 1);
    EXPECT_EQ(PrepareTheoraFrame(c, 1, 1), 0);
}

// A decoder output of 4:4:4 planes of one colour per half, through the seam.
int Yuv444Out(theora_state *decoder, yuv_buffer *out)
{
    static uint8_t y[64 * 48], u[64 * 48], v[64 * 48];
    for (int i = 0; i < 64 * 48; i++) {
        bool left = i % 64 < 32;
        y[i] = left ? 81 : 145;
        u[i] = left ? 90 : 54;
        v[i] = left ? 240 : 34;
    }
    *out = {64, 48, 64, 64, 48, 64, y, u, v};
    return 0;
}

TEST_F(TheoraSurfaceTest, FramesOfOtherLayoutsTakeThePerPixelPathAndLeaveTheSurface)
{
    FakeSurfaces fakes;
    TheoraYuvOut = Yuv444Out;
    {
        OpenedMovie movie(FixtureBytes(Fixture::Plain));
        TheoraContext *c = movie.Context;
        ASSERT_TRUE(c);
        FakeSurface *s = fakes.Of(c);
        ASSERT_TRUE(s);
        EXPECT_EQ(c->SurfaceConverted, 1);
        EXPECT_TRUE(std::all_of(s->Bytes.begin(), s->Bytes.end(), [](uint8_t b) { return b == 0xee; }));
        const uint8_t *p = (const uint8_t *)c->FrameImage.Pixels;
        int pitch = c->FrameImage.Pitch;
        // Each pixel reads its own chroma sample: red on the left, green on the right.
        for (int x : {0, 31, 32, 63}) {
            const uint8_t *px = p + 20 * pitch + 4 * x;
            EXPECT_EQ((Pixel{px[2], px[1], px[0]}), x < 32 ? (Pixel{254, 0, 0}) : (Pixel{0, 255, 0})) << x;
            EXPECT_EQ(px[3], 255);
        }
    }
    TheoraYuvOut = theora_decode_YUVout;
}

// Streams of 4:2:2 and 4:4:4 frames have no YUV surface, which only 4:2:0
// frames are packed into: a texture graph then takes the image, and the
// image shows each frame's picture. A 4:2:0 stream has its surface.
TEST_F(TheoraSurfaceTest, OnlyA420StreamHasAYuvSurface)
{
    struct Case {
        int PixelFormat;
        bool Surface;
    } cases[] = {{OC_PF_420, true}, {OC_PF_422, false}, {OC_PF_444, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.PixelFormat);
        MovieFixture f;
        f.PixelFormat = k.PixelFormat;
        FakeSurfaces fakes;
        OpenedMovie movie(MakeTheoraMovie(f));
        TheoraContext *c = movie.Context;
        ASSERT_TRUE(c);
        EXPECT_EQ(GetTheoraYuvSurface(c) != nullptr, k.Surface);
        EXPECT_EQ(fakes.Creates, k.Surface ? 1 : 0);
        EXPECT_EQ(c->YuvFourCC, k.Surface ? FourCCYV12 : 0u);
        for (int frame : {5, 31}) {
            AdvanceTheoraMovie(c, frame - GetTheoraCurrentFrame(c));
            // What the refresh of a texture graph asks for.
            EXPECT_EQ(GetTheoraYuvSurface(c) ? PrepareTheoraFrame(c, 0, 1) : PrepareTheoraFrame(c, 1, 0), 1);
            if (!k.Surface)
                EXPECT_EQ(ReadXrgbTag((const uint8_t *)c->FrameImage.Pixels, c->FrameImage.Pitch, 64, 48), frame);
            else
                EXPECT_EQ(ReadLumaTag(PackedLuma(fakes.Of(c)).data(), 64, 64, 48), frame);
        }
    }
}

}  // namespace
