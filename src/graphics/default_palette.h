#pragma once
#include <stdint.h>

// 256 entries of red, green, blue.
extern const uint8_t DefaultScreenPalette[256][3];
