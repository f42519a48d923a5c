// The target build checks that DDPixelFormatRecord has DirectDraw's layout.
#include "image/pixel_format.h"
#include <windows.h>
#include <ddraw.h>
#include <stddef.h>

// Any size mismatch or shifted field stops the compile, so both records can be used over the same
// bytes.
static_assert(sizeof(DDPixelFormatRecord) == sizeof(DDPIXELFORMAT), "DDPIXELFORMAT size");
static_assert(offsetof(DDPixelFormatRecord, Flags) == offsetof(DDPIXELFORMAT, dwFlags), "dwFlags");
static_assert(offsetof(DDPixelFormatRecord, FourCC) == offsetof(DDPIXELFORMAT, dwFourCC), "dwFourCC");
static_assert(offsetof(DDPixelFormatRecord, RGBBitCount) == offsetof(DDPIXELFORMAT, dwRGBBitCount),
              "dwRGBBitCount");
static_assert(offsetof(DDPixelFormatRecord, RBitMask) == offsetof(DDPIXELFORMAT, dwRBitMask), "dwRBitMask");
static_assert(offsetof(DDPixelFormatRecord, GBitMask) == offsetof(DDPIXELFORMAT, dwGBitMask), "dwGBitMask");
static_assert(offsetof(DDPixelFormatRecord, BBitMask) == offsetof(DDPIXELFORMAT, dwBBitMask), "dwBBitMask");
static_assert(offsetof(DDPixelFormatRecord, RGBAlphaBitMask) == offsetof(DDPIXELFORMAT, dwRGBAlphaBitMask),
              "dwRGBAlphaBitMask");
// The RGB flag value must match as well, since the layout alone does not make the flag tests
// agree.
static_assert(DDPF_RGB_FLAG == DDPF_RGB, "DDPF_RGB");
