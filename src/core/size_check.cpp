#include "core/size_check.h"

int CheckedBlockSize(int64_t count, int64_t unit, int *bytes)
{
    if (count < 0 || unit < 0) return -1;
    // Both factors are checked against the limit first, so the product of two
    // values below 2^28 cannot leave 64 bits.
    if (count > MaxPixelBlockBytes || unit > MaxPixelBlockBytes) {
        if (count != 0 && unit != 0) return -1;
    }
    int64_t total = count * unit;
    if (total > MaxPixelBlockBytes) return -1;
    *bytes = (int)total;
    return 0;
}

int CheckedImageSize(int64_t width, int64_t height, int64_t bytesPerPixel, int *bytes)
{
    if (width < 0 || height < 0 || width > MaxImageSide || height > MaxImageSide) return -1;
    if (bytesPerPixel < 0 || bytesPerPixel > 16) return -1;
    return CheckedBlockSize(width * height, bytesPerPixel, bytes);
}
