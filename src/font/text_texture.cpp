#include "font/text_texture.h"
#include "font/font_platform.h"
#include "font/text_draw.h"
#include "graphics/draw_state.h"

namespace {

// Positions are worked out wide and handed to the draws within an int.
inline int Pixel(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int)v; }
inline float Corner(int64_t v) { return (float)v - 0.5f; }

// One graph of a glyph: the edge graph or the cache graph, its width and the
// bright it is drawn in.
struct GlyphLayer {
    int Graph;
    int64_t Width;
    uint32_t Bright;
};

}  // namespace

void DrawTextureGlyph(const FontRecord *f, const GlyphEntry *entry, int cx, int cy, int x, int y, double pen,
                      int scaled, double scaleX, double scaleY, int vertical, uint32_t bodyBright,
                      uint32_t edgeBright)
{
    const FontPlatformCalls &p = *FontPlatform;
    const int blendGraph = Draw.BlendGraph, borderParam = Draw.BorderParam, borderRange = Draw.BorderRange;
    const uint32_t bright = Draw.Bright;
    p.SelectBlendGraph(-1, 0, 0);

    // The edge under the body; the cache graph of an edged font holds the
    // edges in its right half, which is the edge graph.
    const bool edged = (f->FontType & FontTypeEdge) != 0;
    GlyphLayer layers[2];
    int count = 0;
    if (edged) layers[count++] = {f->EdgeGraph, f->CacheWidth, edgeBright};
    layers[count++] = {f->CacheGraph, (int64_t)f->CacheWidth * (edged ? 2 : 1), bodyBright};

    const int64_t w = entry->Width, h = entry->Height, ox = entry->OffsetX, oy = entry->OffsetY;
    const int64_t P = WholePen(pen);
    if (!vertical) {
        const int64_t x1 = scaled ? x + (int64_t)WholePen(scaleX * (double)ox + pen) : x + P + ox;
        const int64_t y1 = scaled ? y + (int64_t)WholePen(scaleY * (double)oy) : y + oy;
        const int64_t x2 = x1 + WholePen(scaleX * (double)w), y2 = y1 + WholePen(scaleY * (double)h);
        for (int k = 0; k < count; k++) {
            p.SetBright(layers[k].Bright);
            if (scaled)
                p.DrawGraphPartStretched(Pixel(x1), Pixel(y1), Pixel(x2), Pixel(y2), cx, cy, (int)w, (int)h,
                                         layers[k].Graph, 1);
            else
                p.DrawGraphPart(Pixel(x1), Pixel(y1), cx, cy, (int)w, (int)h, layers[k].Graph, 1, 0);
        }
    } else {
        const IntRect clip = Draw.DrawClipRect;
        if (!scaled) {
            // The glyph's pixel (i, r) of its cell lands on (R - r, T + i).
            const int64_t R = x + (int64_t)f->LineHeight - oy, T = y + P + ox;
            p.SetClip(Pixel(R - h - 1), Pixel(T), Pixel(R + 1), Pixel(T + w));
            const int64_t left = R + cy, top = T - cx, height = f->CacheHeight;
            for (int k = 0; k < count; k++) {
                p.SetBright(layers[k].Bright);
                const int64_t bottom = top + layers[k].Width;
                p.DrawGraphQuad(Corner(left), Corner(top), Corner(left), Corner(bottom), Corner(left - height),
                                Corner(bottom), Corner(left - height), Corner(top), layers[k].Graph, 1);
            }
        } else {
            const int64_t R = x + (int64_t)WholePen(scaleX * (double)(f->LineHeight - oy));
            const int64_t T = y + (int64_t)WholePen(scaleY * (double)ox + pen);
            const int64_t across = WholePen(scaleX * (double)-h), along = WholePen(scaleY * (double)w);
            p.SetClip(Pixel(R - WholePen(scaleX * (double)h) - 1), Pixel(T), Pixel(R + 1), Pixel(T + along));
            for (int k = 0; k < count; k++) {
                p.SetBright(layers[k].Bright);
                const int glyph = p.DeriveGraph(cx, cy, (int)w, (int)h, layers[k].Graph);
                if (glyph < 0) continue;
                p.DrawGraphQuad(Corner(R), Corner(T), Corner(R), Corner(T + along), Corner(R + across),
                                Corner(T + along), Corner(R + across), Corner(T), glyph, 1);
                p.DeleteGraph(glyph);
            }
        }
        p.SetClip(clip.left, clip.top, clip.right, clip.bottom);
    }
    p.SelectBlendGraph(blendGraph, borderParam, borderRange);
    p.SetBright(bright);
}
