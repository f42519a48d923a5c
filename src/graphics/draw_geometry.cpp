/*
 * Pure arithmetic of the draws, working only on the buffers handed to it and on the shared draw
 * clip: triangle counts and the expansion of strips and fans into plain triangle lists, the
 * weighting of caller vertices into screen vertices, the source span that a clipped stretched blit
 * reads, and the per-pixel mask marking and byte-mask copy. The polygon path calls
 * PolygonTriangleCount first to validate the input and size its buffers, then BuildScreenVertices,
 * then ExpandPolygonTriangles. CopyMaskData reads the clip that PutDrawClipRect sets.
 */
#include "graphics/draw_geometry.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include <string.h>

// Six list vertices give 2 triangles and seven give -1; five strip or fan vertices give 3.
int PolygonTriangleCount(int count, int kind)
{
    if (count < 3) return -1;
    switch (kind) {
    case PolygonTriangleList:
        return count % 3 == 0 ? count / 3 : -1;
    case PolygonTriangleStrip:
    case PolygonTriangleFan:
        return count - 2;
    default:
        return -1;
    }
}

void BuildScreenVertices(const PolygonVertex *in, int count, ScreenVertex *out, uint32_t bright, int blendMode,
                         int blendParam, int offsetX, int offsetY)
{
    // Each byte of bright picks a row of Mul255Table and the vertex channel indexes into it, so
    // the channels are weighed independently. The alpha row comes from the clamped blend
    // parameter.
    const int32_t *brightB = Mul255Table[bright & 0xFF], *brightG = Mul255Table[bright >> 8 & 0xFF],
                  *brightR = Mul255Table[bright >> 16 & 0xFF], *alpha = Mul255Table[ClampBlendParam(blendParam)];
    for (int i = 0; i < count; i++) {
        const PolygonVertex &p = in[i];
        ScreenVertex &s = out[i];
        s.x = p.x;
        s.y = p.y;
        s.z = 0.0f;
        s.rhw = 1.0f;
        s.b = (uint8_t)brightB[p.b];
        s.g = (uint8_t)brightG[p.g];
        s.r = (uint8_t)brightR[p.r];
        // With no blend, the vertex alpha passes through unchanged.
        s.a = blendMode != BlendNone ? (uint8_t)alpha[p.a] : p.a;
        s.u = p.u;
        s.v = p.v;
        if (offsetX || offsetY) {
            s.x += (float)offsetX;
            s.y += (float)offsetY;
        }
    }
}

static void PutTriangle(ScreenVertex *out, const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

// Expects a count already checked by PolygonTriangleCount and out sized for that many triangles.
// The first triangle is vertices 0, 1, 2, and each later vertex j fills triangle slot j − 2.
void ExpandPolygonTriangles(const ScreenVertex *in, int count, int kind, ScreenVertex *out)
{
    if (kind == PolygonTriangleList) {
        memcpy(out, in, (size_t)count * sizeof *in);
        return;
    }
    PutTriangle(out, in[0], in[1], in[2]);
    for (int j = 3; j < count; j++) {
        ScreenVertex *t = out + (j - 2) * 3;
        // A fan pivots on vertex 0. A strip swaps the order on alternate triangles: five strip
        // vertices give (0,1,2), (3,2,1), (4,2,3).
        if (kind == PolygonTriangleFan)
            PutTriangle(t, in[j], in[0], in[j - 1]);
        else if ((j - 3) % 2 == 0)
            PutTriangle(t, in[j], in[j - 1], in[j - 2]);
        else
            PutTriangle(t, in[j], in[j - 2], in[j - 1]);
    }
}

// One axis of StretchSourceRect: the first and the last source pixel that the
// stretched blit's sampler reads for the clipped span (destination pixel t
// from the unclipped edge shows floor(t·65536 / step)), mirrored as it reads
// them and kept inside the source.
static void StretchSourceSpan(int64_t d1, int64_t d2, int64_t c1, int64_t c2, int size, int mirror, int32_t *lo,
                              int32_t *hi)
{
    // step is destination pixels per source pixel in 16.16 fixed point. A zero or negative step,
    // or an empty clip, yields an empty span at 0.
    int64_t step = ((d2 - d1) << 16) / size;
    if (step <= 0 || c2 <= c1) {
        *lo = *hi = 0;
        return;
    }
    // Example: dest 0..200, a source 100 wide and clip 50..150 give step 131072. Then first =
    // 50·65536/131072 = 25 and last = 149·65536/131072 = 74, so the span is 25..75.
    int64_t first = ((c1 - d1) << 16) / step, last = ((c2 - 1 - d1) << 16) / step;
    if (first > size - 1) first = size - 1;
    if (last > size - 1) last = size - 1;
    // Mirroring reflects both ends about the source, so the read order flips while lo stays below
    // hi.
    if (mirror) {
        int64_t t = size - 1 - last;
        last = size - 1 - first;
        first = t;
    }
    *lo = (int32_t)first;
    *hi = (int32_t)(last + 1);
}

IntRect StretchSourceRect(const IntRect *dest, const IntRect *clip, int srcWidth, int srcHeight, int mirrorX,
                          int mirrorY)
{
    IntRect r;
    StretchSourceSpan(dest->left, dest->right, clip->left, clip->right, srcWidth, mirrorX, &r.left, &r.right);
    StretchSourceSpan(dest->top, dest->bottom, clip->top, clip->bottom, srcHeight, mirrorY, &r.top, &r.bottom);
    return r;
}

template <typename Pixel>
static int MarkRows(uint8_t *pixels, int pitch, const uint8_t *mask, int maskPitch, int w, int h, uint32_t key,
                    int reverse)
{
    int marked = 0;
    // With reverse 0, pixels under nonzero mask bytes are kept and those under zero bytes get the
    // key; reverse swaps the two.
    const uint8_t allowedWhere = reverse ? 0 : 1;
    for (int y = 0; y < h; y++) {
        // Row offsets are computed in intptr_t so that y · pitch cannot overflow int.
        Pixel *row = (Pixel *)(pixels + (intptr_t)y * pitch);
        const uint8_t *m = mask + (intptr_t)y * maskPitch;
        for (int x = 0; x < w; x++) {
            if ((m[x] != 0) == allowedWhere) continue;
            // The cast keeps only as many low bytes of key as the pixel holds.
            row[x] = (Pixel)key;
            marked++;
        }
    }
    return marked;
}

int MarkMaskedPixels(uint8_t *pixels, int pitch, int bytesPerPixel, const uint8_t *mask, int maskPitch, int w,
                     int h, uint32_t key, int reverse)
{
    switch (bytesPerPixel) {
    case 1:
        return MarkRows<uint8_t>(pixels, pitch, mask, maskPitch, w, h, key, reverse);
    case 2:
        return MarkRows<uint16_t>(pixels, pitch, mask, maskPitch, w, h, key, reverse);
    case 4:
        return MarkRows<uint32_t>(pixels, pitch, mask, maskPitch, w, h, key, reverse);
    default:
        return 0;
    }
}

int CopyMaskData(int x, int y, uint8_t *dest, int destPitch, int width, int height, const uint8_t *src, int mode)
{
    if (width <= 0 || height <= 0) return 0;
    // The edges are widened to 64 bits so that x + width cannot overflow before clipping.
    int64_t left = x, top = y, right = (int64_t)x + width, bottom = (int64_t)y + height;
    const IntRect &c = Draw.DrawClipRect;
    if (left < c.left) left = c.left;
    if (top < c.top) top = c.top;
    if (right > c.right) right = c.right;
    if (bottom > c.bottom) bottom = c.bottom;
    if (right <= left || bottom <= top) return 0;
    // The mode is checked only after clipping, so an empty clipped area returns 0 whatever the
    // mode.
    if (mode != 0 && mode != 2) return 0;
    for (int64_t j = top; j < bottom; j++) {
        // The source row is indexed from the unclipped origin: row j − y, column left − x, with
        // rows width bytes apart.
        const uint8_t *s = src + (j - y) * width + (left - x);
        uint8_t *d = dest + j * destPitch + left;
        if (mode == 2) {
            memcpy(d, s, (size_t)(right - left));
            continue;
        }
        // Mode 0 treats zero bytes as transparent and leaves the destination under them untouched.
        for (int64_t i = 0; i < right - left; i++)
            if (s[i]) d[i] = s[i];
    }
    return 0;
}

void PutDrawClipRect(const IntRect *clip)
{
    Draw.DrawClipRect = *clip;
    Draw.DrawClipRectF[0] = (float)clip->left;
    Draw.DrawClipRectF[1] = (float)clip->top;
    Draw.DrawClipRectF[2] = (float)clip->right;
    Draw.DrawClipRectF[3] = (float)clip->bottom;
}
