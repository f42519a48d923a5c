/*
 * Queues pre-transformed vertices per device and sends them to Direct3D. EmptyBatch rewinds the
 * write pointer to the buffer of the batch's current format, and ResetBatch also forgets the
 * device's run of draws. FlushDevice sends what is queued with one DrawPrimitive and empties the
 * batch, and the texture and colour-key setters call it before they change anything. A texture
 * piece drawn onto four corners is queued as six vertices when it is a parallelogram. Any other
 * shape is drawn at once as an 8 × 8 grid of indexed triangle strips, which first flushes the
 * batch.
 */
#include "d3d/d3d_batch.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_links.h"
#include "d3d/d3d_run.h"
#include "d3d/d3d_tiles.h"
#include "graphics/draw_state.h"
#include <math.h>
#include <string.h>

// The primitive is kept. The pointer goes to the buffer of Batch.Format, so the format must be set
// before this is called.
static void EmptyBatch(D3DDeviceRecord *d)
{
    d->Batch.Count = 0;
    d->Batch.WritePointer = (uint8_t *)d->Buffers[d->Batch.Format];
}

void ResetBatch(D3DDeviceRecord *d)
{
    EmptyBatch(d);
    ForgetDrawRun(d);
}

void ForgetAllDrawRuns()
{
    for (D3DDeviceRecord &d : D3D.Devices) ForgetDrawRun(&d);
}

// Draws Count vertices from the start of the format's buffer, with no check of the count or the
// flags; callers check first.
static void DrawQueued(D3DDeviceRecord *d)
{
    int f = d->Batch.Format;
    D3DCalls->DrawPrimitive(d->Device, d->Batch.Primitive, VertexFormatFvf[f], d->Buffers[f], d->Batch.Count, 0);
}

void FlushDevice(D3DDeviceRecord *d)
{
    // Vertices queued under no-draw, or after a quit request, are discarded.
    if (d->Batch.Count > 0 && !IsQuitRequested() && !d->NoDraw) DrawQueued(d);
    // Runs even when the vertices were discarded, so they never reach a later draw.
    ResetBatch(d);
}

// A full buffer changes no state: the run goes on.
void DrawQueuedForRoom(D3DDeviceRecord *d)
{
    // The caller checks that something is queued. Unlike FlushDevice, the run of draws is not
    // forgotten.
    DrawQueued(d);
    EmptyBatch(d);
}

int G_D3D_FlushDeviceBatch(int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    FlushDevice(d);
    return 0;
}

int G_D3D_FlushBatch() { return G_D3D_FlushDeviceBatch(D3D.CurrentDevice); }

int G_D3D_SetDeviceTexture(IDirectDrawSurface7 *texture, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    // Setting the same texture again keeps the batch queued.
    if (texture == d->Texture && !d->ForceResend) return 0;
    // Flushed first so that the queued vertices draw with the old texture. The texture itself
    // reaches Direct3D only when ApplyBlendState sees TextureDirty.
    FlushDevice(d);
    d->TextureDirty = 1;
    // Going from no texture to a texture or back changes the whole blend.
    if (!d->Texture != !texture) d->BlendDirty = 1;
    d->Texture = texture;
    return 0;
}

int G_D3D_SetDeviceColorKey(int flag, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return -1;
    if (flag == d->ColorKey && !d->ForceResend) return 0;
    FlushDevice(d);
    // Unlike the texture, the colour key is sent at once, after the flush.
    D3DCalls->SetRenderState(d->Device, RsColorKeyEnable, flag);
    d->ColorKey = flag;
    return 0;
}

IDirect3DDevice7 *G_D3D_GetDeviceInterface(int device)
{
    // Only the low 16 bits pick the slot, and the slot is not checked for being in use.
    int slot = device & 0xFFFF;
    return slot < D3DDeviceSlots ? D3D.Devices[slot].Device : nullptr;
}

IDirect3DDevice7 *G_D3D_GetCurrentDeviceInterface() { return G_D3D_GetDeviceInterface(D3D.CurrentDevice); }

void *G_D3D_ReserveBatchVertices(int device, int n, int primitive)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d) return nullptr;
    D3DDeviceRecord *current = CurrentDeviceRecord();
    // Pending changes of the current device are compiled first, because compiling can change its
    // vertex format and empty its batch.
    if (current && (current->BlendDirty || current->TextureDirty)) G_D3D_ApplyBlendState(D3D.CurrentDevice);
    // More than a whole buffer can never be given.
    if (n < 0 || n > VertexFormatCapacity[d->Batch.Format]) return nullptr;
    // The batch is not advanced here, so a call that is not followed by AdvanceBatch reserves
    // nothing.
    if (primitive == d->Batch.Primitive && d->Batch.Count + n <= VertexFormatCapacity[d->Batch.Format])
        return d->Batch.WritePointer;
    // A new primitive, or too little room, sends the batch whatever the quit and no-draw flags
    // say.
    if (d->Batch.Count > 0) DrawQueued(d);
    ResetBatch(d);
    d->Batch.Primitive = primitive;
    return d->Batch.WritePointer;
}

static void PutVertex(ScreenVertex *v, float x, float y, float z, float u, float tv)
{
    v->x = x;
    v->y = y;
    v->z = z;
    v->u = u;
    v->v = tv;
}

// Two triangles of the parallelogram, wound as an unmirrored quad.
static void QueueParallelogram(D3DDeviceRecord *d, const float x[4], const float y[4], const Surface3DData *piece)
{
    // Compiled before MakeBatchRoom, since compiling may switch Batch.Format and move the write
    // pointer.
    if (d->BlendDirty || d->TextureDirty) G_D3D_ApplyBlendState(D3D.CurrentDevice);
    if (d->Batch.Format != VertexFormatScreen) return;  // only textured draws queue ScreenVertexes
    ScreenVertex *v = (ScreenVertex *)MakeBatchRoom(d);
    float z = Draw.DrawZValue2D;
    // The u values come from the top corners and the v values from the left corners, so the
    // piece's texture rectangle is taken as axis-aligned.
    float left = piece->Corners[CornerTopLeft].u, right = piece->Corners[CornerTopRight].u;
    float top = piece->Corners[CornerTopLeft].v, bottom = piece->Corners[CornerBottomLeft].v;
    enum { TL, TR, BL, BR };
    // The two triangles are TL, TR, BL and BR, BL, TR; the swap below keeps v[0] and v[3] first in
    // theirs.
    PutVertex(&v[0], x[TL], y[TL], z, left, top);
    PutVertex(&v[1], x[TR], y[TR], z, right, top);
    PutVertex(&v[2], x[BL], y[BL], z, left, bottom);
    PutVertex(&v[3], x[BR], y[BR], z, right, bottom);
    PutVertex(&v[4], x[BL], y[BL], z, left, bottom);
    PutVertex(&v[5], x[TR], y[TR], z, right, top);
    SetScreenVertexColour(&v[0], D3D.DiffuseColor);
    SetScreenVertexColour(&v[3], D3D.DiffuseColor);
    // These are the cross products at TL and at BR. TL (0,0), TR (10,0), BL (0,10) gives c1 = 100,
    // so nothing is swapped; mirrored, with TR (-10,0) and BR (-10,10), both come to -100.
    float c1 = (x[TR] - x[TL]) * (y[BL] - y[TL]) - (x[BL] - x[TL]) * (y[TR] - y[TL]);
    float c2 = (x[BL] - x[BR]) * (y[TR] - y[BR]) - (x[TR] - x[BR]) * (y[BL] - y[BR]);
    // The winding is reversed only when both corners turn the same way, zero area included; a
    // twisted quad with mixed signs is left as it is.
    if (c1 <= 0 && c2 <= 0) {
        ScreenVertex t = v[1];
        v[1] = v[2], v[2] = t;
        t = v[4];
        v[4] = v[5], v[5] = t;
    }
    AdvanceBatch(d, 6);
}

// Any other quadrilateral: an 8 × 8 grid stepped along its edges.
static void DrawPieceGrid(const float x[4], const float y[4], const Surface3DData *piece)
{
    // One static grid is reused by every call.
    static ScreenVertex grid[64];
    enum { TL, TR, BL, BR };
    float z = Draw.DrawZValue2D;
    float u0 = piece->Corners[CornerTopLeft].u, v0 = piece->Corners[CornerTopLeft].v;
    // Eight points per side make seven steps. u runs along each row and v down the rows, from the
    // top-left to the bottom-right texture corner.
    float du = (piece->Corners[CornerBottomRight].u - u0) / 7, dv = (piece->Corners[CornerBottomRight].v - v0) / 7;
    float lx = x[TL], ly = y[TL], rx = x[TR], ry = y[TR];
    // The left and right edges are stepped separately, and each row interpolates between them, so
    // any convex or skewed quad is followed.
    float ldx = (x[BL] - x[TL]) / 7, ldy = (y[BL] - y[TL]) / 7, rdx = (x[BR] - x[TR]) / 7, rdy = (y[BR] - y[TR]) / 7;
    float v = v0;
    for (int r = 0; r < 8; r++) {
        float px = lx, py = ly, sx = (rx - lx) / 7, sy = (ry - ly) / 7, u = u0;
        for (int c = 0; c < 8; c++) {
            ScreenVertex *g = &grid[r * 8 + c];
            PutVertex(g, px, py, z, u, v);
            g->rhw = 1.0f;
            SetScreenVertexColour(g, D3D.DiffuseColor);
            px += sx, py += sy, u += du;
        }
        lx += ldx, ly += ldy, rx += rdx, ry += rdy, v += dv;
    }
    G_D3D_DrawVertexGrid(grid, 8, 8, D3D.CurrentDevice);
}

void G_D3D_DrawPieceQuad(float tlx, float tly, float trx, float try_, float blx, float bly, float brx, float bry,
                         int handle)
{
    const Surface3DData *piece = GetSurface3DData(handle);
    D3DDeviceRecord *d = CurrentDeviceRecord();
    if (!piece || !d) return;
    PieceTexture t = {};
    // A piece whose texture cannot be found is not drawn.
    if (GetPieceTexture(piece, &t) != 0) return;
    // Compiled at once, so the batch format is settled before a parallelogram is queued.
    if (d->Texture != t.Surface) {
        G_D3D_SetDeviceTexture(t.Surface, D3D.CurrentDevice);
        G_D3D_ApplyBlendState(D3D.CurrentDevice);
    }
    const float x[4] = {tlx, trx, blx, brx}, y[4] = {tly, try_, bly, bry};
    enum { TL, TR, BL, BR };
    // Opposite edges must agree within one pixel in x and in y. For example, TL (0,0), TR (100,0),
    // BL (0,50) and BR (100.5,50) differ by 0.5 and count as a parallelogram.
    bool parallelogram = fabsf((x[TR] - x[TL]) - (x[BR] - x[BL])) < 1.0f &&
                         fabsf((y[TR] - y[TL]) - (y[BR] - y[BL])) < 1.0f &&
                         fabsf((x[BL] - x[TL]) - (x[BR] - x[TR])) < 1.0f &&
                         fabsf((y[BL] - y[TL]) - (y[BR] - y[TR])) < 1.0f;
    if (parallelogram)
        QueueParallelogram(d, x, y, piece);
    else
        DrawPieceGrid(x, y, piece);
}

int G_D3D_DrawVertexGrid(const ScreenVertex *vertices, int width, int height, int device)
{
    D3DDeviceRecord *d = UsableDevice(device);
    if (!d || width < 2 || height < 2) return -1;
    // One row pair must fit the 1000 indices, and every index 16 bits.
    if (width > 499 || (int64_t)width * height > 65536) return -1;
    // Queued vertices are drawn before the grid, which bypasses the batch.
    FlushDevice(d);
    uint16_t indices[1000];
    int count = 0, n = 0;
    // Each call passes all width × height vertices but only the indices gathered so far.
    auto draw = [&] {
        D3DCalls->DrawIndexedPrimitive(d->Device, PrimitiveTriangleStrip, ScreenVertexFvf, vertices,
                                       width * height, indices, count, 0);
        count = 0;
    };
    // Each pass makes one strip, alternating the row below (n + width) with row r (n); n ends at
    // the start of the next row.
    for (int r = 0; r <= height - 2; r++) {
        // A row that cannot fit is sent as a new strip in a fresh call. With width 499, the second
        // row finds count 999 and sends the first.
        if (count + 2 * width + 2 > 1000) draw();
        // With width 2 and height 3 the indices are 2 0 3 1 1 4 4 2 5 3. The repeated 1 and 4 make
        // the empty triangles that join the strips.
        if (count > 0) indices[count++] = (uint16_t)(n + width);  // joins the strips by degenerate triangles
        for (int i = 0; i < width; i++, n++) {
            indices[count++] = (uint16_t)(n + width);
            indices[count++] = (uint16_t)n;
        }
        if (r != height - 2) {
            indices[count] = indices[count - 1];
            count++;
        }
    }
    if (count > 0) draw();
    return 0;
}
