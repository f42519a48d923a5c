/*
 * Draws one cached glyph cell onto a memory image of depth 8, 16 or 32. DrawSoftwareGlyph checks
 * the image against the bytes per pixel that the font type needs. It clips the glyph's box, turned
 * for vertical text, to the clip and the image. It then either runs every pixel through
 * ReferencePixel or fills a SoftTextJob for the kernel that ChooseSoftTextKernel picks by depth,
 * type, direction and transparency. SoftTextRefusal reports as a message which of those checks an
 * image fails.
 */
#include "font/soft_text.h"
#include "core/kernel_settings.h"
#include "font/soft_text_kernels.h"
#include "memimg/memimg_state.h"
#include <string.h>

namespace {

// Kept in 64 bits so that positions far off the image cannot overflow before clipping; Right and
// Bottom are exclusive.
struct Span {
    int64_t Left, Top, Right, Bottom;
};

// Shrinks the span to its intersection with the box; an empty result has Left >= Right or Top >=
// Bottom.
void Cut(Span &a, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    if (a.Left < left) a.Left = left;
    if (a.Top < top) a.Top = top;
    if (a.Right > right) a.Right = right;
    if (a.Bottom > bottom) a.Bottom = bottom;
}

uint32_t GlyphValue(const SoftGlyph &g, int i, int r)
{
    const uint8_t *row = g.Cell + (intptr_t)r * g.Pitch;
    // Type 0 cells are 1 bit per pixel, most significant first; the other types use a byte per
    // pixel.
    return g.Type == 0 ? row[i / 8] >> (7 - i % 8) & 1 : row[i];
}

void Put(uint8_t *p, int bytes, uint32_t v)
{
    // Writes the low byte first, for the given number of bytes.
    for (int k = 0; k < bytes; k++) p[k] = (uint8_t)(v >> 8 * k);
}

// The pixel rules one pixel at a time: the value written for cache value v,
// or nothing where the pixel keeps its value.
bool ReferencePixel(uint8_t *p, int depth, int type, uint32_t v, uint32_t c, uint32_t e)
{
    const int bytes = SoftTextPixelBytes(depth, type);
    if (type == 0 || type == 1) {
        // Types 0 and 1: a value of 0 leaves the pixel, 1 writes the body colour and any other
        // value the edge colour, whose top byte is dropped at depth 32.
        if (v == 0) return false;
        uint32_t value = v == 1 ? c : e;
        if (depth == 32 && v != 1) value &= 0x00FFFFFF;
        Put(p, bytes, value);
        return true;
    }
    // The alpha goes to byte 2 at depth 16 and byte 3 at depth 32.
    const int alphaShift = depth == 16 ? 16 : 24;
    const uint32_t colourMask = depth == 16 ? 0xFFFF : 0xFFFFFF;
    if (type == 2) {
        if (v == 0) return false;
        // Type 2 uses the body colour with alpha 16 × (level - 1), kept to a byte; cache value 15
        // gives 240.
        Put(p, 4, (c & colourMask) | (16 * v & 0xFF) << alphaShift);
        return true;
    }
    // Type 3 holds body level - 1 in the low nibble and edge level - 1 in the high nibble.
    const int b = v & 15, edgeLevel = v >> 4;
    // A full body is opaque body colour, whatever the edge.
    if (b == 15) {
        Put(p, 4, (c & colourMask) | 255u << alphaShift);
    } else if (b > 0) {
        // The alpha is the body's 16b plus the edge's share of the rest, and t is the body's
        // weight out of 256; b 8 with edge 4 gives a = 128 + 28 = 156 and t = 32768 / 156 = 210.
        const int a = 16 * b + (15 - b) * edgeLevel;
        const int t = edgeLevel == 0 ? 256 : b * 4096 / a;
        // Channels: 5, 6, 5 bits at depth 16; 8 each at depth 32.
        const int shifts16[3] = {11, 5, 0}, widths16[3] = {31, 63, 31};
        uint32_t colour = 0;
        for (int k = 0; k < 3; k++) {
            const int shift = depth == 16 ? shifts16[k] : 16 - 8 * k, mask = depth == 16 ? widths16[k] : 255;
            const int cc = (int)(c >> shift) & mask, ec = (int)(e >> shift) & mask;
            const int diff = (cc - ec) * t;
            const int mixed = ec + (diff >= 0 ? diff / 256 : -((-diff + 255) / 256));  // rounds down
            colour |= (uint32_t)mixed << shift;
        }
        // At depth 16, three bytes: the two colour bytes and the alpha in byte 2.
        Put(p, depth == 16 ? 3 : 4, colour | (uint32_t)a << alphaShift);
    } else if (edgeLevel > 0) {
        // No body, only edge: the edge colour with alpha 16 × edge level.
        Put(p, 4, (e & colourMask) | (uint32_t)(16 * edgeLevel) << alphaShift);
    } else {
        return false;
    }
    return true;
}

void DrawReference(MEMIMG *target, const Span &area, int depth, int vertical, int trans, const SoftGlyph &g,
                   int64_t x, int64_t y, uint32_t body, uint32_t edge)
{
    const int bytes = SoftTextPixelBytes(depth, g.Type);
    for (int r = 0; r < g.Height; r++)
        for (int i = 0; i < g.Width; i++) {
            const int64_t tx = vertical ? x - r : x + i, ty = vertical ? y + i : y + r;
            if (tx < area.Left || tx >= area.Right || ty < area.Top || ty >= area.Bottom) continue;
            uint8_t *p = target->Pixels + (intptr_t)ty * target->Pitch + (intptr_t)tx * bytes;
            // Where the rule writes nothing, an opaque draw (trans 0) zeroes the pixel.
            if (!ReferencePixel(p, depth, g.Type, GlyphValue(g, i, r), body, edge) && !trans) memset(p, 0, bytes);
        }
}

}  // namespace

int SoftTextPixelBytes(int depth, int type)
{
    switch (depth) {
    // Depth 8 takes only types 0 and 1; 0 marks a depth and type that cannot be drawn.
    case 8: return type < 2 ? 1 : 0;
    // At 16 bits the grey types need 4 bytes, for the colour and the alpha.
    case 16: return type < 2 ? 2 : 4;
    case 32: return 4;
    default: return 0;
    }
}

int SoftTextTargetDepth(const MEMIMG *target)
{
    if (!target || !target->Pixels || !target->Format) return 0;
    if (target->Kind != MemImgColor16 && target->Kind != MemImgColor32) return 0;
    // A one-byte format of either kind counts as depth 8.
    if (target->Format->PixelByte == 1) return 8;
    return target->Kind == MemImgColor16 ? 16 : 32;
}

const char *SoftTextRefusal(const MEMIMG *target, int type)
{
    if (!target || !target->Pixels || !target->Format) return "文字の描画先のイメージがありません\n";
    const int depth = SoftTextTargetDepth(target);
    if (!depth) return "文字の描画先のイメージの形式には描画できません\n";
    if (type < 0 || type > 3) return "フォントのタイプが不正なため文字を描画できません\n";
    const int bytes = SoftTextPixelBytes(depth, type);
    if (!bytes) return "８ビットカラーの描画先にはアンチエイリアスフォントの文字を描画できません\n";
    // The image's pixel size must equal the size the depth and type call for.
    if (bytes != target->Format->PixelByte)
        return "文字の描画先のイメージのピクセルの大きさがフォントのタイプに合わないため描画できません\n";
    return nullptr;
}

void DrawSoftwareGlyph(MEMIMG *target, const IntRect *clip, int depth, int vertical, int trans, const SoftGlyph &g,
                       int64_t x, int64_t y, uint32_t body, uint32_t edge)
{
    // A layout of another pixel size than the image's would be written past
    // its rows.
    const int bytes = SoftTextPixelBytes(depth, g.Type);
    if (!bytes || g.Type < 0 || g.Type > 3 || !target || !target->Pixels || !target->Format ||
        target->Format->PixelByte != bytes)
        return;
    if (g.Width <= 0 || g.Height <= 0) return;

    // The glyph's box on the target; turned, its rows become columns from x leftwards.
    Span s = vertical ? Span{x - (g.Height - 1), y, x + 1, y + g.Width} : Span{x, y, x + g.Width, y + g.Height};
    // The caller's clip is applied first, then the image's bounds.
    if (clip) Cut(s, clip->left, clip->top, clip->right, clip->bottom);
    Cut(s, 0, 0, target->Width, target->Height);
    if (s.Left >= s.Right || s.Top >= s.Bottom) return;

    // The reference path is handed the clipped span and the unclipped origin, and tests each pixel
    // against the span itself.
    if (Kernels.Reference) {
        DrawReference(target, s, depth, vertical, trans, g, x, y, body, edge);
        return;
    }
    SoftTextJob j;
    // Dst is the clipped box's top-left pixel on the image.
    j.Dst = target->Pixels + (intptr_t)s.Top * target->Pitch + (intptr_t)s.Left * bytes;
    j.DstPitch = target->Pitch;
    j.Columns = (int)(s.Right - s.Left);
    j.Rows = (int)(s.Bottom - s.Top);
    // Room is the number of pixels from the box's left to the image's right edge.
    j.Room = (int)(target->Width - s.Left);
    j.Cell = g.Cell;
    j.CellPitch = g.Pitch;
    // I0 and R0 are the glyph column and row of the clipped box's first pixel. Turned, the
    // target's rows walk the glyph's columns and its glyph rows count leftwards from x.
    // Horizontally, x = -3 clipped at 0 gives I0 = 3.
    j.I0 = (int)(vertical ? s.Top - y : s.Left - x);
    j.R0 = (int)(vertical ? x - s.Left : s.Top - y);
    j.Body = body;
    j.Edge = edge;
    // The kernel's depth index is 0 for 8 bits, 1 for 16 and 2 for 32.
    ChooseSoftTextKernel(depth == 8 ? 0 : depth == 16 ? 1 : 2, g.Type, vertical, trans)(j);
}
