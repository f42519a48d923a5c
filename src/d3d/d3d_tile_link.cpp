#include "d3d/d3d_tile_link.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_tiles.h"
#include "d3d/d3d_state.h"

// Texture graphs cannot be made yet: the table stays empty, and no piece has
// a texture to look up.
int GetPieceTexture(const Surface3DData *, PieceTexture *) { return -1; }

int DeleteAllSurface3DData() { return D3D.Direct3D ? 0 : -1; }
void ReleaseAllPieceTextures() {}
void RecreateAllPieceTextures() {}
