// The pieces' textures as the surface data of Screens and graphs holds them:
// what the start, the end and the restore of Direct3D do to every piece.
#pragma once

// Deletes every piece. 0; -1 when Direct3D is not started.
int DeleteAllSurface3DData();
// Around a lost device: every piece's texture is released, then made again
// (empty) with its colour key.
void ReleaseAllPieceTextures();
void RecreateAllPieceTextures();
