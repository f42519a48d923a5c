// Fuzz target of the perspective triangle: any vertex data (NaN, infinities,
// huge values, rhw of 0 or less), with the clip path on and off, every blend
// mode, kind, texture form and flag, over images whose pixel blocks are
// exactly their size. No sanitizer report, no write outside the destination's
// clip rectangle and the depth buffer, and the texture and blend graph
// unchanged.
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/triangle3d.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

struct Input {
    const uint8_t *Data;
    size_t Size, At = 0;
    uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    void Bytes(void *out, size_t n)
    {
        for (size_t i = 0; i < n; i++) ((uint8_t *)out)[i] = Byte();
    }
};

// An image whose pixels are a block of exactly height × pitch bytes, pitch
// the row's bytes.
struct ExactImage {
    MEMIMG m = {};
    std::vector<uint8_t> Block;
    ExactImage(int kind, int w, int h, int palette, int alpha, Input &in)
    {
        const int bpp = palette ? 1 : kind == MemImgColor16 ? (alpha ? 4 : 2) : kind == MemImgColor32 ? 4 : kind == MemImgMono8 ? 1 : 2;
        Block.resize((size_t)w * h * bpp);
        uint32_t seed = in.Byte() * 0x01000193u + 0x811C9DC5u;
        for (uint8_t &b : Block) b = (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24);
        m.Pixels = Block.data();
        if (SetupMEMIMG(&m, w, h, w * bpp, 0, kind, palette, alpha, 0) != 0) abort();
        for (uint32_t &e : m.PaletteStore) e = (seed = seed * 1664525u + 1013904223u);
    }
    ~ExactImage() { FreeMEMIMG(&m); }
};

// A vertex from 29 bytes: either moved by small amounts from a corner of a
// triangle over the destination (so that zero bytes draw), or the raw 28-byte
// record (any float at all).
ScreenVertex ReadVertex(Input &in, int index, int w, int h)
{
    ScreenVertex v;
    const uint8_t how = in.Byte();
    if (how & 1) {
        in.Bytes(&v, sizeof v);
        return v;
    }
    const float cornerX[3] = {1.0f, w - 1.0f, 2.0f}, cornerY[3] = {1.0f, 3.0f, h - 1.0f};
    const float cornerU[3] = {0.0f, 1.0f, 0.0f}, cornerV[3] = {0.0f, 0.0f, 1.0f};
    v.x = cornerX[index] + (int8_t)in.Byte() * 0.75f;
    v.y = cornerY[index] + (int8_t)in.Byte() * 0.75f;
    v.z = 0.5f + (int8_t)in.Byte() / 64.0f;
    v.rhw = 1.0f + (int8_t)in.Byte() / 16.0f;
    v.u = cornerU[index] + (int8_t)in.Byte() / 50.0f;
    v.v = cornerV[index] + (int8_t)in.Byte() / 50.0f;
    in.Bytes(&v.b, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    Input in{data, size};
    const uint8_t flags = in.Byte(), form = in.Byte();
    const int kinds[] = {MemImgColor16, MemImgColor32, MemImgColor16, MemImgColor32, MemImgMono8, MemImgDepth16};
    const int kind = kinds[(form & 7) % 6];
    const int texKind = form & 8 ? kinds[(form >> 4) % 6] : kind;
    const int palette = (form >> 6) & 1, alpha = form >> 7;
    const int w = 64 - in.Byte() % 64, h = 64 - in.Byte() % 64, tw = 64 - in.Byte() % 64, th = 64 - in.Byte() % 64;

    Draw.BlendMode = (int8_t)in.Byte() % 7;
    Draw.BlendParam = in.Byte();
    Draw.Bright = 0xFFFFFF;
    if (in.Byte() & 1)
        for (int shift = 16; shift >= 0; shift -= 8) Draw.Bright ^= (uint32_t)in.Byte() << shift;
    // Mostly the whole destination; now and then outside it or empty (refused).
    const int left = in.Byte() % w, top = in.Byte() % h;
    int right = w - in.Byte() % (w - left), bottom = h - in.Byte() % (h - top);
    const uint8_t odd = in.Byte();
    if (odd == 1) right = w + 1;
    if (odd == 2) bottom = top;
    Draw.DrawClipRect = {left, top, right, bottom};
    for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)(i * 37 + in.Byte());

    ExactImage dst(kind, w, h, 0, 0, in), z(MemImgDepth16, w, h, 0, 0, in);
    ExactImage tex(texKind, tw, th, palette, alpha, in), blend(MemImgMono8, tw, th, 0, 0, in);
    tex.m.TransColor = in.Byte() & 1 ? 0x100 : in.Byte();
    if (tex.m.PaletteFlag != 1) memcpy(&tex.m.TransColor, tex.Block.data(), tex.Block.size() < 4 ? tex.Block.size() : 4);
    ScreenVertex v[3];
    for (int i = 0; i < 3; i++) v[i] = ReadVertex(in, i, w, h);

    const std::vector<uint8_t> dstBefore = dst.Block, zBefore = z.Block, texBefore = tex.Block, blendBefore = blend.Block;
    RenderMEMIMGTriangle3D(&dst.m, flags & 1 ? &z.m : nullptr, flags & 2 ? nullptr : &tex.m, v, flags & 4,
                           flags & 8 ? &blend.m : nullptr, flags & 16, flags & 32, flags & 64, flags & 128 ? 1 : 2);

    if (tex.Block != texBefore || blend.Block != blendBefore) abort();
    // Nothing outside the clip rectangle changes.
    const int bpp = kind == MemImgColor32 ? 4 : kind == MemImgMono8 ? 1 : 2;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (x >= left && x < right && y >= top && y < bottom && right <= w && bottom > top) continue;
            const size_t at = ((size_t)y * w + x) * bpp, zAt = ((size_t)y * w + x) * 2;
            if (memcmp(&dst.Block[at], &dstBefore[at], (size_t)bpp) != 0) abort();
            if (memcmp(&z.Block[zAt], &zBefore[zAt], 2) != 0) abort();
        }
    return 0;
}
