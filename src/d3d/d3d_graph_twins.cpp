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

int G_D3D_DrawFontString(int, int, const char *, uint32_t, int, uint32_t, int) { return Note("DrawFontString"), -1; }
