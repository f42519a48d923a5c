// The DDS loader: uncompressed surfaces only, the layout taken from the
// file's channel masks or, for a file that names a Direct3D format code, from
// the table below. Only the top surface is read, its rows as stored.
#include "core/memory.h"
#include "core/size_check.h"
#include "image/image_loader.h"
#include "image/pixel_access.h"
#include <string.h>

struct DDSFormatRow {
    int32_t Code;
    int BitCount;
    uint32_t Red, Green, Blue, Alpha;
};

// Direct3D format codes of uncompressed layouts, ended by the code -1.
extern const DDSFormatRow DDSFormatTable[15];
const DDSFormatRow DDSFormatTable[15] = {
    {20, 24, 0xFF0000, 0xFF00, 0xFF, 0},                         // R8G8B8
    {21, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},                // A8R8G8B8
    {22, 32, 0xFF0000, 0xFF00, 0xFF, 0},                         // X8R8G8B8
    {23, 16, 0xF800, 0x07E0, 0x001F, 0},                         // R5G6B5
    {24, 16, 0x7C00, 0x03E0, 0x001F, 0},                         // X1R5G5B5
    {25, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},                    // A1R5G5B5
    {26, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},                    // A4R4G4B4
    {27, 8, 0xE0, 0x1C, 0x03, 0},                                // R3G3B2
    {29, 16, 0xE0, 0x1C, 0x03, 0xFF00},                          // A8R3G3B2
    {30, 16, 0x0F00, 0x00F0, 0x000F, 0},                         // X4R4G4B4
    {31, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},            // A2B10G10R10
    {32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},                // A8B8G8R8
    {33, 32, 0xFF, 0xFF00, 0xFF0000, 0},                         // X8B8G8R8
    {35, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},            // A2R10G10B10
    {-1, 0, 0, 0, 0, 0},
};

namespace {

// Offsets in the 124-byte surface description.
enum {
    DescFlags = 4, DescHeight = 8, DescWidth = 12, DescPitch = 16,
    PfFlags = 76, PfCode = 80, PfBitCount = 84, PfRed = 88, PfGreen = 92, PfBlue = 96, PfAlpha = 100,
    DescSize = 124,
};
enum { PitchValid = 0x8, FormatCode = 0x4, ChannelMasks = 0x40 };

const DDSFormatRow *FindFormatCode(uint32_t code)
{
    for (const DDSFormatRow *row = DDSFormatTable; row->Code != -1; row++) {
        if ((uint32_t)row->Code == code) return row;
    }
    return nullptr;
}

// An 8-bit masked layout is a palette format to the rest of the library, so
// its palette is every value decoded through the masks.
void FillPaletteFromMasks(PixelFormat *f)
{
    for (int i = 0; i < 256; i++) {
        int r, g, b;
        DecodePixel(f, (uint32_t)i, &r, &g, &b, nullptr);
        f->Palette[i] = {(uint8_t)b, (uint8_t)g, (uint8_t)r, 0};
    }
}

}  // namespace

int DecodeDDSImage(DataStream *stream, GraphImage *result)
{
    uint8_t signature[4], d[DescSize];
    if (ReadExact(stream, signature, 4) < 0 || memcmp(signature, "DDS", 3) != 0) return -1;
    if (ReadExact(stream, d, DescSize) < 0) return -1;

    uint32_t formatFlags = LoadPixel32(d + PfFlags);
    uint32_t fileBits = LoadPixel32(d + PfBitCount);
    uint32_t bits = 0, pitchBits = 0, masks[4] = {0, 0, 0, 0};
    if (formatFlags == FormatCode) {
        if (const DDSFormatRow *row = FindFormatCode(LoadPixel32(d + PfCode))) {
            bits = (uint32_t)row->BitCount;
            masks[0] = row->Red, masks[1] = row->Green, masks[2] = row->Blue, masks[3] = row->Alpha;
            // Such files often leave the bit count 0: the row knows it.
            pitchBits = fileBits ? fileBits : bits;
        }
    }
    if (formatFlags & ChannelMasks) {
        bits = pitchBits = fileBits;
        masks[0] = LoadPixel32(d + PfRed), masks[1] = LoadPixel32(d + PfGreen);
        masks[2] = LoadPixel32(d + PfBlue), masks[3] = LoadPixel32(d + PfAlpha);
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;  // also: no layout found
    if ((masks[0] | masks[1] | masks[2]) == 0) return -1;

    PixelFormat &f = result->Format;
    MakePixelFormatFromMasks(&f, (int)bits, masks[0], masks[1], masks[2], masks[3]);
    if (bits == 8) FillPaletteFromMasks(&f);

    uint32_t width = LoadPixel32(d + DescWidth), height = LoadPixel32(d + DescHeight);
    int64_t rowBytes = (int64_t)(bits / 8) * width;
    int64_t pitch = (LoadPixel32(d + DescFlags) & PitchValid) ? LoadPixel32(d + DescPitch)
                                                                : (int64_t)(pitchBits / 8) * width;
    int size, checked;
    // The pitch is checked alone too: with no rows any product passes.
    if (CheckedImageSize(width, height, bits / 8, &checked) < 0 || pitch < rowBytes || pitch > MaxPixelBlockBytes ||
        CheckedBlockSize(height, pitch, &size) < 0) {
        return -1;
    }
    uint8_t *pixels = (uint8_t *)MV_ALLOC(size);
    if (!pixels) return -1;
    if (ReadExact(stream, pixels, (unsigned)size) < 0) {
        MV_FREE(pixels);
        return -1;
    }
    result->Width = (int)width;
    result->Height = (int)height;
    result->Pitch = (int)pitch;
    result->Pixels = pixels;
    return 0;
}
