// Setting the unused bits of captured pixels, so that XRGB8888 pixels read
// from a surface get an all-ones top byte like the ones the library encodes.
#include "image/convert_blt.h"
#include "image/pixel_access.h"

int OrAlphaBitsInRect(IntRect *rect, void *pixels, int pitch, const PixelFormat *format, uint32_t value)
{
    if (format->NM == 0 || !rect) return 0;
    OrderRectCorners(rect);
    int bytes = format->PixelByte;
    if (bytes != 2 && bytes != 4) return 0;
    uint32_t bits = format->NL >= 32 ? 0 : value << format->NL;
    for (int y = rect->top; y < rect->bottom; y++) {
        uint8_t *p = (uint8_t *)pixels + (intptr_t)y * pitch + (intptr_t)rect->left * bytes;
        for (int x = rect->left; x < rect->right; x++, p += bytes) {
            if (bytes == 2) StorePixel16(p, LoadPixel16(p) | bits);
            else if (format->NM == 0xFF000000) p[3] |= (uint8_t)value;
            else StorePixel32(p, LoadPixel32(p) | bits);
        }
    }
    return 0;
}
