// Host form of the BMP loader's GDI step for the native build. It checks what
// the loader hands over (a plain 40-byte header, no colour count, at least one
// row, every row of the data present) and stops the program when that is
// broken, so that the tests and the fuzz targets see it. It then draws the
// layouts GDI draws (palette images of 1, 4 and 8 bits, 16 and 32 bits plain
// or with bit fields, 24 bits) into 24 bits itself; any other layout, which
// GDI refuses to draw, leaves the section's zeros, as under GDI.
#include "core/log.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "image/bmp_gdi.h"
#include "image/pixel_access.h"
#include <stdlib.h>
#include <string.h>

namespace {

// A channel widened to 8 bits by repeating its bits, as GDI does.
uint8_t Channel(uint32_t value, uint32_t mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    int width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) width++;
    uint32_t c = (value & mask) >> shift;
    if (width >= 8) return (uint8_t)(c >> (width - 8));
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << width) | c;
        filled += width;
    }
    return (uint8_t)(out >> (filled - 8));
}

bool Drawable(const DIBInfoHeader &h)
{
    if (h.Compression == DIBBitFields) return h.BitCount == 16 || h.BitCount == 32;
    return h.BitCount == 1 || h.BitCount == 4 || h.BitCount == 8 || h.BitCount == 16 || h.BitCount == 24 ||
           h.BitCount == 32;
}

void Draw(const DIBInfo *info, const uint8_t *bits, int64_t rowBytes, int width, int height, int pitch,
          uint8_t *out)
{
    const DIBInfoHeader &h = info->Header;
    uint32_t masks[3];
    if (h.Compression == DIBBitFields) {
        memcpy(masks, info->Colors, sizeof masks);
    } else if (h.BitCount == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    const bool bottomUp = h.Height > 0;
    for (int y = 0; y < height; y++) {
        const uint8_t *src = bits + (bottomUp ? height - 1 - y : y) * rowBytes;
        uint8_t *dst = out + (intptr_t)y * pitch;
        for (int x = 0; x < width; x++, dst += 3) {
            int bitCount = h.BitCount;
            if (bitCount <= 8) {
                int perByte = 8 / bitCount;
                int shift = 8 - bitCount * (x % perByte + 1);
                int index = (src[x / perByte] >> shift) & ((1 << bitCount) - 1);
                const PaletteColor &c = info->Colors[index];
                dst[0] = c.Blue, dst[1] = c.Green, dst[2] = c.Red;
            } else if (bitCount == 24) {
                memcpy(dst, src + x * 3, 3);
            } else {
                const uint8_t *p = src + x * (bitCount / 8);
                uint32_t v = bitCount == 16 ? LoadPixel16(p) : LoadPixel32(p);
                dst[0] = Channel(v, masks[2]), dst[1] = Channel(v, masks[1]), dst[2] = Channel(v, masks[0]);
            }
        }
    }
}

}  // namespace

int ConvertBMPWithGDI(const DIBInfo *info, const void *bits, int bitsSize, GraphImage *result)
{
    const DIBInfoHeader &h = info->Header;
    int64_t height = h.Height < 0 ? -(int64_t)h.Height : h.Height;
    int64_t rowBytes = DIBRowBytes(h.Width, h.BitCount);
    if (h.Size != sizeof(DIBInfoHeader) || h.ClrUsed != 0 || h.Width <= 0 || height == 0 || rowBytes < 0 ||
        rowBytes * height > bitsSize || (h.Compression != DIBRGB && h.Compression != DIBBitFields)) {
        abort();
    }
    int64_t pitch = DIBRowBytes(h.Width, 24);
    int size;
    if (pitch < 0 || CheckedImageSize(h.Width, height, 3, &size) < 0 || CheckedBlockSize(height, pitch, &size) < 0) {
        return WriteLogText("ＤＩＢの作成に失敗しました3\n");
    }
    uint8_t *out = (uint8_t *)MV_ALLOC_ZEROED(size);
    if (!out) return WriteLogText("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n");
    if (Drawable(h)) Draw(info, (const uint8_t *)bits, rowBytes, h.Width, (int)height, (int)pitch, out);
    MakeRGB888PixelFormat(&result->Format);
    result->Width = h.Width;
    result->Height = (int)height;
    result->Pitch = (int)pitch;
    result->Pixels = out;
    return 0;
}
