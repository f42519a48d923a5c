/*
 * Clips a source rectangle and a destination point against both images, then hands what is left to
 * BltConvertPixelFormat, which converts between the two images' pixel formats.
 */
#include "memimg/memimg_copy.h"
#include "image/convert_blt.h"
#include <stdint.h>

namespace {

// Cuts the rectangle and the destination point so that the copy reads only
// inside the source and writes only inside the destination; 0 when nothing is
// left.
int ClipCopy(IntRect *r, int *x, int *y, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    // Worked in 64 bits so that moving the point and the edges cannot overflow. Example: left -3
    // with x 10 becomes left 0 with x 13, keeping source and destination pixels paired.
    int64_t left = r->left, top = r->top, right = r->right, bottom = r->bottom, dx = *x, dy = *y;
    if (left < 0) { dx -= left; left = 0; }
    if (top < 0) { dy -= top; top = 0; }
    if (right > srcWidth) right = srcWidth;
    if (bottom > srcHeight) bottom = srcHeight;
    // A negative destination point moves the source edge instead: x -4 with left 0 becomes left 4
    // with x 0.
    if (dx < 0) { left -= dx; dx = 0; }
    if (dy < 0) { top -= dy; dy = 0; }
    // The width and height are cut to what fits between the point and the destination's edge: left
    // 0, right 100 and x 90 into a width of 120 give right 30.
    if (right - left > dstWidth - dx) right = left + (dstWidth - dx);
    if (bottom - top > dstHeight - dy) bottom = top + (dstHeight - dy);
    if (right <= left || bottom <= top) return 0;
    *r = {(int32_t)left, (int32_t)top, (int32_t)right, (int32_t)bottom};
    *x = (int)dx;
    *y = (int)dy;
    return 1;
}

}  // namespace

int CopyMEMIMGRect(MEMIMG *dst, const MEMIMG *src, const IntRect *rect, int x, int y)
{
    IntRect r = rect ? *rect : IntRect{0, 0, src->Width, src->Height};
    // An empty or inverted rectangle is the conversion's own refusal.
    if (r.right <= r.left || r.bottom <= r.top) return -1;
    // A missing block or format fails before any clipping is done.
    if (!src->Pixels || !dst->Pixels || !src->Format || !dst->Format) return -1;
    if (!ClipCopy(&r, &x, &y, src->Width, src->Height, dst->Width, dst->Height)) return -1;
    return BltConvertPixelFormat(dst->Pixels, dst->Pitch, dst->Format, src->Pixels, src->Pitch, src->Format,
                                 nullptr, 0, nullptr, x, y, &r, 0, 0, 0, 0, 0, 0, 0, 0);
}

void CopyMEMIMGToGraphImage(GraphImage *dst, const MEMIMG *src, int x, int y, int width, int height,
                            int dstX, int dstY, uint32_t transColor, int skipTransparent)
{
    // Only plain colour images are copied; any other call returns with nothing drawn and no
    // result.
    if (src->Kind != MemImgColor16 && src->Kind != MemImgColor32) return;
    if (src->PaletteFlag == 1 || src->AlphaFlag == 1) return;
    if (!src->Pixels || !src->Format || !dst->Pixels || width <= 0 || height <= 0) return;
    // x + width and y + height become the rectangle's right and bottom, so both must fit in int32.
    if ((int64_t)x + width > INT32_MAX || (int64_t)y + height > INT32_MAX) return;
    IntRect r = {x, y, x + width, y + height};
    if (!ClipCopy(&r, &dstX, &dstY, src->Width, src->Height, dst->Width, dst->Height)) return;
    BltConvertPixelFormat(dst->Pixels, dst->Pitch, &dst->Format, src->Pixels, src->Pitch, src->Format, nullptr,
                          0, nullptr, dstX, dstY, &r, 0, 0, transColor, 0, 0, 0, skipTransparent ? 1 : 0, 0);
}
