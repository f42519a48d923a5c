#include "font/text_draw.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "font/font_platform.h"
#include "font/glyph_render.h"
#include "font/soft_text.h"
#include "font/text_cache.h"
#include "font/text_texture.h"
#include "graphics/draw_state.h"
#include <limits.h>
#include <string.h>

namespace {

// A colour multiplied by the draw bright: its pixel value and its bright.
struct TextColour {
    uint32_t Pixel, Bright;
};

// A colour's pixel value in the format own (null: the screen's).
uint32_t EncodeTextPixel(const PixelFormat *own, int red, int green, int blue)
{
    return own ? EncodePixel(own, red, green, blue, 255) : FontPlatform->EncodeColor(red, green, blue);
}

// The pixel value in the format own with the bits of black's (black: its
// value there, the same for every colour of a draw) cleared.
TextColour ShadeColour(uint32_t colour, const PixelFormat *own, uint32_t black)
{
    int c[3] = {0, 0, 0};
    FontPlatform->DecodeColor(colour, &c[0], &c[1], &c[2]);
    const uint32_t bright = Draw.Bright;
    for (int k = 0; k < 3; k++) c[k] = c[k] * (int)(bright >> (16 - 8 * k) & 255) / 255;
    TextColour t;
    t.Pixel = EncodeTextPixel(own, c[0], c[1], c[2]) & ~black;
    t.Bright = 0xFF000000u + (uint32_t)(c[0] << 16) + (uint32_t)(c[1] << 8) + (uint32_t)c[2];
    return t;
}

// The target's format where its depth is not the screen's, else null (the
// screen's values).
const PixelFormat *OwnFormat(const MEMIMG *target, int depth)
{
    return depth != 8 && depth != FontPlatform->ScreenColorDepth() ? target->Format : nullptr;
}

const GlyphEntry *UnitEntry(FontRecord *f, const CharUnit &unit, int font)
{
    const CharIndexEntry &index = f->Index[CharUnitCode(unit)];
    const GlyphEntry *entry = index.Cached ? index.Entry : RenderGlyphsToTextCache(1, &unit, font);
    if (!entry) ExitWithError("テキストキャッシュの作成に失敗しました");
    return entry;
}

void KeepGlyph(GlyphCollection *collect, const SoftGlyph &g, int64_t x, int64_t y, int vertical, int slot)
{
    if (collect->Count == 0) collect->RenderedBefore = Fonts.GlyphsRendered;
    Fonts.Placed[collect->Count++] = {g, x, y, vertical, slot};
    // Whether the boxes can overlap, told as they come, so that blending the
    // glyphs one by one needs no pass of its own over them to know.
    if (vertical) collect->Apart = 0;
    else if (g.Width > 0 && g.Height > 0) {
        if (x < collect->Reach) collect->Apart = 0;
        if (x + g.Width > collect->Reach) collect->Reach = x + g.Width;
    }
}

// Inlined into both entries, so that drawing keeps a loop without the collection.
inline __attribute__((always_inline)) int WalkGlyphString(int mode, int x, int y, int scaleFlag, double scaleX,
                                                          double scaleY, const char *text, uint32_t colour,
                                                          MEMIMG *target, const IntRect *clip, int trans, int font,
                                                          uint32_t edgeColour, int length, int vertical,
                                                          TextExtent *size, GlyphCollection *collect)
{
    if (Draw.GraphicsSuspended || FontPlatform->OutputUnavailable()) return -1;
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    vertical = vertical != 0;

    // Only the texture cache scales; measuring keeps the caller's scales
    // even without the flag.
    if ((mode != 0 && !scaleFlag) || !f->UsesTextureCache) {
        scaleFlag = 0;
        scaleX = scaleY = 1.0;
    }
    const double advanceScale = vertical ? scaleY : scaleX;

    if (!text || !text[0]) return 0;
    const int n = (int)strlen(text);
    if (length == -1 || length > n) length = n;

    // The software cache writes the layout of the target image's own depth,
    // which need not be the screen's (a 16-bit graph on a 32-bit screen).
    // Colours stay the screen's values where the depths agree: a view over a
    // locked screen may carry the screen's own layout under a standard format.
    int depth = 0;
    const PixelFormat *own = nullptr;
    if (mode == 1 && !f->UsesTextureCache) {
        if (const char *reason = SoftTextRefusal(target, f->FontType)) {
            WriteLogText(reason);
            return -1;
        }
        depth = SoftTextTargetDepth(target);
        own = OwnFormat(target, depth);
    }
    // Measuring (mode other than 1) draws nothing, so needs no colours.
    TextColour body = {0, 0}, edge = {0, 0};
    if (mode == 1) {
        const uint32_t black = EncodeTextPixel(own, 0, 0, 0);
        body = ShadeColour(colour, own, black);
        edge = ShadeColour(edgeColour, own, black);
    }
    if (collect) *collect = {0, body.Pixel, edge.Pixel, depth, 0, 1, INT64_MIN};

    int count = 0;
    PrepareStringGlyphs(font, text, length, Fonts.StringUnitBuffer, &count);
    double pen = 0;
    for (int k = 0; k < count; k++) {
        const CharUnit &unit = Fonts.StringUnitBuffer[k];
        const GlyphEntry *entry = UnitEntry(f, unit, font);
        if (mode == 1 && !IsSpaceUnit(unit) && (entry->Width != 0 || entry->Height != 0)) {
            int cx, cy;
            TextCacheCellPosition(f, entry->Slot, &cx, &cy);
            if (f->UsesTextureCache) {
                DrawTextureGlyph(f, entry, cx, cy, x, y, pen, scaleFlag, scaleX, scaleY, vertical, body.Bright,
                                 edge.Bright);
            } else {
                const SoftGlyph g = {f->CacheBitmap + (intptr_t)cy * f->BitmapPitch, f->BitmapPitch, entry->Width,
                                     entry->Height, f->FontType};
                // Turned, the glyph's rows become columns leftwards from its right.
                const int64_t p = WholePen(pen);
                const int64_t gx = vertical ? (int64_t)x + f->LineHeight - entry->OffsetY : (int64_t)x + p + entry->OffsetX;
                const int64_t gy = vertical ? (int64_t)y + p + entry->OffsetX : (int64_t)y + entry->OffsetY;
                if (collect) KeepGlyph(collect, g, gx, gy, vertical, entry->Slot);
                else DrawSoftwareGlyph(target, clip, depth, vertical, trans, g, gx, gy, body.Pixel, edge.Pixel);
            }
        }
        pen += ((double)entry->Advance + f->Spacing) * advanceScale;
    }

    const int advance = WholePen(pen);
    if (size) *size = vertical ? TextExtent{f->LineHeight, advance} : TextExtent{advance, f->LineHeight};
    return advance;
}

}  // namespace

int DrawGlyphString(int mode, int x, int y, int scaleFlag, double scaleX, double scaleY, const char *text,
                    uint32_t colour, MEMIMG *target, const IntRect *clip, int trans, int font, uint32_t edgeColour,
                    int length, int vertical, TextExtent *size)
{
    return WalkGlyphString(mode, x, y, scaleFlag, scaleX, scaleY, text, colour, target, clip, trans, font, edgeColour,
                           length, vertical, size, nullptr);
}

int CollectGlyphString(int x, int y, const char *text, uint32_t colour, MEMIMG *target, int font,
                       uint32_t edgeColour, int vertical, GlyphCollection *collect, TextExtent *size)
{
    *collect = {};
    const FontRecord *f = LookupFontRecord(font);
    if (f && f->UsesTextureCache) return -1;
    return WalkGlyphString(1, x, y, 0, 1.0, 1.0, text, colour, target, nullptr, 1, font, edgeColour, -1, vertical,
                           size, collect);
}

uint32_t ShadedTextPixel(uint32_t colour, const MEMIMG *target)
{
    const int depth = SoftTextTargetDepth(target);
    const PixelFormat *own = depth ? OwnFormat(target, depth) : nullptr;
    return ShadeColour(colour, own, EncodeTextPixel(own, 0, 0, 0)).Pixel;
}

TextExtent MeasureGlyphString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour,
                              int vertical)
{
    TextExtent size = {0, 0};
    DrawGlyphString(0, x, y, 0, 1.0, 1.0, text, colour, nullptr, nullptr, 0, font, edgeColour, -1, vertical, &size);
    return size;
}

int MeasureStringWidth(const char *text, int length, int font, int vertical)
{
    return DrawGlyphString(0, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 0, font, 0, length, vertical, nullptr);
}
