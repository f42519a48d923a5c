// GraphImage: the plain in-memory image every loader fills and the graph code
// turns into graphs and DIBs: a PixelFormat and a block of pixels in it, the
// top row first, rows Pitch bytes apart.
#pragma once
#include "image/pixel_format.h"
#include <stdint.h>

struct GraphImage {
    PixelFormat Format;
    int32_t Width;
    int32_t Height;
    int32_t Pitch;    // rows are Pitch apart, never Width × PixelByte
    void *Pixels;     // tracked block owned by the record; null when empty
};

// Create: Format from the named maker, Pitch = Width × bytes rounded up to 4,
// Pitch × Height bytes left uncleared. -1 with Pixels null when the size check
// refuses the size (nothing is allocated) or the allocation fails.
int CreateARGB8888GraphImage(int width, int height, GraphImage *image);
int CreateXRGB8888GraphImage(int width, int height, GraphImage *image);
int CreateRGB888GraphImage(int width, int height, GraphImage *image);

// Frees the block and zeroes the whole record. Always 0.
int FreeGraphImage(GraphImage *image);
// The window code's and the restore handler's name for FreeGraphImage.
int DisposeGraphImage(GraphImage *image);

// One colour into every pixel of a 2-, 3- or 4-byte image (1-byte images are
// left alone); the bytes past each row's last pixel are untouched. Always 0.
int FillGraphImage(GraphImage *image, int red, int green, int blue, int alpha);
// x and y are not checked: the caller keeps them inside the image.
int SetGraphImagePixel(GraphImage *image, int x, int y, int red, int green, int blue, int alpha);
// Channels 0..255 (a 1-byte pixel through the palette); null outputs are skipped.
int GetGraphImagePixel(const GraphImage *image, int x, int y, int *red, int *green, int *blue,
                       int *alpha);
// The pixel as 0xAARRGGBB with each channel in the top bits of its byte, not
// rescaled; 0 without pixels.
uint32_t GetGraphImagePixelCode(const GraphImage *image, int x, int y);
// Mirrors every row in place. -1 for an empty image, else 0.
int MirrorGraphImage(GraphImage *image);
