// Fuzz target of the flat triangles: any bytes as one draw (kind, source type,
// mode, parameter, bright, transparency, blend image, image sizes, clip,
// corners from a few pixels to the whole int range, pixels). The kernel must
// draw exactly what the plain reference draws, write nothing outside the clip,
// and, under AddressSanitizer, read and write nothing outside the images,
// whose blocks are exactly their pixels.
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg.h"
#include "core/kernel_settings.h"
#include "memimg/triangle2d.h"
#include "fuzz_support.h"
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// An image whose block is exactly its rows; the pixels from the input, cycled.
struct Image {
    MEMIMG M;
    std::vector<uint8_t> Block;
    Image(int kind, int w, int h, int palette, int alpha, FuzzReader &r)
    {
        memset(&M, 0, sizeof M);
        const int bpp = palette || kind == MemImgMono8 ? 1 : kind == MemImgColor16 && !alpha ? 2 : 4;
        Block.resize((size_t)w * h * bpp);
        for (size_t i = 0; i < Block.size(); i++)
            Block[i] = r.Size ? (uint8_t)(r.Data[(r.At + i) % r.Size] ^ (uint8_t)(i * 37)) : (uint8_t)i;
        M.Pixels = Block.data();
        M.PixelsBorrowed = 1;
        SetupMEMIMG(&M, w, h, w * bpp, 0, kind, palette, alpha, 0);
        for (int i = 0; i < 256; i++) M.PaletteStore[i] = (uint32_t)i * 0x01030507u;
    }
    ~Image() { FreeMEMIMG(&M); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    FuzzReader r = {data, size, 0};
    const uint32_t flags = r.Byte();
    const int kind = flags & 1 ? MemImgColor32 : MemImgColor16;
    const int source = flags >> 1 & 3;  // plain, palette, alpha, none
    const int trans = flags >> 3 & 1, withBlend = flags >> 4 & 1, scale = flags >> 5 & 3;

    ResetDrawState();
    Draw.BlendMode = (int)(r.Byte() % 7);
    Draw.BlendParam = (int)r.Byte();
    Draw.Bright = r.Bytes(3);
    if (Draw.Bright & 1) Draw.Bright = BrightWhite;
    const int dw = 1 + (int)(r.Byte() % 48), dh = 1 + (int)(r.Byte() % 32);
    const int sw = 1 + (int)(r.Byte() % 24), sh = 1 + (int)(r.Byte() % 24);
    IntRect clip;
    clip.left = (int8_t)r.Byte();
    clip.top = (int8_t)r.Byte();
    clip.right = (int8_t)r.Byte() + 64;
    clip.bottom = (int8_t)r.Byte() + 64;
    Draw.DrawClipRect = clip;
    const uint32_t colour = r.Bytes(4);
    for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)(i * 7);

    TexturedTriangle2D t;
    int32_t *c = &t.v[0].x;
    for (int i = 0; i < 12; i++) {
        if (scale == 0) c[i] = (int8_t)r.Byte();
        else if (scale == 1) c[i] = (int16_t)r.Bytes(2);
        else c[i] = (int32_t)r.Bytes(4);
    }

    Image dst(kind, dw, dh, 0, 0, r);
    Image src(kind, sw, sh, source == 1, source == 2, r);
    Image blend(MemImgMono8, sw, sh, 0, 0, r);
    src.M.TransColor = colour;
    if (source == 1) src.M.TransColor &= 0x1FF;  // indices, and keys past them

    const MEMIMG *s = source == 3 ? nullptr : &src.M;
    const MEMIMG *b = withBlend ? &blend.M : nullptr;
    const std::vector<uint8_t> before = dst.Block;
    Kernels.Reference = 0;
    RenderMEMIMGTriangle2D(&dst.M, s, &t, trans, b, (int)colour);
    const std::vector<uint8_t> got = dst.Block;
    dst.Block = before;
    Kernels.Reference = 1;
    RenderMEMIMGTriangle2D(&dst.M, s, &t, trans, b, (int)colour);
    Kernels.Reference = 0;
    if (got != dst.Block) abort();

    const int bpp = kind == MemImgColor32 ? 4 : 2;
    for (size_t i = 0; i < got.size(); i++) {
        const int x = (int)(i / bpp) % dw, y = (int)(i / bpp) / dw;
        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        if (!inside && got[i] != before[i]) abort();
    }
    return 0;
}
