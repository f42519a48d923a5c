// The device kept in step with the draw state: the viewport from the clip
// rectangle, the transforms, the Z settings, the filter and the diffuse
// colour of the draws, and the end of the scene.
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_links.h"
#include "graphics/draw_state.h"

int G_D3D_SetViewportFromRect(const IntRect *rect)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    if (rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0) return -1;
    D3DViewportRecord viewport = {(uint32_t)(rect->left + Draw.DrawOffsetRect.left),
                                  (uint32_t)(rect->top + Draw.DrawOffsetRect.top),
                                  (uint32_t)(rect->right - rect->left),
                                  (uint32_t)(rect->bottom - rect->top),
                                  0.0f,
                                  1.0f};
    return G_D3D_SetDeviceViewport(&viewport, D3D.CurrentDevice);
}

int G_D3D_SetWorldTransform(const Matrix4 *matrix, int index)
{
    return G_D3D_SetDeviceWorldTransform(matrix->m, D3D.CurrentDevice, index);
}

int G_D3D_SetViewTransform(const Matrix4 *matrix) { return G_D3D_SetDeviceViewTransform(matrix->m, D3D.CurrentDevice); }

int G_D3D_SetProjectionTransform(const Matrix4 *matrix)
{
    return G_D3D_SetDeviceProjectionTransform(matrix->m, D3D.CurrentDevice);
}

// What is pending is drawn under the Z state it was queued under; the new
// value reaches the device with the next draw's state set-up.
int G_D3D_FlushBeforeZStateChange(int)
{
    G_D3D_FlushBatch();
    return 0;
}

int G_D3D_EndScene()
{
    D3DDeviceRecord *d = CurrentDeviceRecord();
    bool ended = d && d->InScene;
    int result = G_D3D_EndDeviceScene(D3D.CurrentDevice);
    if (ended && D3D.EndSceneAfterDrawFlag) ShowDirect3DFront();
    return result;
}

int G_D3D_SetDrawFilter(int filter)
{
    if (!D3D.Direct3D) return -1;
    return G_D3D_SetDeviceFilter(filter, D3D.CurrentDevice);
}

int G_D3D_RefreshDiffuseColor()
{
    uint32_t alpha = Draw.BlendMode != BlendNone || Draw.VertexAlpha ? (uint32_t)DrawBlendParam() : 255;
    D3D.DiffuseColor = alpha << 24 | (Draw.Bright & 0xFFFFFF);
    return 0;
}
