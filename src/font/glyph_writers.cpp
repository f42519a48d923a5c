/*
 * Writes one glyph bitmap into a font's cache in the layout its font type needs. Both writers
 * visit the glyph's inked pixels through ForEachInkedPixel and offset each body pixel by the edge
 * width. For edged types they spread every body pixel over the ForEachEdgeOffset pattern. The
 * software writer stores bytes into the cell that starts at row y. The texture writer stores
 * 16-bit values into the scratch image, turns levels into alpha values with TextureAlphaValue, and
 * returns the rectangle to transfer.
 */
#include "font/glyph_writers.h"
#include "font/text_cache.h"
#include <string.h>

// Each string holds a (2e + 1)-square mask row by row, for e = 2, 3 and 4, in the order
// ForEachEdgeOffset reads it.
const char *const GlyphEdgeMasks[3] = {
    "01110"
    "11111"
    "11111"
    "11111"
    "01110",

    "0001000"
    "0111110"
    "0111110"
    "1111111"
    "0111110"
    "0111110"
    "0001000",

    "001111100"
    "011111110"
    "111111111"
    "111111111"
    "111111111"
    "111111111"
    "111111111"
    "011111110"
    "001111100",
};

namespace {

inline int MonoPixel(const GlyphBitmap &g, int i, int r)
{
    // Bit i of row r, most significant bit first; pixel 10 is bit 5 of byte 1.
    return g.Bits[(intptr_t)r * g.Pitch + (i >> 3)] >> (7 - (i & 7)) & 1;
}

// A level from the system is 0..16; anything above counts as full.
inline int GrayLevel(const GlyphBitmap &g, int i, int r)
{
    int level = g.Bits[(intptr_t)r * g.Pitch + i];
    return level > 16 ? 16 : level;
}

// Calls body(i, r, value) for every pixel of the glyph that has ink: value 1
// for a set mono bit, the level for a grey one.
template <class Body>
void ForEachInkedPixel(const GlyphBitmap &g, Body body)
{
    for (int r = 0; r < g.Height; r++)
        for (int i = 0; i < g.Width; i++) {
            int v = g.Gray ? GrayLevel(g, i, r) : MonoPixel(g, i, r);
            if (v) body(i, r, v);
        }
}

// All colour-channel bits set and no alpha: transparent white, the scratch's empty value.
uint16_t ChannelMask(const PixelFormat &format) { return (uint16_t)(format.RM | format.GM | format.BM); }

uint16_t *ScratchPixel(GraphImage &s, int x, int y)
{
    // Pitch counts bytes, so the row is found on a byte pointer before stepping x 16-bit pixels.
    return (uint16_t *)((uint8_t *)s.Pixels + (intptr_t)y * s.Pitch) + x;
}

}  // namespace

uint16_t TextureAlphaValue(const PixelFormat &format, int v)
{
    const int shift = format.AW + format.AL - 4;
    // Shifting v left and subtracting 1 leaves v - 1 above the shift and all ones below it; with
    // shift 12, v 16 gives 0xFFFF and v 1 gives 0x0FFF. The channel mask is then ORed in.
    return (uint16_t)((((uint32_t)v << (shift > 0 ? shift : 0)) - 1) | ChannelMask(format));
}

void WriteGlyphToSoftwareCache(FontRecord *f, int y, const GlyphBitmap &g)
{
    const int pitch = f->BitmapPitch, e = GlyphEdgeWidth(f);
    uint8_t *cell = f->CacheBitmap + (intptr_t)y * pitch;
    // Type 0 is mono, 1 edged mono, 2 grey; any other value, type 3 included, takes the edged grey
    // layout.
    switch (f->FontType) {
    case 0: {
        // The rows as they come, bit order unchanged.
        const int n = g.Pitch < pitch ? g.Pitch : pitch;
        for (int r = 0; r < g.Height; r++) memcpy(cell + (intptr_t)r * pitch, g.Bits + (intptr_t)r * g.Pitch, n);
        break;
    }
    case 2:
        // Levels 1..16 are stored as 0..15.
        ForEachInkedPixel(g, [&](int i, int r, int level) { cell[(intptr_t)r * pitch + i] = (uint8_t)(level - 1); });
        break;
    case 1:
        ForEachInkedPixel(g, [&](int i, int r, int) {
            const int x = e + i, row = e + r;
            cell[(intptr_t)row * pitch + x] = 1;
            ForEachEdgeOffset(e, [&](int m, int n) {
                uint8_t &b = cell[(intptr_t)(row + n) * pitch + x + m];
                // An edge mark never overwrites body; a body pixel written later overwrites an
                // edge mark.
                if (b != 1) b = 2;
            });
        });
        break;
    default:
        ForEachInkedPixel(g, [&](int i, int r, int level) {
            const int x = e + i, row = e + r, v = level - 1;
            // The body's level - 1 fits the low nibble because levels are capped at 16.
            cell[(intptr_t)row * pitch + x] |= (uint8_t)v;
            ForEachEdgeOffset(e, [&](int m, int n) {
                uint8_t &b = cell[(intptr_t)(row + n) * pitch + x + m];
                // Each neighbour's high nibble keeps the largest body value that reaches it;
                // levels 6 and then 13 leave 12 there.
                if (b >> 4 < v) b = (uint8_t)((b & 0x0F) | v << 4);
            });
        });
        break;
    }
}

void WriteGlyphToTextureScratch(FontRecord *f, const GlyphBitmap &g, IntRect *transfer)
{
    GraphImage &s = f->Scratch;
    // rgb is the transparent-white background value and a is the alpha mask; mono pixels become
    // one or the other.
    const uint16_t rgb = ChannelMask(s.Format), a = (uint16_t)s.Format.AM;
    const int cell = f->CellSize, e = GlyphEdgeWidth(f);
    switch (f->FontType) {
    // For types 0 and 2 the transfer covers the whole cell, not just the glyph's box.
    case 0:
    case 2:
        for (int r = 0; r < g.Height; r++)
            for (int i = 0; i < g.Width; i++) {
                uint16_t v;
                if (g.Gray) {
                    int level = GrayLevel(g, i, r);
                    v = level ? TextureAlphaValue(s.Format, level) : rgb;
                } else {
                    v = MonoPixel(g, i, r) ? (uint16_t)(a | rgb) : rgb;
                }
                *ScratchPixel(s, i, r) = v;
            }
        *transfer = {0, 0, cell, cell};
        return;
    case 1:
        // Edged types write the body in the left half at (e + i, e + r) and the edge CellSize to
        // its right, where an edge pixel turns opaque white only if it is not opaque already.
        ForEachInkedPixel(g, [&](int i, int r, int) {
            *ScratchPixel(s, e + i, e + r) = a | rgb;
            ForEachEdgeOffset(e, [&](int m, int n) {
                uint16_t &p = *ScratchPixel(s, cell + e + i + m, e + r + n);
                if (!(p & a)) p = a | rgb;
            });
        });
        break;
    default:
        ForEachInkedPixel(g, [&](int i, int r, int level) {
            *ScratchPixel(s, e + i, e + r) = (uint16_t)level;
            ForEachEdgeOffset(e, [&](int m, int n) {
                uint16_t &p = *ScratchPixel(s, cell + e + i + m, e + r + n);
                // Edge coverage combines as independent coverage, 16 - new = (16 - old)(16 -
                // level)/16; old 8 and level 8 give (256 - 64)/16 = 12.
                p = (uint16_t)((256 - (16 - p) * (16 - level)) / 16);
            });
        });
        // Raw levels become scratch values in both halves.
        for (int r = 0; r < g.Height + 2 * e; r++)
            for (int half = 0; half <= cell; half += cell)
                for (int i = 0; i < g.Width + 2 * e; i++) {
                    // Within the glyph's box and edge in both halves, nonzero levels become alpha
                    // values and zeros become transparent white.
                    uint16_t &p = *ScratchPixel(s, half + i, r);
                    p = p ? TextureAlphaValue(s.Format, p) : rgb;
                }
        break;
    }
    *transfer = {0, 0, g.Width + 2 * e, g.Height + 2 * e};
}
