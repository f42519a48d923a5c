// What the graph draws share between their files.
#pragma once
#include "d3d/d3d_links.h"
#include "d3d/d3d_state.h"

struct GraphRecord;
struct Surface3DData;

// Sends the batch, then makes the texture the device's blend texture; a
// threshold or range of -1 leaves the stored one. Sets the blend dirty.
void StoreBlendTexture(D3DDeviceRecord *d, IDirectDrawSurface7 *texture, int threshold, int range);
// The piece of a handle with its texture, which becomes the device's stage-0
// texture (the batch sent first when it changes); null for an invalid handle.
const Surface3DData *UsePieceTexture(D3DDeviceRecord *d, int handle, PieceTexture *t);

// A quadrilateral with integer corners (top-left, top-right, bottom-left,
// bottom-right): the stretched draw for an upright rectangle, the float quad
// without a blend graph, else two affine triangles per piece drawn at once.
int G_D3D_DrawGraphQuadInt(int tlx, int tly, int trx, int try_, int blx, int bly, int brx, int bry,
                           GraphRecord *graph, int transparent);
