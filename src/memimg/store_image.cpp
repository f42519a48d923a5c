#include "memimg/store_image.h"
#include "image/convert_blt.h"
#include "memimg/run_codes.h"
#include <stdint.h>

namespace {

// The conversion reads its transparent colour as 0x00RRGGBB and compares it
// after encoding it into the destination's channels. A 16-bit image with
// alpha keeps its key as the RGB565 word (with the alpha byte above it): its
// colour, widened, encodes to that same word.
uint32_t ConversionKey(const MEMIMG *img)
{
    if (img->Kind != MemImgColor16 || img->AlphaFlag != 1) return img->TransColor;
    uint32_t w = img->TransColor & 0xFFFF;
    return (w >> 11 & 31) << 19 | (w >> 5 & 63) << 10 | (w & 31) << 3;
}

// Cuts the source rectangle (x, y, width, height, in 64 bits so that no
// corner wraps) and the destination point to what lies inside the source
// (and the alpha image) and the destination: the conversion trusts its
// rectangles. An empty or inverted rectangle becomes an empty one for the
// conversion to refuse.
void ClipStore(IntRect *r, int64_t left, int64_t top, int64_t width, int64_t height, int *x, int *y, int srcW,
               int srcH, int dstW, int dstH)
{
    int64_t right = left + width, bottom = top + height, dx = *x, dy = *y;
    *r = {0, 0, 0, 0};
    if (right <= left || bottom <= top) return;
    if (left < 0) dx -= left, left = 0;
    if (top < 0) dy -= top, top = 0;
    if (right > srcW) right = srcW;
    if (bottom > srcH) bottom = srcH;
    if (dx < 0) left -= dx, dx = 0;
    if (dy < 0) top -= dy, dy = 0;
    if (right - left > dstW - dx) right = left + (dstW - dx);
    if (bottom - top > dstH - dy) bottom = top + (dstH - dy);
    if (right <= left || bottom <= top) return;
    *r = {(int32_t)left, (int32_t)top, (int32_t)right, (int32_t)bottom};
    *x = (int)(dx > INT32_MAX ? INT32_MAX : dx);
    *y = (int)(dy > INT32_MAX ? INT32_MAX : dy);
}

}  // namespace

int StoreGraphImageInMEMIMG(const GraphImage *src, const GraphImage *alpha, MEMIMG *dst, int srcX, int srcY,
                            int width, int height, int dstX, int dstY, int transToAlpha)
{
    IntRect r;
    int srcW = src->Width, srcH = src->Height;
    const bool mono = dst->Kind == MemImgMono8 || dst->Kind == MemImgDepth16;
    if (alpha && !mono) {
        if (alpha->Width < srcW) srcW = alpha->Width;
        if (alpha->Height < srcH) srcH = alpha->Height;
    }
    ClipStore(&r, srcX, srcY, width, height, &dstX, &dstY, srcW, srcH, dst->Width, dst->Height);

    if (mono) {
        // Each stored value is the source's red channel at the destination's
        // width; a failure goes unnoticed.
        BltConvertPixelFormat(dst->Pixels, dst->Pitch, dst->Format, src->Pixels, src->Pitch, &src->Format, nullptr, 0,
                              nullptr, dstX, dstY, &r, 0, 0, 0, 0, 1, 1, 0, 0);
    } else {
        int result = BltConvertPixelFormat(dst->Pixels, dst->Pitch, dst->Format, src->Pixels, src->Pitch, &src->Format,
                                           alpha ? alpha->Pixels : nullptr, alpha ? alpha->Pitch : 0,
                                           alpha ? &alpha->Format : nullptr, dstX, dstY, &r, 0, transToAlpha ? 1 : 0,
                                           ConversionKey(dst), 0, 0, 0, 0, 0);
        if (result < 0) return result;
        if (!alpha && dst->PaletteFlag == 1) dst->PaletteCount = result + 1;
    }

    if (dst->PaletteFlag == 1) {
        // The palette in use: the record's own, or a parent's through a view.
        void *palette = dst->Palette ? dst->Palette : dst->PaletteStore;
        for (int i = 0; i < 256; i++) {
            const PaletteColor &c = src->Format.Palette[i];
            if (dst->Kind == MemImgColor16)
                ((uint16_t *)palette)[i] = (uint16_t)((c.Red >> 3) << 11 | (c.Green >> 2) << 5 | c.Blue >> 3);
            else
                ((uint32_t *)palette)[i] = (uint32_t)c.Red << 16 | (uint32_t)c.Green << 8 | c.Blue;
        }
    }
    RefreshMEMIMGExtras(dst, width, height);
    return 0;
}
