/*
 * Derives a MEMIMG's two extras from its pixels: the transparency run codes and the premultiplied
 * copy of an alpha image. RefreshMEMIMGExtras first marks both stale, then rebuilds them only
 * after a whole-image store into a colour image that has a run-code buffer. ClassOf chooses once
 * per image how a pixel is judged, PixelClass::Of gives one pixel's run type, and
 * BuildTransRunCodes groups equal types into runs.
 */
#include "memimg/run_codes.h"
#include <initializer_list>
#include <string.h>

namespace {

// The run type of pixel x of a row: decided by the alpha byte alone in alpha
// images, else by the key (compared as the blit compares it: the index byte,
// the 16-bit word or the whole 32-bit value).
struct PixelClass {
    // AlphaByte is the alpha's byte offset within the 4-byte pixel; -1 means the pixel is compared
    // against Key instead.
    int Bytes, AlphaByte;  // AlphaByte -1: keyed image
    uint32_t Key;
    int Of(const uint8_t *row, int x) const
    {
        const uint8_t *p = row + (intptr_t)x * Bytes;
        if (AlphaByte >= 0) {
            uint8_t a = p[AlphaByte];
            return a == 0 ? RunCodeSkip : a == 255 ? RunCodeOpaque : RunCodeTranslucent;
        }
        uint32_t v = 0;
        // Only Bytes bytes go into the zeroed value, so 1- and 2-byte pixels meet a key masked to
        // the same width by ClassOf.
        memcpy(&v, p, (size_t)Bytes);
        return v == Key ? RunCodeSkip : RunCodeOpaque;
    }
};

PixelClass ClassOf(const MEMIMG *img)
{
    PixelClass c;
    // The palette test comes first, so a palette image is keyed by index even when its alpha flag
    // is set.
    if (img->PaletteFlag == 1) {
        c = {1, -1, img->TransColor & 0xFF};
    } else if (img->AlphaFlag == 1) {
        // Alpha images store 4 bytes per pixel in both kinds; a 16-bit one keeps its alpha at byte
        // 2, above the colour word.
        c = {4, img->Kind == MemImgColor16 ? 2 : 3, 0};
    } else if (img->Kind == MemImgColor16) {
        c = {2, -1, img->TransColor & 0xFFFF};
    } else {
        c = {4, -1, img->TransColor};
    }
    return c;
}

}  // namespace

void BuildTransRunCodes(MEMIMG *img)
{
    const PixelClass cls = ClassOf(img);
    uint8_t *out = img->RunCodes;
    const uint8_t *row = img->Pixels;
    for (int y = 0; y < img->Height; y++, row += img->Pitch) {
        int x = 0;
        while (x < img->Width) {
            const int type = cls.Of(row, x);
            int length = 1;
            while (length < 64 && x + length < img->Width && cls.Of(row, x + length) == type) length++;
            *out++ = (uint8_t)(type * 64 + length - 1);
            x += length;
        }
        *out++ = RunCodeLineEnd;
    }
}

void BuildPremultipliedCopy(MEMIMG *img)
{
    const uint8_t *row = img->Pixels;
    uint8_t *out = img->Premultiplied;
    for (int y = 0; y < img->Height; y++, row += img->Pitch, out += img->Pitch) {
        for (int x = 0; x < img->Width; x++) {
            uint32_t v, r;
            memcpy(&v, row + 4 * x, 4);
            if (img->Kind == MemImgColor16) {
                const uint32_t a = v >> 16 & 0xFF, word = v & 0xFFFF;
                r = a << 16;
                // Each masked field is scaled in place by a/256 and masked again. For example, red
                // 0xF800 at a = 128 gives 0x7C00, which masks to 0x7800.
                for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) r |= (((word & m) * a) >> 8) & m;
            } else {
                const uint32_t a = v >> 24;
                r = a << 24;
                // Each colour byte is scaled by a/256, so 200 at alpha 128 becomes 100.
                for (int shift = 0; shift < 24; shift += 8) r |= ((((v >> shift) & 0xFF) * a) >> 8) << shift;
            }
            memcpy(out + 4 * x, &r, 4);
        }
    }
}

void RefreshMEMIMGExtras(MEMIMG *img, int width, int height)
{
    // Clearing both flags first means every early return leaves the extras stale.
    img->PremultipliedValid = 0;
    img->RunCodesValid = 0;
    // The extras always describe the whole image from its first row.
    if (width != img->Width || height != img->Height) return;
    if (img->Kind != MemImgColor16 && img->Kind != MemImgColor32) return;
    // Without a run-code buffer, neither extra is rebuilt, even when a premultiplied buffer
    // exists.
    if (!img->RunCodes) return;
    img->RunCodesValid = 1;
    if (img->AlphaFlag == 1 && img->Premultiplied) {
        img->PremultipliedValid = 1;
        BuildPremultipliedCopy(img);
    }
    BuildTransRunCodes(img);
}
