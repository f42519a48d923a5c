// Texture graphs made of pieces: what a piece's texture is locked and filled
// with (bitmaps are HBITMAPs).
#pragma once
#include "core/rect.h"

struct GraphImage;
struct PixelFormat;
struct Surface3DData;

// Lock and unlock a piece's texture as LockSurfaceData and UnlockSurfaceData
// do; -1 for an invalid handle.
int LockSurface3DData(int handle, int *pitch, void **pixels, int writeOnly, const IntRect *rect,
                      const PixelFormat **format);
int UnlockSurface3DData(int handle, const IntRect *rect);
// Writes the source rectangle of the two bitmaps (bitmapFlag 1) or of the
// image and its alpha image to (textureX, textureY) of the piece's texture.
int TransferImageToSurface3DData(const PixelFormat *format, void *bitmap, void *alphaBitmap, const IntRect *source,
                                 int textureX, int textureY, int handle, int bitmapFlag, const GraphImage *image,
                                 const GraphImage *alphaImage, int alphaFromRed, int keyToAlpha);
// After the rectangle `written` of the piece's texture was filled by other
// means (a blit, GDI, Load): when it reaches the graph's right or bottom edge,
// the texture's unused part beyond repeats its last column or row. 0, or -1
// when the texture is gone or cannot be locked.
int RepeatPieceTextureEdges(const Surface3DData *piece, const IntRect &written);
