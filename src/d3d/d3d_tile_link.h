// The pieces' textures as the surface data of Screens and graphs holds them:
// what the restore of Direct3D does to every piece.
#pragma once

// Around a lost device (G_D3D_ReleaseDevice and G_D3D_RecreateDevice in
// d3d_start.cpp, the rows of window/restore_steps.cpp): every piece's texture
// is released, then made again (empty) with its colour key. After an
// activation RestoreAllSurface3DData (here too) restores the lost ones.
void ReleaseAllPieceTextures();
void RecreateAllPieceTextures();
