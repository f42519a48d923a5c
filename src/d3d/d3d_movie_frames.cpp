// Movie frames into texture graphs: every piece takes the frame's rectangle
// at its source position. A Theora movie with a YUV surface is blitted from
// it (the display converts the colours); any other frame goes through the
// piece transfer, with the frame's right half as alpha for halved movies.
#include "d3d/d3d.h"
#include "d3d/d3d_tile_graph.h"
#include "d3d/d3d_tiles.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_state.h"
#include "graphics/graph_clients.h"
#include "graphics/graph_table.h"
#include "graphics/surface_data.h"
#include "image/graph_image.h"

int G_D3D_CopyMovieFrameToGraph(const MovieFrame *movie, GraphRecord *graph)
{
    IDirectDrawSurface7 *yuv = movie->YuvSurface;
    if (!yuv && !movie->Image) return 0;
    GraphImage colour = {}, alpha = {};
    const GraphImage *alphaImage = nullptr;
    if (!yuv) {
        colour = *movie->Image;
        if (movie->HalveWidth == 1) {
            colour.Width /= 2;
            alpha = colour;
            alpha.Pixels = (uint8_t *)colour.Pixels + (intptr_t)colour.Width * colour.Format.PixelByte;
            alphaImage = &alpha;
        }
    }
    int keyToAlpha = Draw.NewGraph.TransToAlphaOff ? 0 : 1;
    for (int i = 0; i < graph->PartCount; i++) {
        Surface3DData *p = GetSurface3DData(graph->Parts[i]);
        if (!p) continue;
        if (yuv) {
            SurfaceData *d = GetSurfaceData(p->Data);
            // A derived piece shares its parent's texture at its texture position.
            RECT from = {p->SourceX, p->SourceY, p->SourceX + p->Width, p->SourceY + p->Height};
            RECT to = {p->TextureX, p->TextureY, p->TextureX + p->Width, p->TextureY + p->Height};
            if (d && d->Surface && SUCCEEDED(DDCalls->Blt(d->Surface, &to, yuv, &from, 0, nullptr)))
                RepeatPieceTextureEdges(p, {to.left, to.top, to.right, to.bottom});
        } else {
            IntRect from = {p->SourceX, p->SourceY, p->SourceX + p->Width, p->SourceY + p->Height};
            TransferImageToSurface3DData(nullptr, nullptr, nullptr, &from, p->TextureX, p->TextureY, graph->Parts[i],
                                         0, &colour, alphaImage, 0, keyToAlpha);
        }
        ApplySurfaceColorKey(p->Data);
        EndSurface3DDataAccess();
    }
    return 0;
}
