/*
 * Works out how far a texture write spreads and copies its last column and row into that space.
 * EdgeRepeatArea only widens the rectangle to the right and downward, so the area keeps the
 * write's top-left corner, where RepeatWrittenEdges is given its pixels.
 */
#include "d3d/d3d_texture_edges.h"
#include "d3d/d3d_tiles.h"
#include <string.h>

IntRect EdgeRepeatArea(const IntRect &written, int usedWidth, int usedHeight, int textureWidth, int textureHeight)
{
    // Example: written {0,0,100,50} with a used part of 100 by 60 and a texture of 128 by 64 gives
    // {0,0,128,50}. The right edge is stretched because it ends at 100, and the bottom is kept
    // because 50 is not 60.
    IntRect area = written;
    if (written.right == usedWidth && textureWidth > area.right) area.right = textureWidth;
    if (written.bottom == usedHeight && textureHeight > area.bottom) area.bottom = textureHeight;
    return area;
}

IntRect PieceEdgeRepeatArea(const Surface3DData *piece, const IntRect &written, int textureWidth, int textureHeight)
{
    return EdgeRepeatArea(written, piece->UsedWidth, piece->UsedHeight, textureWidth, textureHeight);
}

void RepeatWrittenEdges(void *pixels, int pitch, int bytesPerPixel, const IntRect &area, const IntRect &written)
{
    uint8_t *origin = (uint8_t *)pixels;
    int width = written.right - written.left, height = written.bottom - written.top;
    int across = area.right - area.left;
    // An empty write has no last column or row to copy, so nothing is done.
    if (width <= 0 || height <= 0) return;
    // Columns are filled first, so the rows copied below already carry the widened right part and
    // fill the bottom-right corner too.
    if (area.right > written.right)
        for (int y = 0; y < height; y++) {
            uint8_t *row = origin + (intptr_t)y * pitch;
            const uint8_t *last = row + (intptr_t)(width - 1) * bytesPerPixel;
            for (int x = width; x < across; x++) memcpy(row + (intptr_t)x * bytesPerPixel, last, bytesPerPixel);
        }
    const uint8_t *lastRow = origin + (intptr_t)(height - 1) * pitch;
    for (int y = height; y < area.bottom - area.top; y++)
        memcpy(origin + (intptr_t)y * pitch, lastRow, (size_t)across * bytesPerPixel);
}
