/*
 * Runs only the capture method numbered 1 to 5: it sends the queued batch and ends the scene, then
 * calls the table slot whose TryOrder entry matches that number.
 */
#include "capture_entry.h"
#include "d3d/d3d.h"
#include "d3d/d3d_capture.h"
#include "d3d/d3d_state.h"

// The methods' numbers in the table's try order.
static const int TryOrder[DrawScreenGraphFunctionCount] = {5, 1, 3, 2, 4};

int CaptureWithMethod(int method, int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    if (!D3D.Direct3D) return -1;
    G_D3D_FlushBatch();
    G_D3D_EndScene();
    for (int i = 0; i < DrawScreenGraphFunctionCount; i++)
        if (TryOrder[i] == method) return DrawScreenGraphFunctionTable[i](x1, y1, x2, y2, graph, clientFlag);
    // A number that matches no TryOrder entry, such as 0 or 6, reaches here and fails.
    return -1;
}
