#include "d3d/host/d3d_host.h"
#include "d3d/d3d_calls.h"
#include "memimg/memimg.h"

const D3DCallTable *D3DCalls = nullptr;

int HostQuitRequested;
const PixelFormat *HostScreenFormat;
int HostFilledBoxCalls;
int HostFilledBoxResult;
int (*HostPieceTexture)(const Surface3DData *piece, PieceTexture *out);

int IsQuitRequested() { return HostQuitRequested; }

int DecodeScreenColor(uint32_t value, int *red, int *green, int *blue)
{
    const PixelFormat *format = HostScreenFormat ? HostScreenFormat : GetStandardPixelFormat(MemImgColor16, 0, 0);
    return DecodePixel(format, value, red, green, blue, nullptr);
}

int RenderFilledBox(int, int, int, int, uint32_t)
{
    HostFilledBoxCalls++;
    return HostFilledBoxResult;
}

int GetPieceTexture(const Surface3DData *piece, PieceTexture *out)
{
    return HostPieceTexture ? HostPieceTexture(piece, out) : -1;
}

void GetGraphPieces(const GraphRecord *graph, GraphPieces *out)
{
    const HostGraph *g = (const HostGraph *)graph;
    *out = {g->Parts, g->PartCount, g->Width, g->Height};
}
