/*
 * Links texture-graph pieces to the surface data that holds their textures. A piece either takes a
 * counted reference on its parent's texture or gets a new one, and a texture is deleted when its
 * last reference goes. Every piece's texture is released, remade with its colour key, or checked
 * for loss by walking the piece table's live slots up to its mark.
 */
#include "d3d/d3d.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_tiles.h"
#include "d3d/d3d_state.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "graphics/surface_data.h"

int GetPieceTexture(const Surface3DData *piece, PieceTexture *out)
{
    SurfaceData *d = piece ? GetSurfaceData(piece->Data) : nullptr;
    if (!d) return -1;
    *out = {d->Surface, d->Format.AlphaTestFlag, d->Format.AlphaChFlag, d->Width, d->Height};
    return 0;
}

// A share of 0 or more takes a reference on that surface data and ignores the given size;
// otherwise a new texture is made with the new-graph colour key. Either way the texture's real
// size is reported.
int AcquirePieceTexture(int width, int height, const GraphFormat *format, int share, int *textureWidth,
                        int *textureHeight)
{
    int data = share;
    if (share >= 0) {
        if (AddSurfaceDataRef(share) < 0) return -1;
    } else {
        data = AddSurfaceData(1, (uint16_t)width, (uint16_t)height, Draw.NewGraph.TransColor, format);
        if (data < 0) return -1;
    }
    SurfaceData *d = GetSurfaceData(data);
    *textureWidth = d->Width;
    *textureHeight = d->Height;
    return data;
}

void ReleasePieceTexture(int data)
{
    // The texture is deleted once its count drops to zero or below.
    if (ReleaseSurfaceDataRef(data) <= 0) DeleteSurfaceData(data);
}

int PieceScreenWidth()
{
    int width = 0, height = 0;
    GetScreenSize(&width, &height);
    return width;
}

// Each texture once, however many pieces share it: the release and the
// creation both pass over a texture already done.
void ReleaseAllPieceTextures()
{
    for (int slot = 0; slot < D3D.Pieces.Mark; slot++)
        if (D3D.PieceRecords[slot]) ReleaseSurfaceDataSurface(((Surface3DData *)D3D.PieceRecords[slot])->Data);
}

void RecreateAllPieceTextures()
{
    for (int slot = 0; slot < D3D.Pieces.Mark; slot++)
        if (D3D.PieceRecords[slot]) {
            int data = ((Surface3DData *)D3D.PieceRecords[slot])->Data;
            if (CreateSurfaceDataSurface(data) == 0) ApplySurfaceColorKey(data);
        }
}

int RestoreAllSurface3DData()
{
    for (int slot = 0; slot < D3D.Pieces.Mark; slot++)
        if (D3D.PieceRecords[slot]) CheckSurfaceDataLost(((Surface3DData *)D3D.PieceRecords[slot])->Data);
    return 0;
}
