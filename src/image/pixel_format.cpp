#include "image/pixel_format.h"
#include <string.h>

namespace {

// Position of the lowest set bit and the length of the run of set bits that
// starts there; both 0 for an empty mask.
void MeasureMask(uint32_t mask, uint8_t *position, uint8_t *width)
{
    *position = 0;
    *width = 0;
    if (mask == 0) return;
    int p = 0;
    while (!((mask >> p) & 1)) p++;
    int w = 0;
    while (p + w < 32 && ((mask >> (p + w)) & 1)) w++;
    *position = (uint8_t)p;
    *width = (uint8_t)w;
}

uint32_t DepthMask(int bitDepth)
{
    if (bitDepth >= 32) return 0xFFFFFFFFu;
    if (bitDepth <= 0) return 0;
    return (1u << bitDepth) - 1;
}

// Shifts that a 32-bit value survives: amounts of 32 or more give 0.
uint32_t ShiftRight(uint32_t v, int n) { return n >= 32 ? 0 : v >> n; }
uint32_t ShiftLeft(uint32_t v, int n) { return n >= 32 ? 0 : v << n; }

// An 8-bit channel value cut (or, for channels wider than 8 bits, widened) to width.
uint32_t FitChannel(int value, int width)
{
    uint32_t v = (uint32_t)value & 0xFF;
    return width <= 8 ? v >> (8 - width) : ShiftLeft(v, width - 8);
}

// The channel is the run of width bits at position, as EncodePixel places it:
// a mask with gaps (masks from files) has bits above the run, which would
// otherwise decode above 255, or wrap negative.
int DecodeChannel(uint32_t value, uint32_t mask, int position, int width)
{
    if (width == 0) return 0;  // a missing channel, never a division by zero
    uint64_t max = (width >= 32) ? 0xFFFFFFFFull : ((1ull << width) - 1);
    uint64_t v = ((value & mask) >> position) & max;
    return (int)(v * 255 / max);
}

// The first palette entry nearest to the colour by the sum of squared
// differences. Channels are any int (the conversion into 8 bits passes wide
// channels as they stand): a difference is at most 2^31 + 255, so each square
// is below 2^62 + 2^41 and the sum of three stays below 2^64, exact in
// unsigned 64-bit arithmetic.
uint32_t NearestPaletteIndex(const PaletteColor *palette, int red, int green, int blue)
{
    uint32_t best = 0;
    uint64_t bestDistance = 0;
    for (int i = 0; i < 256; i++) {
        uint64_t dr = (uint64_t)((int64_t)palette[i].Red - red), dg = (uint64_t)((int64_t)palette[i].Green - green),
                 db = (uint64_t)((int64_t)palette[i].Blue - blue);
        uint64_t distance = dr * dr + dg * dg + db * db;
        if (i == 0 || distance < bestDistance) {
            bestDistance = distance;
            best = (uint32_t)i;
        }
    }
    return best;
}

}  // namespace

int MakePixelFormatFromMasks(PixelFormat *f, int bitDepth, uint32_t redMask, uint32_t greenMask,
                             uint32_t blueMask, uint32_t alphaMask)
{
    f->ColorBitDepth = (uint16_t)(bitDepth & 0xFF);
    f->PixelByte = (uint16_t)(f->ColorBitDepth / 8);
    f->RM = redMask;
    f->GM = greenMask;
    f->BM = blueMask;
    f->AM = alphaMask;
    f->NM = DepthMask(f->ColorBitDepth) & ~(redMask | greenMask | blueMask | alphaMask);
    MeasureMask(f->RM, &f->RL, &f->RW);
    MeasureMask(f->GM, &f->GL, &f->GW);
    MeasureMask(f->BM, &f->BL, &f->BW);
    MeasureMask(f->AM, &f->AL, &f->AW);
    MeasureMask(f->NM, &f->NL, &f->NW);
    return 0;
}

int MakePixelFormatFromDDPF(const DDPixelFormatRecord *dd, PixelFormat *format)
{
    // Flags and FourCC are not looked at.
    return MakePixelFormatFromMasks(format, (int)(dd->RGBBitCount & 0xFF), dd->RBitMask,
                                    dd->GBitMask, dd->BBitMask, dd->RGBAlphaBitMask);
}

int MakeDDPixelFormat(DDPixelFormatRecord *dd, int bitDepth, uint32_t redMask, uint32_t greenMask,
                      uint32_t blueMask, uint32_t alphaMask)
{
    memset(dd, 0, sizeof *dd);
    dd->Size = sizeof *dd;
    dd->Flags = DDPF_RGB_FLAG;  // also with an alpha mask
    dd->RGBBitCount = (uint32_t)bitDepth;
    dd->RBitMask = redMask;
    dd->GBitMask = greenMask;
    dd->BBitMask = blueMask;
    dd->RGBAlphaBitMask = alphaMask;
    return 0;
}

static void SetRgbChannels(PixelFormat *f)
{
    f->RM = 0x00FF0000; f->RL = 16; f->RW = 8;
    f->GM = 0x0000FF00; f->GL = 8;  f->GW = 8;
    f->BM = 0x000000FF; f->BL = 0;  f->BW = 8;
}

int MakePalette8PixelFormat(PixelFormat *f)
{
    f->ColorBitDepth = 8;
    f->PixelByte = 1;
    SetRgbChannels(f);
    f->AM = 0; f->AL = 0; f->AW = 0;
    f->NM = 0xFF000000;
    return 0;
}

int MakeGray8PixelFormat(PixelFormat *f)
{
    MakePalette8PixelFormat(f);
    for (int i = 0; i < 256; i++) {
        f->Palette[i].Blue = f->Palette[i].Green = f->Palette[i].Red = (uint8_t)i;
        f->Palette[i].Alpha = 0;
    }
    return 0;
}

int MakeXRGB8888PixelFormat(PixelFormat *f)
{
    f->ColorBitDepth = 32;
    f->PixelByte = 4;
    SetRgbChannels(f);
    f->AM = 0; f->AL = 0; f->AW = 0;
    f->NM = 0xFF000000; f->NL = 24; f->NW = 8;
    return 0;
}

int MakeARGB8888PixelFormat(PixelFormat *f)
{
    f->ColorBitDepth = 32;
    f->PixelByte = 4;
    SetRgbChannels(f);
    f->AM = 0xFF000000; f->AL = 24; f->AW = 8;
    f->NM = 0;
    return 0;
}

int MakeRGB888PixelFormat(PixelFormat *f)
{
    f->ColorBitDepth = 24;
    f->PixelByte = 3;
    SetRgbChannels(f);
    f->AM = 0; f->AL = 0; f->AW = 0;
    f->NM = 0;
    return 0;
}

PixelFormat *RecalcNoneMask(PixelFormat *f)
{
    if (f->RW + f->GW + f->BW + f->AW == f->ColorBitDepth) f->NM = 0;
    else f->NM = DepthMask(f->ColorBitDepth) & ~(f->RM | f->GM | f->BM | f->AM);
    return f;
}

int IsSamePixelFormat(const PixelFormat *a, const PixelFormat *b)
{
    return a->ColorBitDepth == b->ColorBitDepth && a->RM == b->RM && a->GM == b->GM &&
           a->BM == b->BM && a->AM == b->AM;
}

uint32_t EncodePixel(const PixelFormat *f, int red, int green, int blue, int alpha)
{
    if (f->PixelByte == 1) return NearestPaletteIndex(f->Palette, red, green, blue);
    uint32_t v = ShiftLeft(FitChannel(red, f->RW), f->RL) | ShiftLeft(FitChannel(green, f->GW), f->GL) |
                 ShiftLeft(FitChannel(blue, f->BW), f->BL) | f->NM;
    if (f->AW != 0) v |= ShiftLeft(FitChannel(alpha, f->AW), f->AL);
    return v;
}

int DecodePixel(const PixelFormat *f, uint32_t value, int *red, int *green, int *blue, int *alpha)
{
    if (red) *red = DecodeChannel(value, f->RM, f->RL, f->RW);
    if (green) *green = DecodeChannel(value, f->GM, f->GL, f->GW);
    if (blue) *blue = DecodeChannel(value, f->BM, f->BL, f->BW);
    if (alpha) *alpha = DecodeChannel(value, f->AM, f->AL, f->AW);
    return 0;
}

// A channel taken out of the source and moved to the destination's width by
// shifting alone: widening leaves the new low bits zero.
static uint32_t MoveChannel(uint32_t value, uint32_t mask, int position, int srcWidth, int dstWidth)
{
    uint32_t v = (value & mask) >> position;
    int d = srcWidth - dstWidth;
    return d > 0 ? ShiftRight(v, d) : ShiftLeft(v, -d);
}

uint32_t ConvertPixelValue(const PixelFormat *dst, const PixelFormat *src, uint32_t value)
{
    uint32_t r = MoveChannel(value, src->RM, src->RL, src->RW, dst->RW);
    uint32_t g = MoveChannel(value, src->GM, src->GL, src->GW, dst->GW);
    uint32_t b = MoveChannel(value, src->BM, src->BL, src->BW, dst->BW);
    uint32_t a = src->AW == 0 ? dst->AM >> dst->AL
                              : MoveChannel(value, src->AM, src->AL, src->AW, dst->AW);
    return ShiftLeft(r, dst->RL) | ShiftLeft(g, dst->GL) | ShiftLeft(b, dst->BL) |
           ShiftLeft(a, dst->AL) | dst->NM;
}
