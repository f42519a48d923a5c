// The image writers of the tests, fuzz corpora and benchmarks. Morva only
// reads images; these write BMP, TGA, raw BGRA and DDS files byte by byte from
// a description, PNGs through libpng's write interface and JPEGs through
// libjpeg's compression interface, and decode PNGs and JPEGs plainly with the
// same libraries for the expected pixels.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// ---- BMP --------------------------------------------------------------------
struct BmpRecipe {
    int Width = 0, Height = 0;        // Height < 0: rows stored top-down
    int BitCount = 24;
    int Compression = 0;              // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
    int HeaderSize = 40;              // 40, 108 or 124
    std::vector<uint32_t> Palette;    // 0x00RRGGBB, written as they are
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha of bit fields
    Bytes Data;                       // the pixel data as stored
    int64_t DataOffset = -1;          // -1: right after the colour table or masks
};
Bytes WriteBmp(const BmpRecipe &recipe);

// Values (palette indexes or packed pixels of bitCount bits, little-endian),
// given top row first, as BMP rows: padded to 4 bytes, bottom-up when the
// height is positive.
Bytes PackBmpRows(const std::vector<uint32_t> &values, int width, int height, int bitCount);
// Run-length codes of indexes given top row first: runs of equal indexes and
// absolute runs, an end of line after each row and the end of the bitmap.
Bytes EncodeRle(const std::vector<uint8_t> &indexes, int width, int height, bool rle4);

// ---- TGA --------------------------------------------------------------------
struct TgaRecipe {
    int Type = 2;
    int Width = 0, Height = 0;
    int PixelDepth = 24;
    int Descriptor = 0x20;
    int XOrigin = 0, YOrigin = 0;
    Bytes Id;
    int MapType = 0, MapFirst = 0, MapLength = 0, MapEntryBits = 0;
    Bytes Map;                        // written as it is
    Bytes Data;                       // the image data as stored (plain or run-length)
    bool Footer = false;
    uint32_t ExtensionOffset = 0;
};
Bytes WriteTga(const TgaRecipe &recipe);

// Pixels of `bytes` each given top row first, left to right, in the stored
// order of a descriptor (bit 4: right to left, bit 5 clear: bottom-up).
Bytes StoreTgaOrder(const Bytes &pixels, int width, int height, int bytes, int descriptor);
// Run-length packets over values of `bytes` each: repeats become run packets,
// the rest raw packets, at most 128 values a packet.
Bytes EncodeTgaRle(const Bytes &values, int bytes);

// ---- raw BGRA and DDS --------------------------------------------------------
Bytes WriteBgra(uint32_t depthCode, uint32_t width, uint32_t height, const Bytes &pixels);

struct DdsRecipe {
    char Signature[4] = {'D', 'D', 'S', ' '};
    uint32_t Flags = 0x1007;          // caps, height, width, pixel format
    uint32_t Width = 0, Height = 0;
    uint32_t Pitch = 0;               // used by readers when Flags has 0x8
    uint32_t FormatFlags = 0x40;      // 0x4 code, 0x40 masks, 0x1 alpha mask valid
    uint32_t FourCC = 0;
    uint32_t BitCount = 0;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    Bytes Data;
};
Bytes WriteDds(const DdsRecipe &recipe);

// ---- PNG and JPEG through their libraries ---------------------------------
struct PngRecipe {
    int Width = 0, Height = 0;
    int ColorType = 2;                // as in PNG: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int BitDepth = 8;
    bool Interlace = false;
    std::vector<uint32_t> Palette;    // 0x00RRGGBB
    Bytes Trns;                       // palette alphas, or the key sample(s) as 16-bit big-endian values
    std::vector<Bytes> Rows;          // PNG rows as libpng writes them (packed, big-endian samples)
};
Bytes WritePng(const PngRecipe &recipe);

struct JpegRecipe {
    int Width = 0, Height = 0;
    int Components = 3;               // 1 grey, 3 RGB, 4 CMYK
    int Quality = 90;
    bool Progressive = false;
    int RestartRows = 0;              // restart markers every that many MCU rows
    Bytes Pixels;                     // top row first, RGB or grey or CMYK samples
};
Bytes WriteJpeg(const JpegRecipe &recipe);

// libpng's reader of a file in memory (installed with png_set_read_fn).
struct PngMemoryReader {
    const Bytes *File;
    size_t At;
};
void AttachPngMemoryReader(struct png_struct_def *png, PngMemoryReader *reader);
// After png_read_info: the PNG loader's transforms (8-bit samples, small ones a
// byte each, grey and transparency-chunk images expanded, blue first, every
// interlace pass), then png_read_update_info.
void SetLoaderPngTransforms(struct png_struct_def *png, struct png_info_def *info);

// A plain decode with the loader's transforms: the rows blue first, one block.
struct PlainImage {
    int Width = 0, Height = 0, RowBytes = 0, Channels = 0;
    Bytes Pixels;
};
bool PlainPngDecode(const Bytes &file, PlainImage *out);
bool PlainJpegDecode(const Bytes &file, PlainImage *out);

// A smooth picture with some noise, as photographs compress: RGB, top row first.
Bytes PhotoLikePixels(int width, int height, unsigned seed);
