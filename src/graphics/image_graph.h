// The graph road of decoded images: a graph of the image's size with the
// image (and an optional alpha image) written into it, and the source name
// that the graph restore handler reloads a graph from.
#pragma once
#include "image/graph_image.h"

// Takes the transparent colour from the image's top-left pixel while a graph
// is made from an image. 0 at start; nothing in the library sets it.
extern int CornerPixelKeyColor;

// mirrorEnable and mirror both 1: the graph holds the image mirrored left to
// right (the caller's images come back as they were). The new handle, or -1
// when the sizes differ or the graph cannot be made or written.
int ConvertGraphImageToGraph(GraphImage *image, GraphImage *alphaImage, int texture, int mirrorEnable, int mirror);
int ConvertSingleGraphImageToGraph(GraphImage *image, int texture, int mirrorEnable, int mirror);
int ConvertGraphImageToGraphDefault(GraphImage *image);
// An empty graph of the image's size: with a palette for an 8-bit image
// without alpha, with an alpha channel when the image or an alpha image has one.
int CreateGraphForGraphImage(const GraphImage *image, const GraphImage *alphaImage, int texture);
// The current data-file directory and the name (null: "") into the graph's
// record. A name or directory too long for its field leaves both empty and
// marks the graph as not reloadable. 0, or -1 for an invalid handle.
int StoreGraphSourceName(int handle, const char *fileName);
