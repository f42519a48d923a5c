// Capture of the draw screen into a texture graph. Five methods can fill the
// pieces; they are kept in one table in the order they are tried, and the
// dispatcher (G_D3D_GetDrawScreenGraph) remembers per alpha kind the first that
// worked.
#pragma once

struct GraphRecord;

// x1, y1, x2, y2, the graph, the client-area flag; 0 when every piece was
// filled, -1 otherwise.
typedef int (*DrawScreenGraphFunction)(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag);

// In try order, ended by a null entry.
const int DrawScreenGraphFunctionCount = 5;
extern const DrawScreenGraphFunction DrawScreenGraphFunctionTable[DrawScreenGraphFunctionCount + 1];
