// Size arithmetic for images and for blocks read from files. Sizes come from
// callers and from file headers alike, so every product is taken in 64 bits and
// refused before it can wrap or ask for an absurd block.
#pragma once
#include <stdint.h>

enum {
    MaxImageSide = 32767,             // 16.16 products of a side stay positive
    MaxPixelBlockBytes = 256 << 20,   // 256 MiB
};

// count × unit bytes: 0 and *bytes set, or -1 for a negative factor or a block
// above MaxPixelBlockBytes (*bytes untouched).
int CheckedBlockSize(int64_t count, int64_t unit, int *bytes);

// width × height × bytesPerPixel: also refuses a side that is negative or above
// MaxImageSide. Zero sizes pass.
int CheckedImageSize(int64_t width, int64_t height, int64_t bytesPerPixel, int *bytes);
