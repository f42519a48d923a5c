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
    // Without a format set by a test, the standard MemImgColor16 format is used.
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

int HostPieceTexturesAlive;
int HostPieceTextureFailAt;
int HostScreenWidth = 640;
static int TextureReferences[4096], TextureWidths[4096], TextureHeights[4096];
static int NextTexture;

int AcquirePieceTexture(int width, int height, const GraphFormat *, int share, int *textureWidth,
                        int *textureHeight)
{
    if (share < 0) {
        // With FailAt 2, the first new texture succeeds and leaves 1, and the second takes it to 0
        // and fails. After that the count stays 0, so every later texture succeeds.
        if (HostPieceTextureFailAt > 0 && --HostPieceTextureFailAt == 0) return -1;
        // The ring wraps: the 4097th new texture reuses slot 0 and overwrites its size.
        share = NextTexture++ % 4096;
        TextureWidths[share] = width;
        TextureHeights[share] = height;
        HostPieceTexturesAlive++;
    }
    TextureReferences[share]++;
    *textureWidth = TextureWidths[share];
    *textureHeight = TextureHeights[share];
    return share;
}

void ReleasePieceTexture(int data)
{
    if (--TextureReferences[data] == 0) HostPieceTexturesAlive--;
}

int HostPieceTextureReferences(int data) { return TextureReferences[data]; }

int PieceScreenWidth() { return HostScreenWidth; }

void GetGraphPieces(const GraphRecord *graph, GraphPieces *out)
{
    const HostGraph *g = (const HostGraph *)graph;
    *out = {g->Parts, g->PartCount, g->Width, g->Height};
}

void ShowDirect3DFront() {}
