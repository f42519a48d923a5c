// Texture graphs read back in tests on the display: one texel of a texture,
// and where a graph's pixel lies in the texture of the piece that holds it.
// Read after the scene has ended.
#pragma once
#include "d3d/d3d_tiles.h"
#include "graphics/graph_table.h"
#include "graphics/surface_data.h"
#include "image/pixel_format.h"
#include <string.h>

// 0x00RRGGBB and the alpha (255 for a format without alpha bits);
// 0xDEADBEEF and -1 when the texture cannot be locked.
struct TexelValue {
    uint32_t Rgb;
    int Alpha;
};

// The texel (x, y) of the surface data, locked alone.
inline TexelValue ReadTexel(int data, int x, int y)
{
    TexelValue t = {0xDEADBEEF, -1};
    const IntRect r = {x, y, x + 1, y + 1};
    int pitch = 0;
    void *pixels = nullptr;
    const PixelFormat *format = nullptr;
    if (LockSurfaceData(data, &pitch, &pixels, 0, &r, &format) != 0) return t;
    uint32_t v = 0;
    memcpy(&v, pixels, format->PixelByte);
    UnlockSurfaceData(data, &r);
    int red, green, blue, alpha = 255;
    DecodePixel(format, v, &red, &green, &blue, &alpha);
    t.Rgb = (uint32_t)(red << 16 | green << 8 | blue);
    t.Alpha = format->AW ? alpha : 255;
    return t;
}

// The piece of the texture graph that holds its pixel (x, y), with that
// pixel's place in the piece's texture; null when no piece holds it.
inline const Surface3DData *LocateTexturePixel(const GraphRecord *g, int x, int y, int *tx, int *ty)
{
    for (int i = 0; g && i < g->PartCount; i++) {
        const Surface3DData *p = GetSurface3DData(g->Parts[i]);
        if (!p || x < p->X || y < p->Y || x >= p->X + p->Width || y >= p->Y + p->Height) continue;
        *tx = p->TextureX + x - p->X;
        *ty = p->TextureY + y - p->Y;
        return p;
    }
    return nullptr;
}
