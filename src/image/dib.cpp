/*
 * Turns a GraphImage into DIB header and bits in one of three ways. An 8-bit image keeps its
 * indices and palette. A 24-bit image already in RGB888 order is lent or copied row by row. Any
 * other format is converted to RGB888 by BltConvertPixelFormat into a new block. DIBRowBytes gives
 * the padded row size that each path compares with the image's Pitch to choose between lending the
 * image's own block and copying.
 */
#include "image/dib.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "image/convert_blt.h"
#include <string.h>

int64_t DIBRowBytes(int64_t width, int bitCount)
{
    if (width < 0 || bitCount < 0) return -1;
    // Example: width 5 at 24 bits is (120 + 7) / 8 = 15 bytes, which the next line pads to 16.
    int64_t bytes = (width * bitCount + 7) / 8;
    bytes = (bytes + 3) / 4 * 4;
    return bytes > MaxPixelBlockBytes ? -1 : bytes;
}

namespace {

void FillHeader(DIBInfo *header, const GraphImage *image, int bitCount)
{
    // Clears the header and the 4 bytes after it (the first colour entry), so every field not set
    // below is 0.
    memset(&header->Header, 0, sizeof header->Header + 4);
    header->Header.Size = sizeof(DIBInfoHeader);
    header->Header.Width = image->Width;
    // A negative height makes the DIB top-down, matching GraphImage's top-row-first order.
    header->Header.Height = -image->Height;
    header->Header.Planes = 1;
    header->Header.BitCount = (uint16_t)bitCount;
    header->Header.Compression = DIBRGB;
}

// A new block of rows `dibRow` bytes apart holding `rowBytes` of each image row.
int CopyRows(const GraphImage *image, int64_t dibRow, int64_t rowBytes, void **bits)
{
    int size;
    if (dibRow < 0 || CheckedBlockSize(image->Height, dibRow, &size) < 0) return -1;
    uint8_t *block = (uint8_t *)MV_ALLOC(size);
    if (!block) return -1;
    for (int y = 0; y < image->Height; y++) {
        memcpy(block + (int64_t)y * dibRow, (const uint8_t *)image->Pixels + (int64_t)y * image->Pitch,
               (size_t)rowBytes);
    }
    *bits = block;
    return 1;
}

}  // namespace

int ConvertGraphImageToDIB(const GraphImage *image, DIBInfo *header, void **bits, int forceCopy,
                           int force24Bit)
{
    const PixelFormat &f = image->Format;
    // A forced 24-bit DIB sends 8-bit images down the conversion path below.
    if (f.ColorBitDepth == 8 && force24Bit == 0) {
        FillHeader(header, image, 8);
        memcpy(header->Colors, f.Palette, sizeof header->Colors);
        int64_t dibRow = DIBRowBytes(image->Width, 8);
        // The image's own block is lent only when its rows already have the DIB's padding and no
        // copy is forced.
        if (forceCopy == 1 || dibRow != image->Pitch) return CopyRows(image, dibRow, image->Width, bits);
        *bits = image->Pixels;
        return 0;
    }

    FillHeader(header, image, 24);
    int64_t dibRow = DIBRowBytes(image->Width, 24);
    // Only RGB888 with red in the high byte stores bytes in the DIB's blue, green, red order, so
    // only it may skip conversion.
    if (f.ColorBitDepth == 24 && f.RM == 0xFF0000 && f.GM == 0xFF00 && f.BM == 0xFF && forceCopy != 1) {
        if (dibRow == image->Pitch) {
            *bits = image->Pixels;
            return 0;
        }
        // Each row copies width × 3 bytes, so the source's own padding is not carried into the
        // DIB.
        return CopyRows(image, dibRow, (int64_t)image->Width * 3, bits);
    }

    int size;
    if (dibRow < 0 || CheckedBlockSize(image->Height, dibRow, &size) < 0) return -1;
    void *block = MV_ALLOC(size);
    if (!block) return -1;
    PixelFormat rgb888;
    memset(&rgb888, 0, sizeof rgb888);
    MakeRGB888PixelFormat(&rgb888);
    IntRect all = {0, 0, image->Width, image->Height};
    // Converts the whole image into the new block at the DIB's row pitch.
    BltConvertPixelFormat(block, (int)dibRow, &rgb888, image->Pixels, image->Pitch, &image->Format, nullptr, 0,
                          nullptr, 0, 0, &all, 0, 0, 0, 0, 0, 0, 0, 0);
    *bits = block;
    return 1;
}
