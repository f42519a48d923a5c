#include "graphics/graph_table.h"
#include "core/handle.h"
#include "graphics/draw_state.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_surfaces.h"
#include "graphics/screen_state.h"

GraphTableState GraphTable;

GraphRecord *LookupGraphRecord(int handle)
{
    if (handle < 0 || ((handle >> 27) & 0xF) != 1) return nullptr;
    int slot = handle & 0xFFFF;
    if (slot >= GraphTableSize || !GraphTable.Records[slot]) return nullptr;
    GraphRecord *g = GraphTable.Records[slot];
    return g->CheckCounter == ((handle >> 16) & 0x7FF) ? g : nullptr;
}

int IsGraphSlotEmpty(int slot)
{
    return slot < 0 || slot >= GraphTableSize || GraphTable.Records[slot] == nullptr;
}

// No graph can be made yet, so there is nothing to destroy or restore beyond
// the screens; the table walks are those of the graph operations.
int DestroyAllGraphs(int)
{
    if (!IsGraphManagementStarted() || Draw.GraphicsSuspended) return 0;
    GraphTable.Count = 0;
    GraphTable.Mark = 0;
    return 0;
}

int RestoreAllGraphSurfaces()
{
    if (!IsGraphManagementStarted() || Draw.GraphicsSuspended) return 0;
    RestoreLostScreenSurfaces();
    return 0;
}

int GetGraphOrScreenSize(int screen, int *width, int *height)
{
    if (screen == DrawScreenFront || screen == DrawScreenBack) {
        GetScreenSize(width, height);
        return 0;
    }
    GraphRecord *g = LookupGraphRecord(screen);
    if (!g) return -1;
    if (width) *width = g->Width;
    if (height) *height = g->Height;
    return 0;
}

int GetCurrentDrawScreen() { return Draw.DrawScreen; }

int GetScreenSizeAndDepth(int *width, int *height, int *depth)
{
    GetGraphOrScreenSize(DrawScreenFront, width, height);
    if (depth) *depth = GetGraphColorDepth();
    return 0;
}
