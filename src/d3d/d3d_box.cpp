// The Direct3D filled box: six ColorVertexes in the batch, on the clipped
// rectangle's edges, coloured by the box colour through the diffuse colour, so
// that the bright and the blend parameter reach it.
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_run.h"
#include "graphics/draw_state.h"

// Each channel of the diffuse colour scaled by the box colour's, the alpha
// the diffuse colour's.
static __attribute__((noinline)) uint32_t DecodeBoxVertexColour(uint32_t colour, uint32_t diffuse)
{
    int red = 0, green = 0, blue = 0;
    DecodeScreenColor(colour, &red, &green, &blue);
    uint32_t v = (diffuse & 0xFF000000) | ((diffuse >> 16 & 0xFF) * (uint32_t)red / 255) << 16 |
                 ((diffuse >> 8 & 0xFF) * (uint32_t)green / 255) << 8 | (diffuse & 0xFF) * (uint32_t)blue / 255;
    D3D.BoxColourKnown = 1;
    D3D.BoxColour = colour;
    D3D.BoxDiffuse = diffuse;
    D3D.BoxVertexColour = v;
    return v;
}

static MORVA_BATCH_INLINE uint32_t BoxVertexColour(uint32_t colour)
{
    uint32_t diffuse = D3D.DiffuseColor;
    if (D3D.BoxColourKnown && colour == D3D.BoxColour && diffuse == D3D.BoxDiffuse) return D3D.BoxVertexColour;
    return DecodeBoxVertexColour(colour, diffuse);
}

// Six ColorVertexes on the clipped rectangle's edges, with room made.
static MORVA_BATCH_INLINE void WriteBox(ColorVertex *v, const IntRect &r, uint32_t vertexColour)
{
    float left = (float)(r.left + Draw.DrawOffsetRect.left), right = (float)(r.right + Draw.DrawOffsetRect.left);
    float top = (float)(r.top + Draw.DrawOffsetRect.top), bottom = (float)(r.bottom + Draw.DrawOffsetRect.top);
    float z = Draw.DrawZValue2D;
    v[0].x = left, v[0].y = top, v[1].x = right, v[1].y = top, v[2].x = left, v[2].y = bottom;
    v[3].x = right, v[3].y = bottom, v[4].x = left, v[4].y = bottom, v[5].x = right, v[5].y = top;
    for (int i = 0; i < 6; i++) v[i].z = z;
    // Flat shading takes each triangle's colour from its first vertex.
    v[0].Diffuse = v[3].Diffuse = vertexColour;
}

// The whole box: every check, the set-up unless it continues the run, room
// made in the batch. A box whose states all stand begins a run.
static __attribute__((noinline)) int DrawBoxSetUp(int x1, int y1, int x2, int y2, uint32_t colour)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return RenderFilledBox(x1, y1, x2, y2, colour);
    IntRect r = {x1, y1, x2, y2};
    OrderRectCorners(&r);
    const IntRect &clip = Draw.DrawClipRect;
    if (r.left < clip.left || r.top < clip.top || r.right > clip.right || r.bottom > clip.bottom)
        ClipRectByRect(&r, &clip);
    if (r.left == r.right || r.top == r.bottom) return 0;

    int device = D3D.CurrentDevice;
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!d) return -1;
    int flags = DrawFlagDiffuse | (Draw.ZEnable ? DrawFlagZ : 0);
    if (!ContinuesDrawRun(d, DrawRunBox, flags)) {
        if (!d->InScene) G_D3D_BeginDeviceScene(device);
        if (d->Texture || d->ForceResend) G_D3D_SetDeviceTexture(nullptr, device);
        DrawNeeds needs = WorkOutNeeds(nullptr, 0, 0, flags);
        if (!NeedsInForce(d, needs)) SetupDrawStateFor(nullptr, 0, 0, flags);
        if (d->BlendDirty || d->TextureDirty) G_D3D_ApplyBlendState(device);
        // A run of boxes keeps the batch's ColorVertexes.
        if (d->Batch.Format == VertexFormatColor && d->InScene && NeedsInForce(d, needs))
            BeginDrawRun(d, DrawRunBox, nullptr, 0, 0, flags);
    }
    if (d->Batch.Format == VertexFormatColor) {
        uint32_t vertexColour = BoxVertexColour(colour);
        WriteBox((ColorVertex *)MakeBatchRoom(d), r, vertexColour);
        AdvanceBatch(d, 6);
    }
    if (D3D.EndSceneAfterDrawFlag) G_D3D_EndScene();
    return 0;
}

// A box of the device's run, of the last box's colour, wholly inside the clip
// and with room in the batch is written at once; any other goes the whole way.
int G_D3D_DrawFilledRect(int x1, int y1, int x2, int y2, uint32_t colour)
{
    D3DDeviceRecord *d = RunDevice();
    if (!d) return DrawBoxSetUp(x1, y1, x2, y2, colour);
    IntRect r = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
    const IntRect &clip = Draw.DrawClipRect;
    bool inside = r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom &&
                  r.left != r.right && r.top != r.bottom;
    int flags = DrawFlagDiffuse | (Draw.ZEnable ? DrawFlagZ : 0);
    bool sameColour = D3D.BoxColourKnown && colour == D3D.BoxColour && D3D.DiffuseColor == D3D.BoxDiffuse;
    if (!inside || !sameColour || !RunHasRoom(d, ColorVertexCapacity) || !ContinuesDrawRun(d, DrawRunBox, flags))
        return DrawBoxSetUp(x1, y1, x2, y2, colour);
    WriteBox((ColorVertex *)d->Batch.WritePointer, r, D3D.BoxVertexColour);
    d->Batch.WritePointer += 6 * sizeof(ColorVertex);
    d->Batch.Count += 6;
    return 0;
}
