// DIB data: a GraphImage as a Windows device-independent bitmap, an 8-bit
// header with its palette or a 24-bit one, and rows padded to 4 bytes. The
// records have the layout of BITMAPINFOHEADER and BITMAPINFO (the target build
// checks it), so the computing code needs no Windows header.
#pragma once
#include "image/graph_image.h"
#include <stdint.h>

struct DIBInfoHeader {
    uint32_t Size;          // 40
    int32_t Width;
    int32_t Height;         // negative: rows top-down
    uint16_t Planes;
    uint16_t BitCount;
    uint32_t Compression;   // DIBCompression
    uint32_t SizeImage;
    int32_t XPelsPerMeter;
    int32_t YPelsPerMeter;
    uint32_t ClrUsed;
    uint32_t ClrImportant;
};

enum DIBCompression { DIBRGB = 0, DIBRLE8 = 1, DIBRLE4 = 2, DIBBitFields = 3 };

// The header with room for 256 colours (or the three channel masks of bit
// fields, which take the first three entries) and 4 bytes more: 1,068 bytes.
struct DIBInfo {
    DIBInfoHeader Header;
    PaletteColor Colors[256];
    uint32_t Spare;
};

// Bytes of one DIB row: bitCount × width bits rounded up to whole bytes, then
// to a multiple of 4. -1 for a negative width or a row above the block limit.
int64_t DIBRowBytes(int64_t width, int bitCount);

// Fills *header (size 40, width, minus the height, 1 plane, 8 or 24 bits) and
// gives the bits: 0 when they are the image's own block, 1 when they are a new
// tracked block that the caller frees, -1 when that block could not be made.
int ConvertGraphImageToDIB(const GraphImage *image, DIBInfo *header, void **bits, int forceCopy,
                           int force24Bit);
