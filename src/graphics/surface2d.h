// 2D surfaces: the single part of a 2D graph, a rectangle of a SurfaceData
// placed in its graph, and the fonts' work surfaces. A plain graph's surface
// covers its whole SurfaceData; a derived graph's shares the parent's and
// covers a rectangle of it. Images and GDI bitmaps are written into surfaces
// here.
#pragma once
#include "core/handle.h"
#include "core/rect.h"
#include "graphics/graph_table.h"
#include <windows.h>
#include <stdint.h>

struct GraphImage;
struct PixelFormat;

struct Surface2DRecord : HandleRecordHead {
    uint16_t XInGraph, YInGraph;  // 0, 0 for every 2D graph
    uint16_t XInData, YInData;    // the rectangle's place in its SurfaceData
    uint16_t Width, Height;
    int Owner;                    // the graph the surface belongs to
    int Data;                     // SurfaceData handle; one reference is the record's
};

const int Surface2DTableSize = 32768;
extern HandleTable Surface2DTable;

// base: share base's data, the position in the data taken relative to base's.
int AddSurface2D(int width, int height, int xInGraph, int yInGraph, int owner, const Surface2DRecord *base,
                 int xInData, int yInData, const GraphFormat *format);
int DeleteSurface2D(int handle);
int DeleteAllSurface2D();
int InitSurface2DTable();
Surface2DRecord *LookupSurface2D(int handle);
Surface2DRecord *GetSurface2D(int handle);
int EndSurface2DAccess();
int SetSurface2DNotifyFlag(int handle, int *flag);

// bitmapFlag 1: the source is the GDI bitmap (and alpha bitmap) in `format`;
// otherwise the GraphImage (and alpha image). blendGraphOption: a GraphImage's
// red channel gives alpha.
int TransferImageToSurface2D(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, int sourceX,
                             int sourceY, int handle, int bitmapFlag, const GraphImage *image,
                             const GraphImage *alphaImage, int blendGraphOption);
// Writes the source rectangle into the surface's data at (xInData, yInData),
// cut to what lies inside the source image and the data.
int WriteImageToSurface2D(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const IntRect *source,
                          int xInData, int yInData, int handle, int bitmapFlag, const GraphImage *image,
                          const GraphImage *alphaImage, int blendGraphOption);

// A GDI bitmap described as an image: the given format, its size, rows of the
// width rounded up to 4 bytes, its bits (all empty for no bitmap).
void DescribeBitmap(GraphImage *out, HBITMAP bitmap, const PixelFormat *format);
// Cuts the source rectangle and the destination point to what lies inside
// the source and the destination; false when nothing is left.
bool FitWrite(IntRect *r, int *x, int *y, int64_t srcW, int64_t srcH, int64_t dstW, int64_t dstH);

int RestoreAllSurface2D();
// Device loss: the pixels behind every 2D surface go and come back (colour
// keys applied again); the records and handles stay.
int ReleaseAllSurface2DData();
int RecreateAllSurface2DData();
