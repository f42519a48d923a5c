// The pieces' textures as the surface data of Screens and graphs holds them:
// what the restore of Direct3D does to every piece.
#pragma once

// Around a lost device: every piece's texture is released, then made again
// (empty) with its colour key.
void ReleaseAllPieceTextures();
void RecreateAllPieceTextures();
