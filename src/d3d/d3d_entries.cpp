/*
 * Records the name of each Direct3D entry as it is called, in one fixed text buffer that tests
 * read and clear. Each entry adds its name through Note and returns a fixed answer: most return -1
 * or null, while a few return 0, such as start, reacquire, screen selection, graph deletion and
 * movie frames. The two getters at the end return null without noting anything.
 */
#include "d3d/d3d_entries.h"
#include <string.h>

// Text kept nul-terminated; names are joined with single spaces.
static char Trace[4096];
// Kept apart so that a note costs the same on a full trace: every 2D draw
// passes through these steps.
static size_t TraceUsed;

static void Note(const char *name)
{
    size_t n = strlen(name);
    // A name needs its length, its space and the terminator. With TraceUsed 4090, "EndScene" (8)
    // needs 4100 and is dropped, and so is every later name.
    if (TraceUsed + n + 2 > sizeof Trace) return;  // a full trace keeps its start
    memcpy(Trace + TraceUsed, name, n);
    TraceUsed += n;
    Trace[TraceUsed++] = ' ';
    // The terminator is rewritten after each name, so the buffer is always readable as one string.
    Trace[TraceUsed] = 0;
}

// The buffer itself is returned, so its text changes with each later note and each clear.
const char *D3DEntryTrace() { return Trace; }
void ClearD3DEntryTrace()
{
    Trace[0] = 0;
    // Both are reset together, so the next note writes from the start again.
    TraceUsed = 0;
}

int G_D3D_InitSystem() { return Note("InitSystem"), 0; }
int G_D3D_EndSystem() { return Note("EndSystem"), -1; }
int G_D3D_InitGraphSystem() { return Note("InitGraphSystem"), -1; }
int G_D3D_ReleaseObject() { return Note("ReleaseObject"), -1; }
int G_D3D_ReacquireObject() { return Note("ReacquireObject"), 0; }
int G_D3D_FlushBatch() { return Note("FlushBatch"), -1; }
int G_D3D_EndScene() { return Note("EndScene"), -1; }
int G_D3D_SelectDrawScreen(int) { return Note("SelectDrawScreen"), 0; }
int G_D3D_ClearDrawTarget() { return Note("ClearDrawTarget"), -1; }
int G_D3D_SetViewportFromRect(const IntRect *) { return Note("SetViewportFromRect"), -1; }
int G_D3D_SetMaskTarget(int) { return Note("SetMaskTarget"), -1; }
int G_D3D_SetDrawFilter(int) { return Note("SetDrawFilter"), -1; }
int G_D3D_RefreshDiffuseColor() { return Note("RefreshDiffuseColor"), -1; }
int G_D3D_SetWorldTransform(const Matrix4 *, int) { return Note("SetWorldTransform"), -1; }
int G_D3D_SetViewTransform(const Matrix4 *) { return Note("SetViewTransform"), -1; }
int G_D3D_SetProjectionTransform(const Matrix4 *) { return Note("SetProjectionTransform"), -1; }
int G_D3D_FlushBeforeZStateChange(int) { return Note("FlushBeforeZStateChange"), -1; }
int G_D3D_SetBlendGraphTexture(const GraphRecord *, int, int) { return Note("SetBlendGraphTexture"), -1; }
int G_D3D_DrawFilledRect(int, int, int, int, uint32_t) { return Note("DrawFilledRect"), -1; }

int G_D3D_CreateGraphSurface(GraphRecord *) { return Note("CreateGraphSurface"), -1; }
int G_D3D_DeriveGraphSurface(GraphRecord *, int, int, int, int, const GraphRecord *)
{
    return Note("DeriveGraphSurface"), -1;
}
// Deleting answers 0: a graph with no surface has nothing to delete.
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

int G_D3D_DrawGraphAtPoint(int, int, GraphRecord *, int, int) { return Note("DrawGraphAtPoint"), -1; }
int G_D3D_DrawGraphStretched(int, int, int, int, GraphRecord *, int, int) { return Note("DrawGraphStretched"), -1; }
int G_D3D_DrawGraphQuad(float, float, float, float, float, float, float, float, GraphRecord *, int)
{
    return Note("DrawGraphQuad"), -1;
}
int G_D3D_DrawPolygonList(const ScreenVertex *, int, GraphRecord *, int, int, int)
{
    return Note("DrawPolygonList"), -1;
}
int G_D3D_GetDrawScreenGraph(int, int, int, int, GraphRecord *, int) { return Note("GetDrawScreenGraph"), -1; }
int G_D3D_FillGraphColor(GraphRecord *, int, int, int, int) { return Note("FillGraphColor"), -1; }
int G_D3D_DrawFontString(int, int, const char *, uint32_t, int, uint32_t, int) { return Note("DrawFontString"), -1; }

int G_D3D_ChooseTextureFormat(const GraphFormat *) { return Note("ChooseTextureFormat"), -1; }
const DDPixelFormatRecord *G_D3D_GetTextureDDPixelFormat(int) { return Note("GetTextureDDPixelFormat"), nullptr; }
const PixelFormat *G_D3D_GetTexturePixelFormat(int) { return Note("GetTexturePixelFormat"), nullptr; }
const DDPixelFormatRecord *G_D3D_GetZBufferDDPixelFormat() { return Note("GetZBufferDDPixelFormat"), nullptr; }
// These two note nothing, so they never show up in the trace.
void *G_D3D_GetCurrentDeviceInterface() { return nullptr; }
Surface3DData *GetSurface3DData(int) { return nullptr; }
