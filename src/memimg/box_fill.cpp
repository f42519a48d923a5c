#include "memimg/box_fill.h"
#include "core/kernel_settings.h"
#include "memimg/blend_tables.h"
#include "memimg/blit_simd.h"
#include "memimg/row_stores.h"
#include "memimg/memimg_state.h"
#include "memimg/pixel_rules.h"
#include <string.h>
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

// One op per kind and mode: Pixel() for one pixel, and with SSE2 Block() for
// the 16 bytes of 8 RGB565 or 4 XRGB8888 pixels, giving the same values.
template <int Kind, int Mode>
struct FillOp;

#ifdef MORVA_BLIT_SIMD
#define MORVA_FILL_SIMD 1
using namespace blitsimd;
#endif

// 16-bit pixels: RGB565.
template <>
struct FillOp<MemImgColor16, 0> {
    uint32_t c;
    explicit FillOp(const FillConstants &k) : c(k.Colour) {}
    uint32_t Pixel(uint32_t) const { return c; }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i) const { return Splat16(c); }
#endif
};

template <>
struct FillOp<MemImgColor16, 1> {
    // d + trunc(p·(c − d) / 255) per channel.
    int32_t p, cr, cg, cb;
    explicit FillOp(const FillConstants &k)
        : p(k.Param), cr(k.Colour >> 11), cg((k.Colour >> 5) & 63), cb(k.Colour & 31) {}
    uint32_t Pixel(uint32_t d) const
    {
        int32_t dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
        dr += SignedDiv255(p * (cr - dr));
        dg += SignedDiv255(p * (cg - dg));
        db += SignedDiv255(p * (cb - db));
        return (uint32_t)(dr << 11 | dg << 5 | db);
    }
#ifdef MORVA_FILL_SIMD
    static __m128i Channel(__m128i d, __m128i c, __m128i p)
    {
        return _mm_add_epi16(d, blitsimd::SignedDiv255(_mm_mullo_epi16(_mm_sub_epi16(c, d), p)));  // |p·(c − d)| ≤ 254·63
    }
    __m128i Block(__m128i d) const
    {
        __m128i vp = Splat16((uint32_t)p);
        __m128i r = Channel(_mm_srli_epi16(d, 11), Splat16((uint32_t)cr), vp);
        __m128i g = Channel(_mm_and_si128(_mm_srli_epi16(d, 5), Splat16(63)), Splat16((uint32_t)cg), vp);
        __m128i b = Channel(_mm_and_si128(d, Splat16(31)), Splat16((uint32_t)cb), vp);
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
    }
#endif
};

template <>
struct FillOp<MemImgColor16, 2> {
    // The packed add with the low-bit term; red's carry out of bit 15 is
    // found from the operands' top bits, since the lanes are 16 bits wide.
    uint32_t s;
    explicit FillOp(const FillConstants &k) : s(k.Scaled) {}
    uint32_t Pixel(uint32_t d) const { return PackedAdd16(s, d, 1); }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const { return blitsimd::PackedAdd16(Splat16(s), d, true); }
#endif
};

template <>
struct FillOp<MemImgColor16, 3> {
    // The packed subtract; the guard bit 16 above red survives exactly when
    // red did not borrow.
    uint32_t s;
    explicit FillOp(const FillConstants &k) : s(k.Scaled) {}
    uint32_t Pixel(uint32_t d) const { return PackedSubtract16(s, d); }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const { return blitsimd::PackedSubtract16(Splat16(s), d); }
#endif
};

template <>
struct FillOp<MemImgColor16, 4> {
    uint32_t cr, cg, cb;
    explicit FillOp(const FillConstants &k) : cr(k.Colour >> 11), cg((k.Colour >> 5) & 63), cb(k.Colour & 31) {}
    uint32_t Pixel(uint32_t d) const
    {
        uint32_t r = (cr * (d >> 11)) >> 5;
        uint32_t g = (cg * ((d >> 5) & 63)) >> 6;
        uint32_t b = (cb * (d & 31)) >> 5;
        return r << 11 | g << 5 | b;
    }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const
    {
        __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 11), Splat16(cr)), 5);
        __m128i g = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), Splat16(63)), Splat16(cg)), 6);
        __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, Splat16(31)), Splat16(cb)), 5);
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
    }
#endif
};

// 32-bit pixels: XRGB8888; byte 3 is kept except by the plain fill.
template <>
struct FillOp<MemImgColor32, 0> {
    uint32_t c;
    explicit FillOp(const FillConstants &k) : c(k.Colour) {}
    uint32_t Pixel(uint32_t) const { return c; }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i) const { return Splat32(c); }
#endif
};

template <>
struct FillOp<MemImgColor32, 1> {
    // (d·256 + (c − d)·p) >> 8 = (d·(256 − p) + c·p) >> 8 per channel. Red and
    // blue share one multiply: their lanes, 16 bits apart, never carry.
    uint32_t q, cpRB, cpG;
    explicit FillOp(const FillConstants &k)
        : q(256 - (uint32_t)k.Param), cpRB(k.ColourP[0] << 16 | k.ColourP[2]), cpG(k.ColourP[1]) {}
    uint32_t Pixel(uint32_t d) const
    {
        uint32_t rb = (((d & 0xFF00FF) * q + cpRB) >> 8) & 0xFF00FF;
        uint32_t g = (((d & 0xFF00) * q + (cpG << 8)) >> 8) & 0xFF00;
        return (d & 0xFF000000u) | rb | g;
    }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const
    {
        __m128i vq = Splat16(q);
        __m128i rb = _mm_and_si128(d, Splat32(0x00FF00FF));
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(rb, vq), Splat32(cpRB)), 8);
        __m128i g = _mm_and_si128(_mm_srli_epi32(d, 8), Splat32(0xFF));
        g = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(g, vq), Splat32(cpG)), Splat32(0xFF00));
        return _mm_or_si128(_mm_or_si128(rb, g), _mm_and_si128(d, Splat32(0xFF000000u)));
    }
#endif
};

template <>
struct FillOp<MemImgColor32, 2> {
    uint32_t s;
    explicit FillOp(const FillConstants &k) : s(k.Scaled) {}
    uint32_t Pixel(uint32_t d) const { return PackedAdd32(s, d, 1); }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const { return blitsimd::PackedAdd32(Splat32(s), d, true); }
#endif
};

template <>
struct FillOp<MemImgColor32, 3> {
    uint32_t s;
    explicit FillOp(const FillConstants &k) : s(k.Scaled) {}
    uint32_t Pixel(uint32_t d) const { return PackedSubtract32(s, d); }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const { return blitsimd::PackedSubtract32(Splat32(s), d); }
#endif
};

template <>
struct FillOp<MemImgColor32, 4> {
    uint32_t cRB, cG;  // (red << 16 | blue) and green as 16-bit lanes
    explicit FillOp(const FillConstants &k)
        : cRB((k.Colour & 0xFF0000) | (k.Colour & 0xFF)), cG((k.Colour >> 8) & 0xFF) {}
    uint32_t Pixel(uint32_t d) const
    {
        uint32_t r = ((cRB >> 16) * ((d >> 16) & 255)) >> 8;
        uint32_t g = (cG * ((d >> 8) & 255)) >> 8;
        uint32_t b = ((cRB & 255) * (d & 255)) >> 8;
        return (d & 0xFF000000u) | r << 16 | g << 8 | b;
    }
#ifdef MORVA_FILL_SIMD
    __m128i Block(__m128i d) const
    {
        __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, Splat32(0x00FF00FF)), Splat32(cRB)), 8);
        __m128i g = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(d, 8), Splat32(0xFF)), Splat32(cG));
        g = _mm_and_si128(g, Splat32(0xFF00));
        return _mm_or_si128(_mm_or_si128(rb, g), _mm_and_si128(d, Splat32(0xFF000000u)));
    }
#endif
};

// The one fill loop, instantiated for every kind and mode: 16 bytes at a time
// where SSE2 is there, then pixel by pixel. The plain fill only stores.
template <int Kind, int Mode>
void FillRows(uint8_t *row, int pitch, int width, int height, const FillConstants &k)
{
    typedef typename std::conditional<Kind == MemImgColor16, uint16_t, uint32_t>::type Pixel;
    if (Mode == 0) {
        const uint32_t pattern = Kind == MemImgColor16 ? (k.Colour & 0xFFFF) * 0x10001u : k.Colour;
        FillPatternRows(row, pitch, (size_t)width * sizeof(Pixel), height, pattern);
        return;
    }
    const FillOp<Kind, Mode> op(k);
    for (int y = 0; y < height; y++, row += pitch) {
        Pixel *p = (Pixel *)row;
        int x = 0;
#ifdef MORVA_FILL_SIMD
        const int perBlock = 16 / (int)sizeof(Pixel);
        for (; x + perBlock <= width; x += perBlock) {
            __m128i d = _mm_loadu_si128((const __m128i *)(p + x));
            _mm_storeu_si128((__m128i *)(p + x), op.Block(d));
        }
#endif
        for (; x < width; x++) p[x] = (Pixel)op.Pixel(p[x]);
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
    ClipRectByRect(&r, &PixelDraw.DrawClipRect);
    // The draw clip is in draw-screen pixels and may reach past a smaller
    // image (a graph, a view): never write outside the image itself.
    IntRect whole = {0, 0, img->Width, img->Height};
    ClipRectByRect(&r, &whole);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;

    const int kind = img->Kind;
    if (kind != MemImgColor16 && kind != MemImgColor32) return;

    FillConstants k = {};
    k.Colour = FillBrightColor(kind, kind == MemImgColor16 ? colour & 0xFFFF : colour, PixelDraw.Bright);
    k.Param = DrawBlendParam();

    const uint32_t drawMode = (uint32_t)PixelDraw.BlendMode;  // unsigned: negative modes are above 4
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
    if (Kernels.Reference) FillRowsReference(kind, drawMode, row, img->Pitch, width, height, k);
    else FillRowsTable[kind][mode](row, img->Pitch, width, height, k);
}

void RenderMEMIMGBox(MEMIMG *img, int x1, int y1, int x2, int y2, uint32_t colour)
{
    IntRect r = {x1, y1, x2, y2};
    RenderMEMIMGFill(img, &r, colour);
}
