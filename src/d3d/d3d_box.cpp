// The Direct3D filled box: six ColorVertexes in the batch, on the clipped
// rectangle's edges, coloured by the box colour through the diffuse colour, so
// that the bright and the blend parameter reach it.
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_entries.h"
#include "d3d/d3d_links.h"
#include "graphics/draw_state.h"

int G_D3D_DrawFilledRect(int x1, int y1, int x2, int y2, uint32_t colour)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return RenderFilledBox(x1, y1, x2, y2, colour);
    IntRect r = {x1, y1, x2, y2};
    OrderRectCorners(&r);
    ClipRectByRect(&r, &Draw.DrawClipRect);
    if (r.left == r.right || r.top == r.bottom) return 0;

    int device = D3D.CurrentDevice;
    G_D3D_BeginDeviceScene(device);
    G_D3D_SetDeviceTexture(nullptr, device);
    SetupDrawStateFor(nullptr, 0, 0, DrawFlagDiffuse | (Draw.ZEnable ? DrawFlagZ : 0));
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;

    int red = 0, green = 0, blue = 0;
    DecodeScreenColor(colour, &red, &green, &blue);
    uint32_t diffuse = D3D.DiffuseColor;
    uint32_t vertexColour = (diffuse & 0xFF000000) | ((diffuse >> 16 & 0xFF) * (uint32_t)red / 255) << 16 |
                            ((diffuse >> 8 & 0xFF) * (uint32_t)green / 255) << 8 |
                            (diffuse & 0xFF) * (uint32_t)blue / 255;
    float left = (float)(r.left + Draw.DrawOffsetRect.left), right = (float)(r.right + Draw.DrawOffsetRect.left);
    float top = (float)(r.top + Draw.DrawOffsetRect.top), bottom = (float)(r.bottom + Draw.DrawOffsetRect.top);

    if (d->BlendDirty || d->TextureDirty) G_D3D_ApplyBlendState(device);
    if (d->Batch.Format == VertexFormatColor) {
        ColorVertex *v = (ColorVertex *)MakeBatchRoom(d);
        const float xs[6] = {left, right, left, right, left, right}, ys[6] = {top, top, bottom, bottom, bottom, top};
        float z = Draw.DrawZValue2D;
        for (int i = 0; i < 6; i++) v[i].x = xs[i], v[i].y = ys[i], v[i].z = z;
        // Flat shading takes each triangle's colour from its first vertex.
        v[0].Diffuse = v[3].Diffuse = vertexColour;
        AdvanceBatch(d, 6);
    }
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}
