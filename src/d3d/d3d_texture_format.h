// Texture formats: the nine pixel formats of every texture, chosen at Direct3D
// start from what the device enumerates, and the 16-bit Z-buffer format.
//   0 16-bit plain       1 32-bit plain
//   2 16-bit alpha       3 32-bit alpha
//   4 16-bit alpha test  5 32-bit alpha test
//   6 16-bit target      7 32-bit target      8 target with alpha
#pragma once
#include "d3d/d3d.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"

// The entry for a graph's alpha-channel, alpha-test and drawable bytes and its
// colour depth (16 takes the 16-bit entries, any other depth the 32-bit ones).
int ChooseTextureFormatIndex(int alphaChannel, int alphaTest, int drawable, int colorDepth);
const PixelFormat *G_D3D_SelectTexturePixelFormat(int alphaChannel, int alphaTest, int is32, int renderTarget);

// The enumeration of texture formats: the screen's format wins entry 0 or 1.
struct TextureFormatScan {
    int Found;                   // a 16-bit format without alpha was taken
    const PixelFormat *Screen;
};
int G_D3D_EnumTextureFormatCallback(DDPixelFormatRecord *format, void *scan);
int G_D3D_EnumZBufferFormatCallback(DDPixelFormatRecord *format, void *found);

// Fills the table from the device's formats. 0; -1 when the enumeration fails
// or gives no 16-bit format without alpha.
int FillTextureFormatTable(IDirect3DDevice7 *device, const PixelFormat *screen);
