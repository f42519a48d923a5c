// Fuzz target of the perspective triangle: any vertex data (NaN, infinities,
// huge values, rhw of 0 or less), with the clip path on and off, every blend
// mode, kind, texture form and flag, over images whose pixel blocks are
// exactly their size (so AddressSanitizer sees any access outside them). The
// span loop must store exactly what the oracle stores, write nothing outside
// the clip rectangle of the destination and the Z buffer, and leave the
// texture and the blend graph as they were.
#include "fuzz_support.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "core/kernel_settings.h"
#include "memimg/triangle3d.h"
#include "triangle3d_case.h"
#include <string.h>
#include <vector>

namespace {

// An image whose pixels are a block of exactly height × width × bytes a pixel.
struct ExactImage {
    MEMIMG m = {};
    std::vector<uint8_t> Block;
    ExactImage(int kind, int w, int h, int palette, int alpha, uint8_t seed)
    {
        // Palettes and alpha channels only for the colour kinds, as the set-up keeps them.
        const bool colour = kind == MemImgColor16 || kind == MemImgColor32;
        palette = colour && palette;
        alpha = colour && !palette && alpha;
        const int bpp = palette || kind == MemImgMono8 ? 1 : kind == MemImgColor32 || (kind == MemImgColor16 && alpha) ? 4 : 2;
        Block.resize((size_t)w * h * bpp);
        uint32_t s = 0x9E3779B9u ^ seed;
        for (uint8_t &b : Block) b = (uint8_t)FuzzNext(s);
        m.Pixels = Block.data();
        m.PixelsBorrowed = 1;
        if (SetupMEMIMG(&m, w, h, w * bpp, 0, kind, palette, alpha, 0) != 0) FuzzFail("triangle3d", "image set-up");
        for (uint32_t &e : m.PaletteStore) e = FuzzNext(s);
    }
    ~ExactImage() { FreeMEMIMG(&m); }
};

ScreenVertex ReadVertex(const Triangle3DFuzzVertex &in, int index, int w, int h)
{
    ScreenVertex v;
    if (in.How & 1) {
        memcpy(&v, in.Raw, sizeof v);
        return v;
    }
    const float cornerX[3] = {1.0f, w - 1.0f, 2.0f}, cornerY[3] = {1.0f, 3.0f, h - 1.0f};
    const float cornerU[3] = {0.0f, 1.0f, 0.0f}, cornerV[3] = {0.0f, 0.0f, 1.0f};
    v.x = cornerX[index] + (int8_t)in.Raw[0] * 0.75f;
    v.y = cornerY[index] + (int8_t)in.Raw[1] * 0.75f;
    v.z = 0.5f + (int8_t)in.Raw[2] / 64.0f;
    v.rhw = 1.0f + (int8_t)in.Raw[3] / 16.0f;
    v.u = cornerU[index] + (int8_t)in.Raw[4] / 50.0f;
    v.v = cornerV[index] + (int8_t)in.Raw[5] / 50.0f;
    memcpy(&v.b, in.Raw + 6, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    Triangle3DFuzzInput in;
    memset(&in, 0, sizeof in);
    memcpy(&in, data, size < sizeof in ? size : sizeof in);

    const int kinds[] = {MemImgColor16, MemImgColor32, MemImgColor16, MemImgColor32, MemImgMono8, MemImgDepth16};
    const int kind = kinds[(in.Form & 7) % 6];
    const int texKind = in.Form & 8 ? kinds[(in.Form >> 4 & 7) % 6] : kind;
    const int palette = in.Form >> 6 & 1, alpha = in.Form >> 7;
    const int w = 48 - in.Size[0] % 48, h = 48 - in.Size[1] % 48, tw = 48 - in.Size[2] % 48, th = 48 - in.Size[3] % 48;

    ResetDrawState();
    Draw.BlendMode = (int8_t)in.Mode % 7;
    Draw.BlendParam = in.Param;
    Draw.Bright = 0xFFFFFF;
    if (in.Bright[0] & 1) Draw.Bright ^= (uint32_t)in.Bright[1] << 16 | (uint32_t)in.Bright[2] << 8 | in.Bright[3];
    // Mostly the whole destination; now and then past it or empty (refused).
    const int left = in.Clip[0] % w, top = in.Clip[1] % h;
    int right = w - in.Clip[2] % (w - left), bottom = h - in.Clip[3] % (h - top);
    if (in.Clip[4] == 1) right = w + 1;
    if (in.Clip[4] == 2) bottom = top;
    Draw.DrawClipRect = {left, top, right, bottom};
    for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)(i * 37 + in.BlendTable[i]);

    ExactImage dst(kind, w, h, 0, 0, in.Seeds[0]), z(MemImgDepth16, w, h, 0, 0, in.Seeds[1]);
    ExactImage tex(texKind, tw, th, palette, alpha, in.Seeds[2]), blend(MemImgMono8, tw, th, 0, 0, in.Seeds[3]);
    if (in.Key[0] & 1) tex.m.TransColor = 0x10000u | in.Key[1];
    else if (tex.m.PaletteFlag == 1) tex.m.TransColor = in.Key[1];
    else memcpy(&tex.m.TransColor, tex.Block.data(), tex.Block.size() < 4 ? tex.Block.size() : 4);
    ScreenVertex v[3];
    for (int i = 0; i < 3; i++) v[i] = ReadVertex(in.V[i], i, w, h);

    const std::vector<uint8_t> dstBefore = dst.Block, zBefore = z.Block, texBefore = tex.Block, blendBefore = blend.Block;
    auto draw = [&](int reference) {
        Kernels.Reference = reference;
        RenderMEMIMGTriangle3D(&dst.m, in.Flags & 1 ? &z.m : nullptr, in.Flags & 2 ? nullptr : &tex.m, v,
                               in.Flags & 4, in.Flags & 8 ? &blend.m : nullptr, in.Flags & 16, in.Flags & 32,
                               in.Flags & 64, in.Flags & 128 ? 1 : 2);
        Kernels.Reference = 0;
    };
    draw(0);
    const std::vector<uint8_t> dstLoop = dst.Block, zLoop = z.Block;
    memcpy(dst.Block.data(), dstBefore.data(), dstBefore.size());
    memcpy(z.Block.data(), zBefore.data(), zBefore.size());
    draw(1);
    if (dst.Block != dstLoop || z.Block != zLoop) FuzzFail("triangle3d", "the span loop and the oracle differ");
    if (tex.Block != texBefore || blend.Block != blendBefore) FuzzFail("triangle3d", "texture or blend graph written");

    const int bpp = kind == MemImgColor32 ? 4 : kind == MemImgMono8 ? 1 : 2;
    const bool clipValid = right <= w && bottom > top;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (clipValid && x >= left && x < right && y >= top && y < bottom) continue;
            const size_t at = ((size_t)y * w + x) * bpp, zAt = ((size_t)y * w + x) * 2;
            if (memcmp(&dstLoop[at], &dstBefore[at], (size_t)bpp) || memcmp(&zLoop[zAt], &zBefore[zAt], 2))
                FuzzFail("triangle3d", "a write outside the clip");
        }
    return 0;
}
