// The loops of the Theora frame conversion, apart from the player so that
// tests and benchmarks run them on planes of their own.
#pragma once
#include <stdint.h>

// The global YCbCr-to-RGB lookup tables, filled once at library start: a clamp
// table (entry v + 512 clamps v from -512 to 767) and the five terms, scaled
// by 16384.
struct YuvToRgbTables {
    uint8_t Clamp[1280];
    int VR[256];  // 26148 (v - 128), the V term of red
    int UG[256];  // -6406 (u - 128), the U term of green
    int VG[256];  // -13320 (v - 128), the V term of green
    int UB[256];  // 33062 (u - 128), the U term of blue
    int Y[256];   // 19070 (y - 16), the luma term
};
extern YuvToRgbTables YuvTables;

// Three planes, the top rows first.
struct YuvPlanes {
    const uint8_t *Y, *U, *V;
    int Width, Height, YStride;
    int UVWidth, UVHeight, UVStride;
};

// 4:2:0 planes by 2 × 2 blocks into XRGB8888 (bytes blue, green, red, 255),
// 16 pixels of two rows at a time with SSE2 where there is SSE2, 32 with AVX2
// where the processor has it: Kernels.SimdLevel is the widest form taken, and
// Kernels.Reference takes the table path alone (tests compare each form).
void ConvertYuv420ToXrgb(const YuvPlanes *planes, uint8_t *pixels, int pitch);
// The AVX2 form's loop over one pair of rows: the blocks it converted.
int ConvertBlockRowsAvx2(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v, uint8_t *d0,
                         uint8_t *d1, int chroma);
// Any layout, pixel by pixel in floating point.
void ConvertYuvToXrgbPerPixel(const YuvPlanes *planes, uint8_t *pixels, int pitch);
// 4:2:0 planes into locked YV12, YUY2 or UYVY memory with the given pitch.
void PackYuv420(const YuvPlanes *planes, uint32_t fourcc, uint8_t *memory, int pitch);
