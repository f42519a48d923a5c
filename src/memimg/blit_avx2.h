// Rows of three blit kernels drawn 32 bytes at a time with AVX2, where the
// processor has it and the system saves its registers: the keyed copy, and
// the 32-bit copy, add and subtract of an alpha source with its transparency
// (white bright, no blend image). Each draws the whole 32-byte groups of
// every row, the bytes the SSE2 kernels give, and returns how many pixels of
// each row it drew; the kernels draw the rest of each row themselves.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The kernels draw these rows here at Kernels.SimdLevel 2; below it (tests
// lower it to reach the SSE2 kernels) and without AVX2 the operations below
// draw nothing.

struct BlitRows {
    uint8_t *Dst;
    intptr_t DstPitch;
    const uint8_t *Src;
    intptr_t SrcPitch;
    int Width, Height;
};

// The keyed copy of pixels of pixelBytes (2 or 4): pixels equal to key keep
// the destination's, the others are stored as they are. 32-bit rows go
// through masked stores, so stretches of the key are neither read nor
// written; 16-bit pixels share the stores' 32-bit lanes in pairs, so their
// rows are blended with the destination.
int CopyRowsKeyed(const BlitRows &rows, int pixelBytes, uint32_t key);

// Mode 0, 2 or 3 on 32-bit pixels of an alpha source at parameter p (modes 2
// and 3). Groups wholly transparent are neither read nor written, and in mode
// 0 groups wholly opaque are stored without reading the destination.
int DrawRowsAlpha32(const BlitRows &rows, int mode, int p);
