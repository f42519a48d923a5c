// The library's own raw format: "BGRA", a channel depth code, width and
// height, then rows of blue, green, red and alpha without padding, 8 or 16
// bits a channel. The result is always ARGB8888.
#include "core/memory.h"
#include "core/size_check.h"
#include "image/image_loader.h"
#include "image/pixel_access.h"
#include <string.h>

namespace {

const uint32_t Depth8 = 0x08080808, Depth16 = 0x10101010;

// 16-bit channels keep their high byte: rows of 8 bytes a pixel are read one at
// a time and every odd byte kept.
int ReadWideRows(DataStream *stream, int width, int height, uint8_t *pixels)
{
    int rowBytes;
    if (CheckedBlockSize(width, 8, &rowBytes) < 0) return -1;
    uint8_t *row = (uint8_t *)MV_ALLOC(rowBytes);
    if (!row) return -1;
    int r = 0;
    for (int y = 0; y < height; y++) {
        if ((r = ReadExact(stream, row, (unsigned)rowBytes)) < 0) break;
        uint8_t *dst = pixels + (intptr_t)y * width * 4;
        for (int i = 0; i < width * 4; i++) dst[i] = row[i * 2 + 1];
    }
    MV_FREE(row);
    return r;
}

}  // namespace

int DecodeBGRAImage(DataStream *stream, GraphImage *result)
{
    uint8_t header[16];
    if (ReadExact(stream, header, sizeof header) < 0 || memcmp(header, "BGRA", 4) != 0) return -1;
    uint32_t depth = LoadPixel32(header + 4), width = LoadPixel32(header + 8), height = LoadPixel32(header + 12);
    if (depth != Depth8 && depth != Depth16) return -1;
    int size;
    if (CheckedImageSize(width, height, 4, &size) < 0) return -1;
    uint8_t *pixels = (uint8_t *)MV_ALLOC(size);
    if (!pixels) return -1;
    int r = depth == Depth8 ? ReadExact(stream, pixels, (unsigned)size)
                            : ReadWideRows(stream, (int)width, (int)height, pixels);
    if (r < 0) {
        MV_FREE(pixels);
        return -1;
    }
    MakeRGB888PixelFormat(&result->Format);
    result->Format.ColorBitDepth = 32;
    result->Format.PixelByte = 4;
    result->Format.AM = 0xFF000000;
    result->Format.AL = 24;
    result->Format.AW = 8;
    result->Width = (int)width;
    result->Height = (int)height;
    result->Pitch = (int)width * 4;
    result->Pixels = pixels;
    return 0;
}
