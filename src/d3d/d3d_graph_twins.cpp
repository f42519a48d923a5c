#include "d3d/d3d_entries.h"

// Texture graphs are not made yet: new graphs stay 2D, so these are reached
// only by a graph record that claims to be a texture.
int G_D3D_SetBlendGraphTexture(const GraphRecord *, int, int) { return -1; }
int G_D3D_CreateGraphSurface(GraphRecord *) { return -1; }
int G_D3D_DeriveGraphSurface(GraphRecord *, int, int, int, int, const GraphRecord *) { return -1; }
int G_D3D_DeleteGraphSurface(GraphRecord *) { return 0; }
int G_D3D_TransferImageToGraph(const PixelFormat *, void *, void *, int, int, GraphRecord *, int, const GraphImage *,
                               const GraphImage *)
{
    return -1;
}
int G_D3D_TransferImageRectToGraph(const PixelFormat *, void *, void *, const IntRect *, int, int, GraphRecord *, int,
                                   const GraphImage *, const GraphImage *)
{
    return -1;
}
int G_D3D_RestoreGraphSurface(GraphRecord *) { return -1; }
int G_D3D_CopyMovieFrameToGraph(MovieRecord *, GraphRecord *) { return -1; }
