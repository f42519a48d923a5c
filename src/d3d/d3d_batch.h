// The vertex batch: draws append pre-transformed vertices to the current
// device's buffer, which reaches Direct3D as one DrawPrimitive when a state
// change, another primitive, a full buffer, the end of the scene or a 2D path
// sends it. Also the texture and colour-key setters, which send it first.
#pragma once
#include "d3d/d3d_state.h"

int G_D3D_FlushDeviceBatch(int device);
int G_D3D_SetDeviceTexture(IDirectDrawSurface7 *texture, int device);
int G_D3D_SetDeviceColorKey(int flag, int device);
IDirect3DDevice7 *G_D3D_GetDeviceInterface(int device);
// Null, or the place for n vertices of the primitive; the caller advances the
// batch itself. Nothing in the library calls it.
void *G_D3D_ReserveBatchVertices(int device, int n, int primitive);
// One texture piece stretched onto the quadrilateral of four corners in target
// pixels (draw offset added), on the current device.
void G_D3D_DrawPieceQuad(float tlx, float tly, float trx, float try_, float blx, float bly, float brx, float bry,
                         int piece);
// A width × height grid of ScreenVertexes drawn at once as indexed strips.
int G_D3D_DrawVertexGrid(const ScreenVertex *vertices, int width, int height, int device);

// Sends what the slot has queued (unless quitting or no-draw) and empties it.
void FlushDevice(D3DDeviceRecord *d);
// Sends the batch whatever the quit and no-draw flags say, and empties it.
void DrawQueuedForRoom(D3DDeviceRecord *d);
// Every batch writer inlines these two whatever the compiler makes of the
// branches before them (clang takes a call after a few error checks as cold).
#define MORVA_BATCH_INLINE inline __attribute__((always_inline))
// Makes room for six vertices of a triangle list and answers where they go:
// another primitive queued, or a full buffer, is drawn first.
MORVA_BATCH_INLINE void *MakeBatchRoom(D3DDeviceRecord *d)
{
    if (d->Batch.Count > 0 && (d->Batch.Primitive != PrimitiveTriangleList ||
                               d->Batch.Count + 6 > VertexFormatCapacity[d->Batch.Format]))
        DrawQueuedForRoom(d);
    d->Batch.Primitive = PrimitiveTriangleList;
    return d->Batch.WritePointer;
}
MORVA_BATCH_INLINE void AdvanceBatch(D3DDeviceRecord *d, int n)
{
    d->Batch.WritePointer += n * VertexFormatSize[d->Batch.Format];
    d->Batch.Count += n;
}
// Empties the batch at the start of the current format's buffer, and forgets
// the device's run of draws.
void ResetBatch(D3DDeviceRecord *d);
