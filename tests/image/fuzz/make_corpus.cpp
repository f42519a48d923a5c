// Writes the seed corpus of the conversion fuzz target under the given
// directory (convert/): every exact pair with and without its key, the key
// with equal layouts, formats with unused bits and channels of 31 and 32 bits,
// the MEMIMG formats, palettes, the options one by one, and rectangles with
// far corners.
#include "convert_case.h"
#include "fuzz_support.h"
#include <string.h>

namespace {

FuzzFormat Named(int maker)
{
    FuzzFormat f;
    memset(&f, 0, sizeof f);
    f.Maker = (uint8_t)maker;
    f.PaletteSeed = (uint8_t)(maker * 7 + 1);
    return f;
}

FuzzFormat Masks(int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    FuzzFormat f = Named(FuzzFormatMasks);
    f.Depth = (uint8_t)depth;
    f.Masks[0] = r, f.Masks[1] = g, f.Masks[2] = b, f.Masks[3] = a;
    return f;
}

ConvertCase Case(const FuzzFormat &src, const FuzzFormat &dst)
{
    ConvertCase c;
    memset(&c, 0, sizeof c);
    c.Src = src;
    c.Dst = dst;
    c.Alpha = Named(FuzzFormatRGB888);
    c.Width = 20, c.Height = 4;
    c.Left = 1, c.Top = 1, c.RectWidth = 17, c.RectHeight = 2;
    c.DstX = 2, c.DstY = 1;
    c.SrcPad = 3, c.DstPad = 1, c.AlphaPad = 2;
    c.Key = 0x00FF00FF;
    c.PixelSeed = 12345;
    c.Simd = 2, c.Mmx = 1;
    return c;
}

bool Save(const std::string &dir, const ConvertCase &c) { return SaveFuzzSeed(dir, &c, sizeof c); }

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = FuzzSeedDir(argc, argv, "convert");
    if (dir.empty()) return 2;
    bool ok = true;

    const int named[] = {FuzzFormatPal8,    FuzzFormatGray8,    FuzzFormatXRGB8888, FuzzFormatARGB8888,
                         FuzzFormatRGB888,  FuzzFormatRGB565,   FuzzFormatRGB555,   FuzzFormatARGB1555,
                         FuzzFormatARGB4444, FuzzFormatStandard + 1, FuzzFormatStandard + 3, FuzzFormatStandard + 5,
                         FuzzFormatStandard + 8};
    for (int s : named)
        for (int d : named) {
            ConvertCase c = Case(Named(s), Named(d));
            c.KeyToAlpha = 1;
            c.KeyFrom = 2;
            ok &= Save(dir, c);
            if ((s + d) % 3 == 0) {
                c.KeyToAlpha = 0;
                c.Mirror = 1;
                ok &= Save(dir, c);
            }
        }

    // Unused bits above the colours, with the key; wide channels into a palette.
    ConvertCase unused = Case(Masks(16, 0x0F00, 0x00F0, 0x000F, 0), Masks(16, 0x0F00, 0x00F0, 0x000F, 0x1000));
    unused.KeyToAlpha = 1;
    unused.KeyFrom = 2;
    ok &= Save(dir, unused);
    unused.Src = Masks(24, 0x3F0000, 0xFF00, 0xFF, 0);
    unused.Dst = Masks(24, 0x3F0000, 0xFF00, 0xFF, 0x400000);
    ok &= Save(dir, unused);
    ok &= Save(dir, Case(Masks(32, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0), Named(FuzzFormatPal8)));
    ok &= Save(dir, Case(Masks(32, 0x7FFFFFFF, 0xFFFFFFFE, 0x80000000, 0), Named(FuzzFormatPal8)));
    ok &= Save(dir, Case(Masks(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000), Named(FuzzFormatARGB8888)));
    ok &= Save(dir, Case(Masks(16, 0xF800, 0, 0x001F, 0), Named(FuzzFormatXRGB8888)));

    // The options one by one over a conversion that narrows.
    for (int option = 0; option < 8; option++) {
        ConvertCase c = Case(Named(FuzzFormatARGB8888), Named(FuzzFormatARGB4444));
        c.UseAlpha = option == 0;
        c.Dither = option == 1 ? 1 : option == 2 ? 2 : 0;
        c.ZeroColor = option == 3;
        c.AlphaFromRed = option == 4;
        c.SkipKey = option == 5;
        c.KeyFrom = option == 5 ? 1 : 0;
        c.Remap = option == 6;
        c.SamePalette = option == 7;
        ok &= Save(dir, c);
    }

    // Far corners: inverted, wrapped or wider than an int.
    const int32_t corners[][4] = {{0, INT32_MIN, 0, 0}, {INT32_MIN, 0, INT32_MAX, 1}, {0, -2, 1, INT32_MAX}, {3, 0, 1, 4}};
    for (const auto &k : corners) {
        ConvertCase c = Case(Named(FuzzFormatXRGB8888), Named(FuzzFormatRGB565));
        c.RawRect = 1;
        memcpy(c.Corners, k, sizeof c.Corners);
        ok &= Save(dir, c);
    }
    return ok ? 0 : 1;
}
