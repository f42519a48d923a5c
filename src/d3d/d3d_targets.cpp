// The device's render target follows the draw screen; the two flags that every
// Direct3D draw reads are set here.
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_device.h"
#include "core/log.h"
#include "graphics/draw_state.h"
#include "d3d/d3d_tiles.h"
#include "graphics/graph_table.h"
#include "graphics/mask_screen.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"

// The surface a graph's draws render into, or null when Direct3D cannot draw
// into it: a graph of several parts, a texture that is not drawable, a 2D
// surface in system memory.
static IDirectDrawSurface7 *GraphRenderSurface(const GraphRecord *g)
{
    if (g->PartCount != 1) return nullptr;
    if (g->Format.Texture) {
        Surface3DData *piece = GetSurface3DData(g->Parts[0]);
        SurfaceData *d = piece ? GetSurfaceData(piece->Data) : nullptr;
        return d && d->Format.DrawValid == 1 ? d->Surface : nullptr;
    }
    Surface2DRecord *part = GetSurface2D(g->Parts[0]);
    SurfaceData *d = part ? GetSurfaceData(part->Data) : nullptr;
    return d && !d->Format.SystemMemory ? d->Surface : nullptr;
}

int IsDrawScreenUnrenderable() { return D3D.NotRenderable; }

int G_D3D_SelectDrawScreen(int screen)
{
    if (!D3D.Direct3D) return 0;
    int device = D3D.CurrentDevice;
    G_D3D_FlushDeviceBatch(device);
    G_D3D_EndScene();
    G_D3D_SetDeviceRenderTarget(nullptr, device);
    G_D3D_SetDeviceTexture(nullptr, device);
    if (screen == DrawScreenFront) {
        G_D3D_SetDeviceRenderTarget(GetFrontSurface(), device);
        D3D.NotRenderable = 0;
        D3D.EndSceneAfterDrawFlag = 1;
    } else if (screen == DrawScreenBack) {
        G_D3D_SetDeviceRenderTarget(GetBackSurface(), device);
        D3D.NotRenderable = 0;
        D3D.EndSceneAfterDrawFlag = 0;
    } else {
        GraphRecord *g = GetGraphRecord(screen);
        if (!g) return -1;
        IDirectDrawSurface7 *surface = GraphRenderSurface(g);
        // A graph the 2D selection takes but Direct3D cannot draw into keeps
        // the Direct3D draws away from the device's own surface, the screen.
        D3D.NotRenderable = surface ? 0 : 1;
        if (!surface) return -1;
        G_D3D_SetDeviceRenderTarget(surface, device);
        D3D.EndSceneAfterDrawFlag = 0;
    }
    return 0;
}

int G_D3D_SetMaskTarget(int flag)
{
    if (!D3D.Direct3D) return -1;
    int device = D3D.CurrentDevice;
    G_D3D_FlushDeviceBatch(device);
    G_D3D_SetDeviceRenderTarget(flag ? GetMaskWorkSurface() : GetDrawTargetSurface(), device);
    if (flag && IsDrawingToWindowPrimary()) {
        // The mask work surface has the screen's size: no draw offset.
        D3D.NotRenderable = 0;
        const IntRect &c = Draw.DrawClipRect;
        D3DViewportRecord viewport = {(uint32_t)c.left, (uint32_t)c.top, (uint32_t)(c.right - c.left),
                                      (uint32_t)(c.bottom - c.top), 0.0f, 1.0f};
        if (G_D3D_SetDeviceViewport(&viewport, device) != 0)
            return WriteLogText("ビューポートのセットに失敗しました\n");
        return 0;
    }
    G_D3D_SetViewportFromRect(&Draw.DrawClipRect);
    return 0;
}

int G_D3D_ClearDrawTarget()
{
    if (!D3D.Direct3D) return -1;
    if (Draw.GraphicsSuspended) return 0;
    G_D3D_FlushBatch();
    G_D3D_EndScene();
    return 0;
}
