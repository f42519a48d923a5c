/*
 * Fills the three constant blend tables with the integer formulas declared in the header.
 */
#include "memimg/blend_tables.h"

int32_t Mul255Table[256][256];
int32_t SignedMul255Table[256][512];
uint8_t Blend64Table[64][64][64];
uint8_t BlendGraphAlphaTable[256];

void BuildBlendTables()
{
    for (int i = 0; i < 256; i++)
        for (int j = -255; j <= 255; j++)
            SignedMul255Table[i][j + 255] = (i * j) / 255;  // C division truncates toward zero

    for (int i = 0; i < 256; i++) {
        int sum = 0;
        // sum steps by i, so it equals i·j at column j; for example, i = 255 and j = 255 give 255.
        for (int j = 0; j < 256; j++, sum += i) Mul255Table[i][j] = sum / 255;
    }

    for (int a = 0; a < 64; a++)
        for (int s = 0; s < 64; s++)
            for (int d = 0; d < 64; d++)
                Blend64Table[a][s][d] = (uint8_t)((a * s + (63 - a) * d) / 63);
}
