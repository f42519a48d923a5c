// Direct3D's record of the renderer operations: the texture graphs' twins and
// what the rest of the library asks of Direct3D.
#include "d3d/d3d.h"
#include "d3d/d3d_texture_format.h"
#include "d3d/d3d_tiles.h"
#include "graphics/graph_table.h"
#include "graphics/renderer.h"

// The render target follows the screen alone; the previous one is the
// software renderer's concern.
static int SelectDrawScreen(int screen, int) { return G_D3D_SelectDrawScreen(screen); }

static int HasDevice() { return G_D3D_GetCurrentDeviceInterface() ? 1 : 0; }

static int GetGraphPieceTarget(const GraphRecord *graph, int *surfaceData, int *offsetX, int *offsetY)
{
    Surface3DData *piece = GetSurface3DData(graph->Parts[0]);
    if (!piece) return -1;
    *surfaceData = piece->Data;
    *offsetX = piece->TextureX;
    *offsetY = piece->TextureY;
    return 0;
}

const Renderer Direct3DRenderer = {
    G_D3D_CreateGraphSurface,
    G_D3D_DeriveGraphSurface,
    G_D3D_DeleteGraphSurface,
    G_D3D_TransferImageToGraph,
    G_D3D_TransferImageRectToGraph,
    G_D3D_RestoreGraphSurface,
    G_D3D_CopyMovieFrameToGraph,
    G_D3D_FillGraphColor,
    G_D3D_GetDrawScreenGraph,

    G_D3D_DrawGraphAtPoint,
    G_D3D_DrawGraphStretched,
    G_D3D_DrawGraphQuad,
    G_D3D_DrawPolygonList,
    G_D3D_DrawFontString,

    SelectDrawScreen,
    G_D3D_ClearDrawTarget,
    G_D3D_SetViewportFromRect,
    G_D3D_SetMaskTarget,
    G_D3D_SetWorldTransform,
    G_D3D_SetViewTransform,
    G_D3D_SetProjectionTransform,
    // Both Z settings send what was batched under the old value.
    G_D3D_FlushBeforeZStateChange,
    G_D3D_FlushBeforeZStateChange,
    G_D3D_SetDrawFilter,
    G_D3D_RefreshDiffuseColor,
    G_D3D_SetBlendGraphTexture,

    G_D3D_FlushBatch,
    G_D3D_EndScene,

    nullptr,
    nullptr,
    nullptr,

    G_D3D_InitGraphSystem,
    G_D3D_EndSystem,
    G_D3D_DrawFilledRect,
    HasDevice,
    G_D3D_ChooseTextureFormat,
    G_D3D_SelectTexturePixelFormat,
    G_D3D_GetTextureDDPixelFormat,
    G_D3D_GetTexturePixelFormat,
    G_D3D_GetZBufferDDPixelFormat,
    GetGraphPieceTarget,
};
