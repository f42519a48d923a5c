#include "memimg/box_fill.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg_state.h"
#include "memimg/pixel_rules.h"
#include <type_traits>

namespace {

// What a fill computes once: the colour with its bright, and the per-mode
// constants derived from it.
struct FillConstants {
    uint32_t Colour;     // after the bright
    int Param;
    uint32_t Scaled;     // modes 2 and 3: the colour scaled by the parameter
    uint32_t ColourP[3]; // mode 1, 32-bit: colour channels × parameter
};

typedef void (*FillRowsProc)(uint8_t *row, int pitch, int width, int height, const FillConstants &k);

// trunc(p·x / 255) for |p·x| < 65536 without a division (the table's value).
inline int32_t SignedDiv255(int32_t y)
{
    int32_t m = y >> 31;              // 0 or -1
    uint32_t a = (uint32_t)((y ^ m) - m);
    int32_t q = (int32_t)((a * 0x8081u) >> 23);
    return (q ^ m) - m;
}

template <int Kind, int Mode>
struct FillPixel;

// 16-bit pixels: RGB565.
template <>
struct FillPixel<MemImgColor16, 0> {
    static uint32_t Apply(const FillConstants &k, uint32_t) { return k.Colour; }
};
template <>
struct FillPixel<MemImgColor16, 1> {
    static uint32_t Apply(const FillConstants &k, uint32_t d)
    {
        int32_t p = k.Param;
        int32_t dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
        int32_t cr = k.Colour >> 11, cg = (k.Colour >> 5) & 63, cb = k.Colour & 31;
        dr += SignedDiv255(p * (cr - dr));
        dg += SignedDiv255(p * (cg - dg));
        db += SignedDiv255(p * (cb - db));
        return (uint32_t)(dr << 11 | dg << 5 | db);
    }
};
template <>
struct FillPixel<MemImgColor16, 2> {
    static uint32_t Apply(const FillConstants &k, uint32_t d) { return PackedAdd16(k.Scaled, d, 1); }
};
template <>
struct FillPixel<MemImgColor16, 3> {
    static uint32_t Apply(const FillConstants &k, uint32_t d) { return PackedSubtract16(k.Scaled, d); }
};
template <>
struct FillPixel<MemImgColor16, 4> {
    static uint32_t Apply(const FillConstants &k, uint32_t d)
    {
        uint32_t c = k.Colour;
        uint32_t r = ((c >> 11) * (d >> 11)) >> 5;
        uint32_t g = (((c >> 5) & 63) * ((d >> 5) & 63)) >> 6;
        uint32_t b = ((c & 31) * (d & 31)) >> 5;
        return r << 11 | g << 5 | b;
    }
};

// 32-bit pixels: XRGB8888; byte 3 is kept except by the plain fill.
template <>
struct FillPixel<MemImgColor32, 0> {
    static uint32_t Apply(const FillConstants &k, uint32_t) { return k.Colour; }
};
template <>
struct FillPixel<MemImgColor32, 1> {
    // (d·256 + (c − d)·p) >> 8 = (d·(256 − p) + c·p) >> 8 per channel; red and
    // blue share one multiply, their lanes 16 bits apart never carry.
    static uint32_t Apply(const FillConstants &k, uint32_t d)
    {
        uint32_t q = 256 - (uint32_t)k.Param;
        uint32_t rb = (((d & 0xFF00FF) * q + (k.ColourP[0] << 16 | k.ColourP[2])) >> 8) & 0xFF00FF;
        uint32_t g = (((d & 0xFF00) * q + (k.ColourP[1] << 8)) >> 8) & 0xFF00;
        return (d & 0xFF000000u) | rb | g;
    }
};
template <>
struct FillPixel<MemImgColor32, 2> {
    static uint32_t Apply(const FillConstants &k, uint32_t d) { return PackedAdd32(k.Scaled, d, 1); }
};
template <>
struct FillPixel<MemImgColor32, 3> {
    static uint32_t Apply(const FillConstants &k, uint32_t d) { return PackedSubtract32(k.Scaled, d); }
};
template <>
struct FillPixel<MemImgColor32, 4> {
    static uint32_t Apply(const FillConstants &k, uint32_t d)
    {
        uint32_t c = k.Colour;
        uint32_t r = (((c >> 16) & 255) * ((d >> 16) & 255)) >> 8;
        uint32_t g = (((c >> 8) & 255) * ((d >> 8) & 255)) >> 8;
        uint32_t b = ((c & 255) * (d & 255)) >> 8;
        return (d & 0xFF000000u) | r << 16 | g << 8 | b;
    }
};

// The one fill loop, instantiated for every kind and mode.
template <int Kind, int Mode>
void FillRows(uint8_t *row, int pitch, int width, int height, const FillConstants &k)
{
    typedef typename std::conditional<Kind == MemImgColor16, uint16_t, uint32_t>::type Pixel;
    for (int y = 0; y < height; y++, row += pitch) {
        Pixel *p = (Pixel *)row;
        for (int x = 0; x < width; x++) p[x] = (Pixel)FillPixel<Kind, Mode>::Apply(k, p[x]);
    }
}

const FillRowsProc FillRowsTable[2][5] = {
    {FillRows<MemImgColor16, 0>, FillRows<MemImgColor16, 1>, FillRows<MemImgColor16, 2>,
     FillRows<MemImgColor16, 3>, FillRows<MemImgColor16, 4>},
    {FillRows<MemImgColor32, 0>, FillRows<MemImgColor32, 1>, FillRows<MemImgColor32, 2>,
     FillRows<MemImgColor32, 3>, FillRows<MemImgColor32, 4>},
};

// The plain path that tests compare the table with.
void FillRowsReference(int kind, uint32_t mode, uint8_t *row, int pitch, int width, int height,
                       const FillConstants &k)
{
    for (int y = 0; y < height; y++, row += pitch) {
        for (int x = 0; x < width; x++) {
            if (kind == MemImgColor16) {
                uint16_t *p = (uint16_t *)row + x;
                *p = (uint16_t)FillReferencePixel(kind, mode, k.Param, k.Colour, *p);
            } else {
                uint32_t *p = (uint32_t *)row + x;
                *p = FillReferencePixel(kind, mode, k.Param, k.Colour, *p);
            }
        }
    }
}

}  // namespace

void RenderMEMIMGFill(MEMIMG *img, const IntRect *rect, uint32_t colour)
{
    if (img->PaletteFlag == 1 || img->AlphaFlag == 1) return;

    IntRect r = {0, 0, img->Width, img->Height};
    if (rect) {
        r = *rect;
        OrderRectCorners(&r);
    }
    ClipRectByRect(&r, &Draw.DrawClipRect);
    // The draw clip is in draw-screen pixels and may reach past a smaller
    // image (a graph, a view): never write outside the image itself.
    IntRect whole = {0, 0, img->Width, img->Height};
    ClipRectByRect(&r, &whole);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;

    const int kind = img->Kind;
    if (kind != MemImgColor16 && kind != MemImgColor32) return;

    FillConstants k = {};
    k.Colour = FillBrightColor(kind, kind == MemImgColor16 ? colour & 0xFFFF : colour, Draw.Bright);
    k.Param = Draw.BlendParam;

    const uint32_t drawMode = (uint32_t)Draw.BlendMode;  // unsigned: negative modes are above 4
    if (drawMode > 4) return;
    if (drawMode >= 1 && drawMode <= 3 && k.Param == 0) return;
    const uint32_t mode = drawMode == 1 && k.Param == 255 ? 0 : drawMode;

    if (mode == 2 || mode == 3) {
        const int32_t *mul = Mul255Table[k.Param];
        uint32_t c = k.Colour;
        k.Scaled = kind == MemImgColor16
                       ? (uint32_t)(mul[c >> 11] << 11 | mul[(c >> 5) & 63] << 5 | mul[c & 31])
                       : (uint32_t)(mul[(c >> 16) & 255] << 16 | mul[(c >> 8) & 255] << 8 | mul[c & 255]);
    }
    k.ColourP[0] = ((k.Colour >> 16) & 255) * (uint32_t)k.Param;
    k.ColourP[1] = ((k.Colour >> 8) & 255) * (uint32_t)k.Param;
    k.ColourP[2] = (k.Colour & 255) * (uint32_t)k.Param;

    int b = kind == MemImgColor16 ? 2 : 4;
    uint8_t *row = img->Pixels + (intptr_t)r.top * img->Pitch + (intptr_t)r.left * b;
    if (SoftRender.ForceReference) FillRowsReference(kind, drawMode, row, img->Pitch, width, height, k);
    else FillRowsTable[kind][mode](row, img->Pitch, width, height, k);
}

void RenderMEMIMGBox(MEMIMG *img, int x1, int y1, int x2, int y2, uint32_t colour)
{
    IntRect r = {x1, y1, x2, y2};
    RenderMEMIMGFill(img, &r, colour);
}
