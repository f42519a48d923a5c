// Lookup tables of the software renderer's per-channel products and blends,
// so that its loops load instead of multiplying and dividing by 255 or 63.
#pragma once
#include <stdint.h>

// [f][c] = floor(f·c / 255): factor f applied to value c.
extern int32_t Mul255Table[256][256];
// Row p, position j + 255: trunc(p·j / 255) for j = -255..255; position 511 stays 0.
extern int32_t SignedMul255Table[256][512];
// [a][s][d] = floor((a·s + (63 − a)·d) / 63) for 5- and 6-bit channels.
extern uint8_t Blend64Table[64][64][64];
// Blend-graph pixel value to alpha; rebuilt whenever a blend graph is selected.
extern uint8_t BlendGraphAlphaTable[256];

// Fills the three constant tables (the DirectDraw start does it); the same
// values on every call.
void BuildBlendTables();

// SignedMul255Table read as SM(p, j), j = -255..255.
inline int32_t SignedMul255(int p, int j)
{
    return SignedMul255Table[p][j + 255];
}
