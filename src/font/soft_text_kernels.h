// The loops of the software text path and the pixel rules they share with the
// plain reference.
#pragma once
#include <stdint.h>

// One glyph as a loop sees it: the clipped block of target pixels and the
// glyph pixel of its first one. Horizontal: target (j, k) shows glyph pixel
// (I0 + j, R0 + k); vertical: glyph pixel (I0 + k, R0 - j).
struct SoftTextJob {
    uint8_t *Dst;         // the first target pixel written
    int DstPitch;
    int Columns, Rows;    // target pixels across and down
    int Room;             // pixels from Dst to the end of its row in the target
    const uint8_t *Cell;
    int CellPitch;
    int I0, R0;
    uint32_t Body, Edge;
};

typedef void (*SoftTextKernel)(const SoftTextJob &job);

// Depth index 0 (8 bits), 1 (16), 2 (32); null where nothing is drawn.
SoftTextKernel ChooseSoftTextKernel(int depthIndex, int type, int vertical, int trans);

// The type 3 pixel of every cache value at depth index 1 or 2 for the body
// and edge values, written over all-zero bytes (0 for the values that keep
// their pixel): the font state's table, made again when they changed.
const uint32_t *EdgedPixelValues(int depthIndex, uint32_t body, uint32_t edge);
