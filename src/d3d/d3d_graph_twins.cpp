#include "d3d/d3d_entries.h"
#include <string.h>

// Texture graphs are not made yet: new graphs stay 2D, so these are reached
// only by a graph record that claims to be a texture, or a draw that asks for
// Direct3D polygons.
static char Trace[4096];
// Kept apart so that a note costs the same on a full trace.
static size_t TraceUsed;

static void Note(const char *name)
{
    size_t n = strlen(name);
    if (TraceUsed + n + 2 > sizeof Trace) return;  // a full trace keeps its start
    memcpy(Trace + TraceUsed, name, n);
    TraceUsed += n;
    Trace[TraceUsed++] = ' ';
    Trace[TraceUsed] = 0;
}

const char *D3DEntryTrace() { return Trace; }
void ClearD3DEntryTrace()
{
    Trace[0] = 0;
    TraceUsed = 0;
}

int G_D3D_CreateGraphSurface(GraphRecord *) { return Note("CreateGraphSurface"), -1; }
int G_D3D_DeriveGraphSurface(GraphRecord *, int, int, int, int, const GraphRecord *)
{
    return Note("DeriveGraphSurface"), -1;
}
int G_D3D_DeleteGraphSurface(GraphRecord *) { return Note("DeleteGraphSurface"), 0; }
int G_D3D_TransferImageToGraph(const PixelFormat *, void *, void *, int, int, GraphRecord *, int, const GraphImage *,
                               const GraphImage *)
{
    return Note("TransferImageToGraph"), -1;
}
int G_D3D_TransferImageRectToGraph(const PixelFormat *, void *, void *, const IntRect *, int, int, GraphRecord *, int,
                                   const GraphImage *, const GraphImage *)
{
    return Note("TransferImageRectToGraph"), -1;
}
int G_D3D_RestoreGraphSurface(GraphRecord *) { return Note("RestoreGraphSurface"), -1; }
// A graph has no texture pieces yet: nothing to pass over.
int G_D3D_CopyMovieFrameToGraph(MovieRecord *, GraphRecord *) { return Note("CopyMovieFrameToGraph"), 0; }

int G_D3D_GetDrawScreenGraph(int, int, int, int, GraphRecord *, int) { return Note("GetDrawScreenGraph"), -1; }
int G_D3D_FillGraphColor(GraphRecord *, int, int, int, int) { return Note("FillGraphColor"), -1; }
int G_D3D_DrawFontString(int, int, const char *, uint32_t, int, uint32_t, int) { return Note("DrawFontString"), -1; }
