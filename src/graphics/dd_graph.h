// The DirectDraw and software back end's twins of the graph operations for
// 2D graphs (the Direct3D renderer has the texture graphs' twins).
#pragma once
#include "graphics/graph_table.h"
#include <windows.h>

struct MovieFrame;

int G_DD_CreateGraphSurface(GraphRecord *graph);
int G_DD_DeriveGraphSurface(GraphRecord *graph, int x, int y, int width, int height, const GraphRecord *parent);
int G_DD_DeleteGraphSurface(GraphRecord *graph);
int G_DD_TransferImageToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, int sourceX,
                              int sourceY, GraphRecord *graph, int bitmapFlag, const GraphImage *image,
                              const GraphImage *alphaImage);
int G_DD_TransferImageRectToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap,
                                  const IntRect *source, int destX, int destY, GraphRecord *graph, int bitmapFlag,
                                  const GraphImage *image, const GraphImage *alphaImage);
// -1 when a part's pixels were lost (they are reloaded by the restore handler).
int G_DD_RestoreGraphSurface(GraphRecord *graph);
int G_DD_CopyMovieFrameToGraph(const MovieFrame *movie, GraphRecord *graph);
