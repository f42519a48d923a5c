// The screens of a display mode: the primary surface or flip chain, the back
// buffer, Z buffer, work surfaces and temporary primaries with DirectDraw; the
// front, back and Z MEMIMGs in software rendering.
#pragma once
#include <stdint.h>

int CreateScreenSurfaces();
int ReleaseScreenSurfaces();
int RestoreLostScreenSurfaces();

// The screen's pixel value of a colour (the palette index on 8-bit screens).
uint32_t EncodeScreenColor(int red, int green, int blue);
// The colour of a screen pixel value, as EncodeScreenColor encodes it (any
// output may be null). 0; -1 for a value outside 0 to 255 on an 8-bit screen.
int DecodeScreenColor(uint32_t value, int *red, int *green, int *blue);
