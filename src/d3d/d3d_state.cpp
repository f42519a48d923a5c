#include "d3d/d3d_state.h"
#include <stddef.h>
#include <string.h>

D3DSystemState D3D;

const int VertexFormatSize[3] = {sizeof(ColorVertex), sizeof(ScreenVertex), sizeof(BlendVertex)};
const uint32_t VertexFormatFvf[3] = {ColorVertexFvf, ScreenVertexFvf, BlendVertexFvf};
const int VertexFormatCapacity[3] = {ColorVertexCapacity, ScreenVertexCapacity, BlendVertexCapacity};

D3DDeviceRecord *UsableDevice(int device)
{
    if (!D3D.Direct3D) return nullptr;
    int slot = device & 0xFFFF;
    if (slot >= D3DDeviceSlots) return nullptr;
    D3DDeviceRecord *d = &D3D.Devices[slot];
    // A slot whose device could not be made again after a loss has no
    // interface to call: it answers as a free slot.
    return d->InUse && d->Device ? d : nullptr;
}

D3DDeviceRecord *CurrentDeviceRecord() { return UsableDevice(D3D.CurrentDevice); }

void ClearD3DSystemState()
{
    memset(&D3D, 0, offsetof(D3DSystemState, Devices));
    InitHandleTable(&D3D.Pieces, HandleKindSurface3D, HandleSlotHighWaterMark, D3D.PieceRecords,
                    Surface3DDataTableSize, Surface3DDataTableSize);
}
