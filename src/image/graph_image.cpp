/*
 * Creates, fills, reads, writes and mirrors GraphImage pixel blocks. The three creators share
 * CreateGraphImage, which sets the format from a maker, checks the size and allocates rows padded
 * to 4 bytes. The other functions walk rows Pitch bytes apart and use the format's PixelByte to
 * load and store 1- to 4-byte pixels. They do nothing without pixels, so after FreeGraphImage
 * zeroes the record the later calls are no-ops.
 */
#include "image/graph_image.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "image/pixel_access.h"
#include <string.h>

namespace {

typedef int (*MakeFormatProc)(PixelFormat *format);

int CreateGraphImage(int width, int height, GraphImage *image, MakeFormatProc makeFormat)
{
    // The format is set first so that PixelByte is known for the size checks.
    makeFormat(&image->Format);
    int pixelByte = image->Format.PixelByte;
    image->Width = width;
    image->Height = height;
    // Pitch and Pixels are cleared before the checks, so a refused size leaves no stale pointer.
    image->Pitch = 0;
    image->Pixels = nullptr;
    // Checked in 64 bits before anything is allocated: sizes come from files
    // and movie headers as well as from callers.
    int bytes;
    if (CheckedImageSize(width, height, pixelByte, &bytes) < 0) return -1;
    // Example: width 5 at 3 bytes is 15 bytes, padded to a pitch of 16.
    int pitch = (width * pixelByte + 3) / 4 * 4;  // the side is below 32768 here
    if (CheckedBlockSize(height, pitch, &bytes) < 0) return -1;
    image->Pitch = pitch;
    image->Pixels = MV_ALLOC(bytes);
    return image->Pixels ? 0 : -1;
}

}  // namespace

int CreateARGB8888GraphImage(int width, int height, GraphImage *image)
{
    return CreateGraphImage(width, height, image, MakeARGB8888PixelFormat);
}

int CreateXRGB8888GraphImage(int width, int height, GraphImage *image)
{
    return CreateGraphImage(width, height, image, MakeXRGB8888PixelFormat);
}

int CreateRGB888GraphImage(int width, int height, GraphImage *image)
{
    return CreateGraphImage(width, height, image, MakeRGB888PixelFormat);
}

int FreeGraphImage(GraphImage *image)
{
    if (image->Pixels) MV_FREE(image->Pixels);
    memset(image, 0, sizeof *image);
    return 0;
}

int DisposeGraphImage(GraphImage *image)
{
    return FreeGraphImage(image);
}

int FillGraphImage(GraphImage *image, int red, int green, int blue, int alpha)
{
    int bytes = image->Format.PixelByte;
    if (!image->Pixels || bytes < 2 || bytes > 4) return 0;
    // The colour is encoded once, then stored into every pixel.
    uint32_t value = EncodePixel(&image->Format, red, green, blue, alpha);
    uint8_t *row = (uint8_t *)image->Pixels;
    for (int y = 0; y < image->Height; y++, row += image->Pitch) {
        uint8_t *p = row;
        switch (bytes) {
        case 2:
            for (int x = 0; x < image->Width; x++, p += 2) StorePixel16(p, value);
            break;
        case 3:
            for (int x = 0; x < image->Width; x++, p += 3) StorePixel24(p, value);
            break;
        default:
            for (int x = 0; x < image->Width; x++, p += 4) StorePixel32(p, value);
            break;
        }
    }
    return 0;
}

int SetGraphImagePixel(GraphImage *image, int x, int y, int red, int green, int blue, int alpha)
{
    int bytes = image->Format.PixelByte;
    if (!image->Pixels || bytes < 1 || bytes > 4) return 0;
    uint32_t value = EncodePixel(&image->Format, red, green, blue, alpha);
    // The offsets are widened to intptr_t so that large images do not overflow int arithmetic.
    uint8_t *p = (uint8_t *)image->Pixels + (intptr_t)y * image->Pitch + (intptr_t)x * bytes;
    StorePixel(p, bytes, value);
    return 0;
}

int GetGraphImagePixel(const GraphImage *image, int x, int y, int *red, int *green, int *blue,
                       int *alpha)
{
    int bytes = image->Format.PixelByte;
    if (!image->Pixels || bytes < 1 || bytes > 4) return 0;
    const uint8_t *p = (const uint8_t *)image->Pixels + (intptr_t)y * image->Pitch + (intptr_t)x * bytes;
    if (bytes == 1) {
        // A 1-byte pixel is a palette index, so all four channels, alpha included, come from the
        // palette.
        const PaletteColor &c = image->Format.Palette[*p];
        if (red) *red = c.Red;
        if (green) *green = c.Green;
        if (blue) *blue = c.Blue;
        if (alpha) *alpha = c.Alpha;
        return 0;
    }
    return DecodePixel(&image->Format, LoadPixel(p, bytes), red, green, blue, alpha);
}

namespace {

// Left by n bits, or right by −n; 0 when the value leaves 32 bits.
uint32_t ShiftBy(uint32_t v, int n)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the explicit 0.
    if (n >= 32 || n <= -32) return 0;
    return n >= 0 ? v << n : v >> -n;
}

}  // namespace

uint32_t GetGraphImagePixelCode(const GraphImage *image, int x, int y)
{
    const PixelFormat &f = image->Format;
    int bytes = f.PixelByte;
    if (!image->Pixels || bytes < 2 || bytes > 4) return 0;
    const uint8_t *p = (const uint8_t *)image->Pixels + (intptr_t)y * image->Pitch + (intptr_t)x * bytes;
    // Example: for RGB565, red 31 with RL 11 and RW 5 is shifted left by 24 − 5 = 19, giving
    // 0xF80000.
    uint32_t v = LoadPixel(p, bytes);
    // Each channel lands in the top bits of its byte; narrow channels are not
    // rescaled (a 5-bit 31 gives 0xF8).
    uint32_t code = ShiftBy((v & f.RM) >> f.RL, 24 - f.RW) | ShiftBy((v & f.GM) >> f.GL, 16 - f.GW) |
                    ShiftBy((v & f.BM) >> f.BL, 8 - f.BW);
    // Alpha is added only when the format has an alpha channel; otherwise the top byte stays 0.
    if (f.AW != 0) code |= ShiftBy((v & f.AM) >> f.AL, 32 - f.AW);
    return code;
}

int MirrorGraphImage(GraphImage *image)
{
    // Only an empty image gives -1; an unsupported pixel size returns 0 with the image untouched.
    if (image->Width <= 0 || image->Height <= 0 || !image->Pixels) return -1;
    int bytes = image->Format.PixelByte;
    if (bytes < 1 || bytes > 4) return 0;
    uint8_t *row = (uint8_t *)image->Pixels;
    for (int y = 0; y < image->Height; y++, row += image->Pitch) {
        uint8_t *a = row, *b = row + (intptr_t)(image->Width - 1) * bytes;
        // Width / 2 swaps per row, so an odd middle pixel stays in place.
        for (int i = 0; i < image->Width / 2; i++, a += bytes, b -= bytes) {
            // Four bytes hold the largest pixel size the check above lets through.
            uint8_t t[4];
            memcpy(t, a, bytes);
            memcpy(a, b, bytes);
            memcpy(b, t, bytes);
        }
    }
    return 0;
}
