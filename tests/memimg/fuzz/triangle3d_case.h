// One draw of the perspective-triangle fuzz target as bytes: what the target
// reads and the seed maker writes. Missing bytes read as 0, which draws a
// plain triangle over a 48 × 48 destination.
#pragma once
#include <stdint.h>

// A vertex: How odd takes Raw as the 28-byte ScreenVertex itself (any float);
// How even moves a corner of a triangle over the destination by small amounts:
// Raw[0..5] are signed steps of x, y (0.75 px), z (1/64), rhw (1/16), u, v
// (1/50), Raw[6..9] the colour bytes b, g, r, a.
struct Triangle3DFuzzVertex {
    uint8_t How;
    uint8_t Raw[28];
};

struct Triangle3DFuzzInput {
    uint8_t Flags;      // 1 Z buffer, 2 untextured, 4 transparency, 8 blend graph,
                        // 16 depth write, 32 pieces' depth write, 64 vertex colours, 128 clip flag 1 (else 2)
    uint8_t Form;       // bits 0-2 kind (C16, C32, C16, C32, Mono8, Depth16), 3 texture of another kind
                        // (bits 4-6), 6 palette, 7 alpha
    uint8_t Size[4];    // 48 minus: destination width, height, texture width, height
    uint8_t Mode;       // signed, taken % 7: -6..6
    uint8_t Param;
    uint8_t Bright[4];  // [0] odd: the bright is 0xFFFFFF xor r, g, b
    uint8_t Clip[5];    // left, top, right and bottom cut-offs; [4] 1: right past the image, 2: empty
    uint8_t Seeds[4];   // pixels of the destination, Z buffer, texture, blend graph
    uint8_t Key[2];     // [0] odd: a key that no texel can equal; else the first texel, or [1] for palettes
    Triangle3DFuzzVertex V[3];
    uint8_t BlendTable[256];  // BlendGraphAlphaTable, each entry added to i × 37
};
