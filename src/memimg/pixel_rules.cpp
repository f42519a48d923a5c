/*
 * Computes in plain arithmetic, pixel by pixel, the values the specialised draw loops must match.
 * ReferencePixel applies source lookup, transparency, factors, bright and blend mode in that
 * order. ReferenceDrawRow walks a row through it and pairs the 16-bit special add and subtract
 * pixels as those loops do. The packed and saturating helpers repeat the kernels' bit tricks, low
 * bits included. FillReferencePixel and StretchReferencePixel drive ReferencePixel with the
 * settings of the fill and stretched-blit families.
 */
#include "memimg/pixel_rules.h"
#include "memimg/blend_tables.h"
#include "memimg/memimg.h"
#include <string.h>

namespace {

// Channels in their native widths: 5-6-5 for 16-bit pixels, 8-8-8 for 32-bit.
struct Channels {
    // 64-bit so that a channel times its factors and the parameter stays exact.
    int64_t c[3];  // red, green, blue
};

Channels Split(int kind, uint32_t v)
{
    Channels ch;
    if (kind == MemImgColor16) {
        ch.c[0] = (v >> 11) & 31;
        ch.c[1] = (v >> 5) & 63;
        ch.c[2] = v & 31;
    } else {
        ch.c[0] = (v >> 16) & 255;
        ch.c[1] = (v >> 8) & 255;
        ch.c[2] = v & 255;
    }
    return ch;
}

// top: the 32-bit pixel's byte 3 (ignored for 16-bit pixels).
uint32_t Join(int kind, const Channels &ch, uint32_t top)
{
    // 16-bit results are masked to the low half; 32-bit results take byte 3 from top, so callers
    // choose whose top byte survives.
    if (kind == MemImgColor16)
        return (uint32_t)(ch.c[0] << 11 | ch.c[1] << 5 | ch.c[2]) & 0xFFFF;
    return (top & 0xFF000000u) | (uint32_t)(ch.c[0] << 16 | ch.c[1] << 8 | ch.c[2]);
}

int BrightComponent(uint32_t bright, int channel)
{
    // Channel 0 is red (shift 16), 1 green (shift 8), 2 blue (shift 0).
    return (int)(bright >> (16 - 8 * channel)) & 0xFF;
}

int64_t Power256(int n)
{
    // 256 to the n: the scale of n 8-bit factors multiplied together.
    return (int64_t)1 << (8 * n);
}

}  // namespace

uint32_t PackedAdd16(uint32_t s, uint32_t d, int lowBits)
{
    // 0xF7DF clears the low bits of red and green so that carries from blue and green land there.
    // c collects the carries out of blue, green and red, and c - (c >> 5) turns each into ones
    // over its channel, saturating it. Example: s 0x001F, d 0x0001 gives t 0x0020, m 0x1F and
    // result 0x3F: blue 31 and green's low bit left set.
    uint32_t t = (s & 0xF7DF) + (d & 0xF7DF);
    uint32_t c = t & 0x10820;
    uint32_t m = (c - (c >> 5)) & 0xFFFF;
    uint32_t r = t | m;
    // The low-bit term puts back the OR of the two cleared bits.
    if (lowBits) r |= (s | d) & 0x0820;
    return r & 0xFFFF;
}

uint32_t PackedSubtract16(uint32_t s, uint32_t d)
{
    // The guard bits set in d are eaten by any channel that borrows. c keeps the guards that
    // survived, and t & m zeroes each borrowed channel.
    uint32_t t = (d | 0x10820) - (s & 0xF7DF);
    uint32_t c = t & 0x10820;
    uint32_t m = (c - (c >> 5)) & 0xFFFF;
    return t & m & 0xFFFF;
}

uint32_t PackedAdd32(uint32_t s, uint32_t d, int lowBits)
{
    // The same add with 8-bit channels: the low bits of red and green are cleared for the carries,
    // and c - (c >> 8) saturates.
    uint32_t t = (s & 0xFEFEFF) + (d & 0xFEFEFF);
    uint32_t c = t & 0x1010100;
    uint32_t m = c - (c >> 8);
    uint32_t r = t | m;
    if (lowBits) r |= (s | d) & 0x10100;
    return r;
}

uint32_t PackedSubtract32(uint32_t s, uint32_t d)
{
    // The subtract with byte guards; s is masked at byte 3 too.
    uint32_t t = (d | 0x1010100) - (s & 0xFEFEFEFF);
    uint32_t c = t & 0x1010100;
    uint32_t m = c - (c >> 8);
    return t & m;
}

uint32_t PackedAddPair16(uint32_t s, uint32_t d)
{
    // Two pixels at once: bit 16 is also cleared for the low pixel's red carry. The high pixel's
    // red carry leaves the word as k, and subtracting k << 27 wraps round to set that red's five
    // bits.
    uint64_t sum = (uint64_t)(s & 0xF7DEF7DF) + (d & 0xF7DEF7DF);
    uint32_t t = (uint32_t)sum;
    uint32_t k = (uint32_t)(sum >> 32);
    uint32_t c = t & 0x08210820;
    uint32_t m = c - ((c >> 5) | (k << 27));
    return t | m;
}

uint32_t PackedSubtractPair16(uint32_t s, uint32_t d)
{
    uint32_t a = d | 0x08210820, b = s & 0xF7DEF7DF;
    uint32_t t = a - b;
    // The high red's borrow also leaves the word. noBorrow stands in for its guard and keeps bits
    // 27..31 when no borrow happened.
    uint32_t noBorrow = a >= b;
    uint32_t c = t & 0x08210820;
    uint32_t m = (c - (c >> 5)) | (noBorrow ? 0xF8000000u : 0);
    return t & m;
}

uint32_t SaturatedAdd32(uint32_t s, uint32_t d)
{
    // Each of the four bytes, byte 3 included, is summed and clamped at 255.
    uint32_t r = 0;
    for (int i = 0; i < 32; i += 8) {
        uint32_t v = ((s >> i) & 0xFF) + ((d >> i) & 0xFF);
        r |= (v > 255 ? 255 : v) << i;
    }
    return r;
}

uint32_t SaturatedSubtract32(uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; i += 8) {
        // d - s per byte, clamped at 0.
        int v = (int)((d >> i) & 0xFF) - (int)((s >> i) & 0xFF);
        r |= (uint32_t)(v < 0 ? 0 : v) << i;
    }
    return r;
}

int ReferenceSourcePixelBytes(const PixelRuleParams &pr)
{
    // Palette indices take 1 byte and only a plain 16-bit source takes 2. 32-bit sources and
    // 16-bit alpha sources (word plus alpha byte) take 4.
    if (pr.Source == PixelSourcePalette) return 1;
    if (pr.Kind == MemImgColor16 && pr.Source == PixelSourcePlain) return 2;
    return 4;
}

// The 16-bit and 32-bit special forms of add and subtract: an unscaled source
// from a non-alpha image, no blend image, white bright, parameter 255.
static int IsSpecialAddSubtract(const PixelRuleParams &pr)
{
    // Besides the listed conditions, run-coded draws and NoShortcuts also rule the special form
    // out.
    return (pr.Mode == 2 || pr.Mode == 3) && pr.Param == 255 && pr.Source != PixelSourceAlpha &&
           !pr.BlendImage && (pr.Bright & 0xFFFFFF) == 0xFFFFFF && !pr.RunCoded && !pr.NoShortcuts;
}

uint32_t ReferencePixel(const PixelRuleParams &pr, uint32_t raw, int blendValue, int runType,
                        uint32_t dst)
{
    const int kind = pr.Kind;
    const uint32_t mode = pr.Mode;
    const int p = pr.Param;
    const bool c16 = kind == MemImgColor16;
    uint32_t d = c16 ? dst & 0xFFFF : dst;

    // Modes above 4 return dst untouched, unmasked even for 16-bit kinds.
    if (mode > 4) return dst;
    // Blend, add and subtract at parameter 0 change nothing; copy and multiply do not use the
    // parameter here.
    if (mode >= 1 && mode <= 3 && p == 0) return dst;
    // A blend at 255 is computed as a copy.
    const bool asCopy = mode == 0 || (mode == 1 && p == 255);
    const bool white = (pr.Bright & 0xFFFFFF) == 0xFFFFFF;

    // Step 1: the source pixel, transparency, and whether alpha is a factor.
    uint32_t s;
    int alpha = -1;  // -1: alpha is no factor
    if (pr.Source == PixelSourcePalette) {
        uint32_t index = raw & 0xFF;
        // With run codes, the run type alone decides skipping; otherwise the index, not the
        // looked-up colour, is compared with TransKey.
        if (pr.RunCoded ? runType == 0 : (pr.Trans && index == pr.TransKey)) return dst;
        s = c16 ? ((const uint16_t *)pr.Palette)[index] : ((const uint32_t *)pr.Palette)[index];
    } else if (pr.Source == PixelSourcePlain) {
        s = c16 ? raw & 0xFFFF : raw;
        if (pr.RunCoded ? runType == 0 : (pr.Trans && s == pr.TransKey)) return dst;
    } else {
        // 16-bit alpha sources keep alpha in byte 2, 32-bit ones in byte 3.
        int a = (int)(c16 ? (raw >> 16) & 0xFF : raw >> 24);
        s = c16 ? raw & 0xFFFF : raw;
        if (pr.RunCoded) {
            if (runType == 0) return dst;
            // Run type 1 draws the pixel opaque whatever its alpha; only type 2 weighs by it.
            if (runType == 2) alpha = a;
        } else if (pr.Trans) {
            if (a == 0) return dst;
            // With transparency, alpha 0 is skipped and alpha 255 drawn opaque.
            if (a != 255) alpha = a;
        } else if (!(asCopy && !pr.BlendImage && white)) {
            alpha = a;  // a factor whatever its value
        }
    }

    // The factors: the blend value, then the alpha.
    int n = 0;
    // Example: a blend image plus an alpha give n 2 and the product of both, later divided by 256
    // squared.
    int64_t product = 1;
    if (pr.BlendImage) {
        product *= BlendGraphAlphaTable[blendValue & 0xFF];
        n++;
    }
    if (alpha >= 0) {
        product *= alpha;
        n++;
    }

    // Step 2: the bright, except for 16-bit add and subtract whose only factor
    // is the alpha: there the bright follows the alpha scaling.
    Channels sc = Split(kind, s);
    const bool brightAfterAlpha = c16 && (mode == 2 || mode == 3) && alpha >= 0 && !pr.BlendImage;
    // The bright scales each source channel through Mul255Table before the mode is applied.
    if (!white && !brightAfterAlpha)
        for (int i = 0; i < 3; i++) sc.c[i] = Mul255Table[BrightComponent(pr.Bright, i)][sc.c[i]];

    Channels dc = Split(kind, d);
    Channels out;

    // Step 3: the mode.
    if (asCopy) {
        if (n == 0) {
            // A 32-bit white copy keeps the source's top byte; every other copy keeps the
            // destination's.
            if (!c16 && white) return s;  // the whole value, its top byte included
            return Join(kind, sc, d);
        }
        for (int i = 0; i < 3; i++)
            out.c[i] = (dc.c[i] * Power256(n) + (sc.c[i] - dc.c[i]) * product) >> (8 * n);
        return Join(kind, out, d);
    }

    if (mode == 1) {
        const bool nonAlpha = pr.Source != PixelSourceAlpha;
        const bool shortcuts = white && nonAlpha && !pr.RunCoded && !pr.NoShortcuts;
        if (n == 0) {
            if (shortcuts && p == 128) {
                // The average halves both pixels and masks off the bit each channel's shift pushed
                // into the channel below. Example: 32-bit channels 200 and 100 give 100 + 50 =
                // 150.
                if (c16) return ((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF);
                return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F);
            }
            for (int i = 0; i < 3; i++) {
                // Blend64Table is indexed by p >> 2: parameter 200 uses row 50.
                if (c16 && shortcuts) out.c[i] = Blend64Table[p >> 2][sc.c[i]][dc.c[i]];
                else if (c16) out.c[i] = dc.c[i] + SignedMul255(p, (int)(sc.c[i] - dc.c[i]));
                else out.c[i] = (dc.c[i] * 256 + (sc.c[i] - dc.c[i]) * p) >> 8;
            }
            return Join(kind, out, d);
        }
        for (int i = 0; i < 3; i++)
            out.c[i] = (dc.c[i] * Power256(n + 1) + (sc.c[i] - dc.c[i]) * product * p) >> (8 * (n + 1));
        return Join(kind, out, d);
    }

    if (mode == 2 || mode == 3) {
        // The special form adds or subtracts the unscaled source; 32-bit uses the byte-saturating
        // forms when Mmx is set.
        if (IsSpecialAddSubtract(pr)) {
            if (c16) return mode == 2 ? PackedAdd16(s, d, 0) : PackedSubtract16(s, d);
            if (pr.Mmx) return mode == 2 ? SaturatedAdd32(s, d) : SaturatedSubtract32(s, d);
            return mode == 2 ? PackedAdd32(s, d, 0) : PackedSubtract32(s, d);
        }
        Channels scaled;
        for (int i = 0; i < 3; i++) {
            if (n == 0) {
                // With no factors, the parameter scales each channel through Mul255Table. A 16-bit
                // draw whose only factor is alpha applies alpha, then bright, then parameter.
                scaled.c[i] = Mul255Table[p][sc.c[i]];
            } else if (!c16) {
                scaled.c[i] = (sc.c[i] * product * p) >> (8 * (n + 1));
            } else if (brightAfterAlpha) {
                int64_t v = (sc.c[i] * alpha) >> 8;
                if (!white) v = Mul255Table[BrightComponent(pr.Bright, i)][v];
                scaled.c[i] = Mul255Table[p][v];
            } else {
                scaled.c[i] = Mul255Table[p][(sc.c[i] * product) >> (8 * n)];
            }
        }
        // The scaled source has top byte 0, and here the add keeps the low-bit term.
        uint32_t sp = Join(kind, scaled, 0);
        if (c16) return mode == 2 ? PackedAdd16(sp, d, 1) : PackedSubtract16(sp, d);
        return mode == 2 ? PackedAdd32(sp, d, 1) : PackedSubtract32(sp, d);
    }

    // Mode 4, multiply; the parameter is not used.
    for (int i = 0; i < 3; i++) {
        // Each product is divided by the channel's full range. Example: 16-bit red 31 × 31 >> 5 =
        // 30; 32-bit 255 × 255 >> 8 = 254.
        int shift = c16 ? (i == 1 ? 6 : 5) : 8;
        out.c[i] = (sc.c[i] * dc.c[i] * product) >> (shift + 8 * n);
    }
    return Join(kind, out, d);
}

namespace {

uint32_t ReadPixel(const uint8_t *p, int bytes)
{
    // memcpy reads pixels at any alignment, in the machine's byte order.
    if (bytes == 1) return *p;
    if (bytes == 2) {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

void WritePixel(uint8_t *p, int bytes, uint32_t v)
{
    // Destination pixels are only 2 or 4 bytes, so there is no 1-byte write.
    if (bytes == 2) {
        uint16_t w = (uint16_t)v;
        memcpy(p, &w, 2);
    } else {
        memcpy(p, &v, 4);
    }
}

}  // namespace

void ReferenceDrawRow(const PixelRuleParams &pr, const void *src, const uint8_t *blend,
                      const uint8_t *runTypes, void *dst, int count)
{
    const uint8_t *s = (const uint8_t *)src;
    uint8_t *d = (uint8_t *)dst;
    const int sb = ReferenceSourcePixelBytes(pr);
    const int db = pr.Kind == MemImgColor16 ? 2 : 4;
    // One pixel through ReferencePixel: the destination's current value is read, and the result
    // written back in place.
    auto pixel = [&](int x) {
        uint32_t v = ReferencePixel(pr, ReadPixel(s + x * sb, sb), blend ? blend[x] : 0,
                                    runTypes ? runTypes[x] : 0, ReadPixel(d + x * db, db));
        WritePixel(d + x * db, db, v);
    };

    if (pr.Kind != MemImgColor16 || !IsSpecialAddSubtract(pr)) {
        for (int x = 0; x < count; x++) pixel(x);
        return;
    }

    // 16-bit special add and subtract: pairs from the row's left end, one
    // 32-bit word each; a pair with a transparent pixel, and the last pixel of
    // an odd row, are computed one pixel at a time.
    int x = 0;
    // Pairs start at x 0 and step by 2; the left pixel goes in the low half of each word.
    for (; x + 1 < count; x += 2) {
        uint32_t raw0 = ReadPixel(s + x * sb, sb), raw1 = ReadPixel(s + (x + 1) * sb, sb);
        // raw is the index for palette sources, matching the one-pixel rule's comparison; alpha
        // and run-coded sources never reach this loop.
        bool skip0 = pr.Trans && raw0 == pr.TransKey, skip1 = pr.Trans && raw1 == pr.TransKey;
        if (skip0 || skip1) {
            if (!skip0) pixel(x);
            if (!skip1) pixel(x + 1);
            continue;
        }
        uint32_t s0 = raw0, s1 = raw1;
        // Palette entries of the 16-bit kind are 16-bit words.
        if (pr.Source == PixelSourcePalette) {
            s0 = ((const uint16_t *)pr.Palette)[raw0];
            s1 = ((const uint16_t *)pr.Palette)[raw1];
        }
        uint32_t sp = s0 | s1 << 16;
        uint32_t dp = ReadPixel(d + x * 2, 2) | ReadPixel(d + x * 2 + 2, 2) << 16;
        uint32_t r = pr.Mode == 2 ? PackedAddPair16(sp, dp) : PackedSubtractPair16(sp, dp);
        WritePixel(d + x * 2, 2, r & 0xFFFF);
        WritePixel(d + x * 2 + 2, 2, r >> 16);
    }
    // An odd row's last pixel goes through the one-pixel rule.
    if (x < count) pixel(x);
}

uint32_t FillBrightColor(int kind, uint32_t colour, uint32_t bright)
{
    // A white bright returns the colour exactly, upper bits included.
    if ((bright & 0xFFFFFF) == 0xFFFFFF) return colour;
    uint32_t br = (bright >> 16) & 0xFF, bg = (bright >> 8) & 0xFF, bb = bright & 0xFF;
    if (kind == MemImgColor16) {
        uint32_t c = colour & 0xFFFF;
        // Each channel is multiplied by its bright byte and shifted down 8. Example: red 31 with
        // bright 128 gives 15, and a 255 component still takes 31 to 30 when the bright as a whole
        // is not white.
        uint32_t r = ((c >> 11) * br) >> 8, g = (((c & 0x7E0) >> 5) * bg) >> 8, b = ((c & 0x1F) * bb) >> 8;
        return r << 11 | g << 5 | b;
    }
    uint32_t r = (((colour >> 16) & 0xFF) * br) >> 8, g = (((colour >> 8) & 0xFF) * bg) >> 8,
             b = ((colour & 0xFF) * bb) >> 8;
    return (colour & 0xFF000000u) | r << 16 | g << 8 | b;
}

uint32_t FillReferencePixel(int kind, uint32_t mode, int param, uint32_t colour, uint32_t dst)
{
    PixelRuleParams pr = {};
    pr.Kind = kind;
    pr.Source = PixelSourcePlain;
    pr.Mode = mode;
    pr.Param = param;
    pr.Bright = 0xFFFFFF;  // already in the colour
    pr.NoShortcuts = 1;
    // The colour goes in as a plain source with no transparency, blend image or run codes, since
    // pr starts zeroed.
    return ReferencePixel(pr, kind == MemImgColor16 ? colour & 0xFFFF : colour, 0, 0, dst);
}

uint32_t StretchReferencePixel(const PixelRuleParams &params, uint32_t raw, int blendValue, uint32_t dst)
{
    const bool c16 = params.Kind == MemImgColor16;
    const bool white = (params.Bright & 0xFFFFFF) == 0xFFFFFF;
    uint32_t s = c16 ? raw & 0xFFFF : raw;
    // A palette source is looked up here and raw narrowed to the index, which is what the
    // transparency tests compare.
    if (params.Source == PixelSourcePalette) {
        s = c16 ? ((const uint16_t *)params.Palette)[raw & 0xFF] : ((const uint32_t *)params.Palette)[raw & 0xFF];
        raw &= 0xFF;
    }

    // Mode 3's special form, one pixel at a time.
    if (params.Mode == 3 && params.Param == 255 && params.Source != PixelSourceAlpha && !params.BlendImage && white) {
        // The transparency test is done here, since this form does not pass through
        // ReferencePixel.
        if (params.Trans && (params.Source == PixelSourcePalette ? raw : s) == params.TransKey) return dst;
        if (c16) return PackedSubtract16(s, dst & 0xFFFF);
        return params.Mmx ? SaturatedSubtract32(s, dst) : PackedSubtract32(s, dst);
    }

    // Everything else is the run-coded form of the rules, which has none of the
    // shortcut forms, with each pixel's run type taken from its transparency:
    // transparent pixels are left, opaque ones drawn plainly, and an alpha
    // source's other pixels (all of them without transparency) weigh by a.
    int runType = 1;
    if (params.Source == PixelSourceAlpha) {
        const uint32_t a = c16 ? raw >> 16 & 0xFF : raw >> 24;
        // Without transparency every alpha pixel weighs by a, so even a 255 in mode 0 is blended.
        if (!params.Trans) runType = 2;
        else runType = a == 0 ? 0 : a == 255 ? 1 : 2;
    } else if (params.Trans && (params.Source == PixelSourcePalette ? raw : s) == params.TransKey) {
        runType = 0;
    }
    PixelRuleParams runCoded = params;
    // RunCoded turns off the average, Blend64 and special add and subtract forms inside
    // ReferencePixel.
    runCoded.RunCoded = 1;
    return ReferencePixel(runCoded, raw, blendValue, runType, dst);
}
