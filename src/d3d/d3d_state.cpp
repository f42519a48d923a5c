/*
 * Holds the renderer's single state block and three tables of vertex size, FVF and capacity,
 * indexed by the batch's vertex format; a clear zeroes all but the device slots and re-initialises
 * the piece handle table.
 */
#include "d3d/d3d_state.h"
#include <stddef.h>
#include <string.h>

D3DSystemState D3D;

const int VertexFormatSize[3] = {sizeof(ColorVertex), sizeof(ScreenVertex), sizeof(BlendVertex)};
const uint32_t VertexFormatFvf[3] = {ColorVertexFvf, ScreenVertexFvf, BlendVertexFvf};
const int VertexFormatCapacity[3] = {ColorVertexCapacity, ScreenVertexCapacity, BlendVertexCapacity};

void ClearD3DSystemState()
{
    memset(&D3D, 0, offsetof(D3DSystemState, Devices));
    InitHandleTable(&D3D.Pieces, HandleKindSurface3D, HandleSlotHighWaterMark, D3D.PieceRecords,
                    Surface3DDataTableSize, Surface3DDataTableSize);
}
