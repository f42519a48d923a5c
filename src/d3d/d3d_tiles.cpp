#include "d3d/d3d_tiles.h"
#include "d3d/d3d_state.h"

Surface3DData *GetSurface3DData(int handle) { return (Surface3DData *)LookupHandle(&D3D.Pieces, handle); }

int EndSurface3DDataAccess() { return 0; }

int G_D3D_InitGraphSystem() { return -1; }
