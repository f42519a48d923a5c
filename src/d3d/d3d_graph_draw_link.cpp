#include "d3d/d3d_links.h"
#include "graphics/dd_seam.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"

void GetGraphPieces(const GraphRecord *graph, GraphPieces *out)
{
    *out = {graph->Parts, graph->PartCount, graph->Width, graph->Height};
}

void ShowDirect3DFront()
{
    if (!Screen.PrimarySurface || !IsDrawingToWindowPrimary()) return;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    if (SUCCEEDED(DDLock(Screen.PrimarySurface, nullptr, &desc, DDLOCK_WAIT))) DDUnlock(Screen.PrimarySurface, nullptr);
}
