// The flat triangle drawn plainly: every pixel of every span tested against
// the source and drawn through the pixel rules (pixel_rules.h), one at a
// time. The triangle's own rules beside the blits': the key is the source's
// whole stored value; an alpha source under transparency leaves alpha 0 alone
// in modes 0 to 3 (in mode 4 it weighs by it) and draws alpha 255 opaque;
// without transparency it always weighs by its alpha; there are no shortcut
// forms; and a palette source subtracts at parameter 0.
#include "memimg/pixel_rules.h"
#include "memimg/triangle2d_setup.h"
#include <string.h>

namespace {

uint32_t ReadBytes(const uint8_t *p, int bytes)
{
    uint32_t v = 0;
    memcpy(&v, p, (size_t)bytes);  // little-endian: the low bytes
    return v;
}

}  // namespace

void DrawFlatTriangleReference(FlatTriangleSetup &s, const MEMIMG *dest, const MEMIMG *src, const MEMIMG *blend,
                               int trans, uint32_t mode, int p, uint32_t bright)
{
    const int kind = dest->Kind;
    const int db = kind == MemImgColor16 ? 2 : 4;
    PixelRuleParams pr = {};
    pr.Kind = kind;
    pr.Mode = mode;
    pr.Param = p;
    pr.Bright = bright;
    pr.NoShortcuts = 1;
    pr.RunCoded = 1;  // each pixel's run type says how it is drawn
    int sb = 0;
    if (src) {
        pr.Source = src->PaletteFlag == 1 ? PixelSourcePalette : src->AlphaFlag == 1 ? PixelSourceAlpha : PixelSourcePlain;
        pr.Palette = src->Palette;
        pr.BlendImage = blend != nullptr;
        sb = ReferenceSourcePixelBytes(pr);
    }

    WalkFlatTriangle(s, [&](int32_t row, int32_t xs, int32_t count) {
        uint8_t *line = dest->Pixels + (intptr_t)row * dest->Pitch;
        uint32_t u = 0, v = 0;
        if (src) FlatTriangleTexel(s, xs, row, &u, &v);
        for (int32_t x = xs; x < xs + count; x++, u += (uint32_t)s.dUdx, v += (uint32_t)s.dVdx) {
            uint8_t *at = line + (intptr_t)x * db;
            uint32_t d = ReadBytes(at, db);
            if (!src) {
                d = FillReferencePixel(kind, mode, p, s.colour, d);
                memcpy(at, &d, (size_t)db);
                continue;
            }
            if (u >= (uint32_t)src->Width << 18 || v >= (uint32_t)src->Height << 18) continue;
            const int tx = (int)(u >> 18), ty = (int)(v >> 18);
            const uint32_t raw = ReadBytes(src->Pixels + (intptr_t)ty * src->Pitch + (intptr_t)tx * sb, sb);
            const int blendValue = blend ? blend->Pixels[(intptr_t)ty * blend->Pitch + tx] : 0;

            // Run type: 0 left alone, 1 drawn without an alpha factor, 2 weighed by the alpha.
            int runType = 1;
            if (pr.Source == PixelSourceAlpha) {
                const uint32_t a = kind == MemImgColor16 ? raw >> 16 & 0xFF : raw >> 24;
                if (!trans) runType = 2;
                else if (a == 255) runType = 1;
                else runType = a == 0 && mode != 4 ? 0 : 2;
            } else if (trans) {
                const uint32_t key = pr.Source == PixelSourcePalette ? raw : kind == MemImgColor16 ? raw & 0xFFFF : raw;
                if (key == src->TransColor) runType = 0;
            }
            if (runType == 0) continue;
            if (mode == 3 && p == 0) {
                // Only palette sources get here: every contribution is 0.
                d = kind == MemImgColor16 ? PackedSubtract16(0, d) : PackedSubtract32(0, d);
            } else {
                d = ReferencePixel(pr, raw, blendValue, runType, d);
            }
            memcpy(at, &d, (size_t)db);
        }
    });
}
