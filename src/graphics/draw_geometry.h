// The arithmetic of the draws that needs no platform: polygon vertices and
// their triangles, the source rectangle that a stretched draw reads, the mask
// marking of the mask screen and the byte-mask copy.
#pragma once
#include "core/rect.h"
#include "memimg/screen_vertex.h"
#include <stdint.h>

// The caller's vertex of a polygon draw: draw-screen position, texture
// position 0..1 across the graph, colour and alpha.
struct PolygonVertex {
    float x, y;
    float u, v;
    uint8_t b, g, r, a;
};
static_assert(sizeof(PolygonVertex) == 20, "PolygonVertex is the 20-byte input vertex");

enum PolygonKind {
    PolygonTriangleList = 4,
    PolygonTriangleStrip = 5,
    PolygonTriangleFan = 6,
};

// The number of triangles that count vertices of the kind make; -1 for a
// kind other than list, strip and fan, a list whose count is not a multiple
// of 3, or fewer than 3 vertices.
int PolygonTriangleCount(int count, int kind);

// The transformed vertices: colours weighed by the bright (bytes blue, green,
// red), alpha by the blend parameter unless the mode is 0, z 0, rhw 1, and the
// position moved by (offsetX, offsetY).
void BuildScreenVertices(const PolygonVertex *in, int count, ScreenVertex *out, uint32_t bright, int blendMode,
                         int blendParam, int offsetX, int offsetY);

// Writes the triangles of the list, strip or fan into out, three vertices
// each (PolygonTriangleCount of them); strips alternate their winding.
void ExpandPolygonTriangles(const ScreenVertex *in, int count, int kind, ScreenVertex *out);

// The source rectangle that the stretched blit reads when it draws a srcWidth ×
// srcHeight source onto dest (ordered corners), for the part of dest inside
// clip (dest clipped already, not empty), mirrored as asked; inside the source.
IntRect StretchSourceRect(const IntRect *dest, const IntRect *clip, int srcWidth, int srcHeight, int mirrorX,
                          int mirrorY);

// The mask screen's marking: over a rectangle of w × h pixels (pixels at its
// top-left, bytesPerPixel 1, 2 or 4; other sizes mark nothing) and the mask
// bytes at the same place, stores the low bytes of key into every pixel where
// drawing is not allowed. Drawing is allowed where the mask byte is not 0, or
// with reverse where it is 0. The number of pixels marked.
int MarkMaskedPixels(uint8_t *pixels, int pitch, int bytesPerPixel, const uint8_t *mask, int maskPitch, int w,
                     int h, uint32_t key, int reverse);

// Copies a width × height byte mask (rows width bytes apart) to (x, y) of the
// destination, cut by the draw clip rectangle: mode 2 every byte, mode 0 the
// bytes that are not 0, other modes nothing. 0.
int CopyMaskData(int x, int y, uint8_t *dest, int destPitch, int width, int height, const uint8_t *src, int mode);

// Sets the draw clip rectangle and its float copy, as a draw that narrows the
// clip for its own length does (no back end is told).
void PutDrawClipRect(const IntRect *clip);
