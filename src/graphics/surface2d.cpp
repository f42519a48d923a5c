/*
 * Keeps the handle table of 2D surfaces. Each record is a rectangle placed in a graph and inside a
 * reference-counted SurfaceData that several records may share. AddSurface2D either shares a base
 * record's data, with offsets adding up, or creates fresh data. DeleteSurface2D frees the data
 * together with its last sharer. The bulk functions walk every slot below the table's Mark to
 * delete, check for lost surfaces, or release and rebuild the DirectDraw surfaces behind the data.
 */
#include "graphics/surface2d.h"
#include "core/log.h"
#include "core/memory.h"
#include "graphics/draw_state.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface_data.h"

static HandleRecordHead *Surface2DSlots[Surface2DTableSize];
HandleTable Surface2DTable = {HandleKindSurface2D, HandleSlotHighWaterMark, Surface2DTableSize,
                              Surface2DTableSize, Surface2DSlots, 0, 0, 0};

static Surface2DRecord *Surface2DAt(int slot) { return static_cast<Surface2DRecord *>(Surface2DSlots[slot]); }

Surface2DRecord *LookupSurface2D(int handle)
{
    return static_cast<Surface2DRecord *>(LookupHandle(&Surface2DTable, handle));
}

Surface2DRecord *GetSurface2D(int handle) { return LookupSurface2D(handle); }
int EndSurface2DAccess() { return 0; }

int SetSurface2DNotifyFlag(int handle, int *flag)
{
    SetHandleNotify(&Surface2DTable, handle, flag);
    return 0;
}

int AddSurface2D(int width, int height, int xInGraph, int yInGraph, int owner, const Surface2DRecord *base,
                 int xInData, int yInData, const GraphFormat *format)
{
    // Failures return whatever WriteLogText returns.
    if (!IsGraphicsReady()) return WriteLogText("ＭＶライブラリが初期化されていません\n");
    if (Surface2DTable.Count >= Surface2DTableSize) return WriteLogText("２Ｄグラフィックの量が許容量を越えました\n");
    // The slot is chosen first, but nothing is stored in it until AddHandleRecord, so a failed
    // allocation leaves the table unchanged.
    int slot = ChooseHandleSlot(&Surface2DTable);
    Surface2DRecord *s = (Surface2DRecord *)MV_ALLOC_ZEROED(sizeof(Surface2DRecord));
    if (!s) return WriteLogText("メモリの確保に失敗しました in AddSurface2D \n");
    if (base) {
        AddSurfaceDataRef(base->Data);
        s->Data = base->Data;
        // The offsets add up through the base. For example, a base at (32,0) in its data and
        // xInData 8 gives 40.
        xInData += base->XInData;
        yInData += base->YInData;
    } else {
        s->Data = AddSurfaceData(1, (uint16_t)width, (uint16_t)height, Draw.NewGraph.TransColor, format);
        if (s->Data == -1) {
            WriteLogText("メモリの確保に失敗しました in AddSurface2D \n");
            MV_FREE(s);
            return -1;
        }
    }
    // Every field is 16 bits, so values above 65535 wrap.
    s->XInGraph = (uint16_t)xInGraph;
    s->YInGraph = (uint16_t)yInGraph;
    s->XInData = (uint16_t)xInData;
    s->YInData = (uint16_t)yInData;
    s->Width = (uint16_t)width;
    s->Height = (uint16_t)height;
    s->Owner = owner;
    return AddHandleRecord(&Surface2DTable, slot, s);
}

int DeleteSurface2D(int handle)
{
    Surface2DRecord *s = LookupSurface2D(handle);
    if (!s) return 0;
    // The data goes with its last sharer.
    if (ReleaseSurfaceDataRef(s->Data) == 0) DeleteSurfaceData(s->Data);
    MV_FREE(RemoveHandleRecord(&Surface2DTable, HandleSlot(handle)));
    return 0;
}

static void DeleteSurfacesBelowMark()
{
    // The records are turned back into full handles from slot and Counter, so DeleteSurface2D's
    // lookup finds each one.
    for (int slot = 0, mark = Surface2DTable.Mark; slot < mark; slot++)
        if (Surface2DRecord *s = Surface2DAt(slot))
            DeleteSurface2D(MakeResourceHandle(slot, s->Counter, HandleKindSurface2D));
}

int DeleteAllSurface2D()
{
    if (!IsGraphicsReady()) return -1;
    DeleteSurfacesBelowMark();
    return 0;
}

int InitSurface2DTable() { return DeleteAllSurface2D(); }

int RestoreAllSurface2D()
{
    RestoreLostScreenSurfaces();
    int result = 0;
    for (int slot = 0; slot < Surface2DTable.Mark; slot++)
        if (Surface2DRecord *s = Surface2DAt(slot)) result |= CheckSurfaceDataLost(s->Data);
    return result;
}

int ReleaseAllSurface2DData()
{
    if (!IsGraphicsReady()) return 0;
    for (int slot = 0; slot < Surface2DTable.Mark; slot++)
        if (Surface2DRecord *s = Surface2DAt(slot)) ReleaseSurfaceDataSurface(s->Data);
    return 0;
}

int RecreateAllSurface2DData()
{
    if (!IsGraphicsReady()) return 0;
    for (int slot = 0; slot < Surface2DTable.Mark; slot++)
        if (Surface2DRecord *s = Surface2DAt(slot)) {
            // The colour key is applied to each surface after it is recreated.
            CreateSurfaceDataSurface(s->Data);
            ApplySurfaceColorKey(s->Data);
        }
    return 0;
}
