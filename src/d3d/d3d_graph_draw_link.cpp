/*
 * Answers two of the renderer's link requests: a graph record's pieces, and showing a scene drawn
 * on the window's primary surface.
 */
#include "d3d/d3d_links.h"
#include "graphics/dd_calls.h"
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
    // Only a successful lock is unlocked; the empty lock and unlock pair is the DirectDraw access
    // the primary surface needs.
    if (SUCCEEDED(DDCalls->Lock(Screen.PrimarySurface, nullptr, &desc, DDLOCK_WAIT)))
        DDCalls->Unlock(Screen.PrimarySurface, nullptr);
}
