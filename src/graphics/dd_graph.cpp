// The DirectDraw and software back end's twins of the graph operations: a 2D
// graph's one part is made, derived, deleted, written and restored here, and
// a movie's frame is copied into it.
#include "graphics/dd_graph.h"
#include "core/log.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_clients.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/convert_blt.h"
#include "image/graph_image.h"
#include <string.h>

int G_DD_CreateGraphSurface(GraphRecord *graph)
{
    if (!IsGraphicsReady()) return -1;
    graph->PartCount = 1;
    // The graph gets exactly one part covering its full size, with no base surface; -1 from
    // AddSurface2D makes the creation fail.
    graph->Parts[0] = AddSurface2D(graph->Width, graph->Height, 0, 0, graph->Handle, nullptr, 0, 0, &graph->Format);
    return graph->Parts[0] == -1 ? -1 : 0;
}

int G_DD_DeriveGraphSurface(GraphRecord *graph, int x, int y, int width, int height, const GraphRecord *parent)
{
    Surface2DRecord *base = GetSurface2D(parent->Parts[0]);
    if (!base) return -1;
    // The new part shares the pixels of the parent's first part at offset (x, y). PartCount is set
    // only after the part exists, so a failure leaves it unchanged.
    graph->Parts[0] = AddSurface2D(width, height, 0, 0, graph->Handle, base, x, y, &graph->Format);
    if (graph->Parts[0] == -1) return -1;
    graph->PartCount = 1;
    return 0;
}

int G_DD_DeleteGraphSurface(GraphRecord *graph)
{
    if (!IsGraphicsReady()) return -1;
    int result = 0;
    // Every part is deleted even after a failure. The results are ORed, so the return is nonzero
    // if any deletion returned nonzero.
    for (int i = 0; i < graph->PartCount; i++) result |= DeleteSurface2D(graph->Parts[i]);
    return result;
}

int G_DD_TransferImageToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, int sourceX,
                              int sourceY, GraphRecord *graph, int bitmapFlag, const GraphImage *image,
                              const GraphImage *alphaImage)
{
    if (!IsGraphicsReady()) return -1;
    for (int i = 0; i < graph->PartCount; i++) {
        Surface2DRecord *s = GetSurface2D(graph->Parts[i]);
        if (!s) return -1;
        // Each part reads the source from its own place in the graph; a part at XInGraph 64 starts
        // reading at sourceX + 64.
        if (TransferImageToSurface2D(format, bitmap, alphaBitmap, sourceX + s->XInGraph, sourceY + s->YInGraph,
                                     graph->Parts[i], bitmapFlag, image, alphaImage, graph->BlendGraphFlag) == -1)
            return -1;
    }
    return 0;
}

// The source's top-left pixel goes to (destX, destY) of the graph. Where the
// destination starts before a part, only the source's start moves on by the
// overhang; the size is what is left of the source and of the part.
int G_DD_TransferImageRectToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap,
                                  const IntRect *source, int destX, int destY, GraphRecord *graph, int bitmapFlag,
                                  const GraphImage *image, const GraphImage *alphaImage)
{
    if (!IsGraphicsReady()) return -1;
    int64_t sourceW = (int64_t)source->right - source->left, sourceH = (int64_t)source->bottom - source->top;
    for (int i = 0; i < graph->PartCount; i++) {
        Surface2DRecord *s = GetSurface2D(graph->Parts[i]);
        if (!s) return -1;
        // For example, take a source 100 wide and a part at XInGraph 0 that is 64 wide. destX -20
        // gives overX 20 and partX 0; w is 80, cut to 64; the source starts 20 columns in. destX
        // 10 gives overX 0 and partX 10, with w 100 cut to 54.
        int64_t overX = s->XInGraph > destX ? (int64_t)s->XInGraph - destX : 0;
        int64_t overY = s->YInGraph > destY ? (int64_t)s->YInGraph - destY : 0;
        int64_t partX = overX ? 0 : (int64_t)destX - s->XInGraph, partY = overY ? 0 : (int64_t)destY - s->YInGraph;
        int64_t w = sourceW - overX, h = sourceH - overY;
        if (w > s->Width - partX) w = s->Width - partX;
        if (h > s->Height - partY) h = s->Height - partY;
        if (w <= 0 || h <= 0) continue;  // the part lies outside the destination
        IntRect r = {(int32_t)(source->left + overX), (int32_t)(source->top + overY), 0, 0};
        r.right = (int32_t)(r.left + w);
        r.bottom = (int32_t)(r.top + h);
        // The destination is in data coordinates, so the part's XInData and YInData are added to
        // the offset inside the part.
        if (WriteImageToSurface2D(format, bitmap, alphaBitmap, &r, (int)(s->XInData + partX),
                                  (int)(s->YInData + partY), graph->Parts[i], bitmapFlag, image, alphaImage,
                                  0) == -1)
            return -1;
    }
    return 0;
}

int G_DD_RestoreGraphSurface(GraphRecord *graph)
{
    if (!IsGraphicsReady()) return -1;
    int result = 0;
    for (int i = 0; i < graph->PartCount; i++) {
        Surface2DRecord *s = GetSurface2D(graph->Parts[i]);
        // Parts with a missing record are skipped, and the lost-surface results are ORed together.
        if (s) result |= CheckSurfaceDataLost(s->Data);
    }
    return result;
}

// The frame into the graph's pixels: a frame with alpha in its right half
// through the surface write, other frames through the conversion when the
// layouts differ, else row by row.
int G_DD_CopyMovieFrameToGraph(const MovieFrame *movie, GraphRecord *graph)
{
    Surface2DRecord *s = GetSurface2D(graph->Parts[0]);
    SurfaceData *d = s ? GetSurfaceData(s->Data) : nullptr;
    if (!d || !movie->Image) return -1;
    const GraphImage *frame = movie->Image;
    IntRect whole = {0, 0, graph->Width, graph->Height};
    if (movie->HalveWidth == 1) {
        // The write locks the surface itself.
        GraphImage colour = *frame, alpha = *frame;
        // The left half is the colour and the right half the alpha, both with the frame's pitch. A
        // 640-wide frame of 4-byte pixels becomes 320 wide, with alpha starting 1280 bytes into
        // each row.
        colour.Width = alpha.Width = frame->Width / 2;
        alpha.Pixels = (uint8_t *)frame->Pixels + (intptr_t)colour.Width * frame->Format.PixelByte;
        int result = WriteImageToSurface2D(nullptr, nullptr, nullptr, &whole, s->XInData, s->YInData,
                                           graph->Parts[0], 0, &colour, &alpha, 0);
        EndSurface2DAccess();
        return result;
    }
    uint8_t *pixels;
    int pitch;
    PixelFormat format;
    bool locked = false;
    // MEMIMG data, and every graph under software rendering, is written straight into the image in
    // the standard layout of its kind. Otherwise the surface is locked and written in the screen
    // layout.
    if (d->MemImgFlag || Screen.SoftwareRendering) {
        if (!HasMEMIMGPixels(&d->Image)) return -1;
        pixels = d->Image.Pixels;
        pitch = d->Image.Pitch;
        MakePixelFormatFromDDPF(GetStandardDDPixelFormat(d->Image.Kind, d->Image.AlphaFlag, d->Image.PaletteFlag),
                                &format);
    } else {
        DDSURFACEDESC2 desc;
        memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        if (!d->Surface || FAILED(DDCalls->Lock(d->Surface, nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY)))
            return WriteLogText("ムービーグラフィック転送先サーフェスのロックに失敗しました");
        locked = true;
        pixels = (uint8_t *)desc.lpSurface;
        pitch = desc.lPitch;
        format = Screen.ScreenFormat;
    }
    // The pointer moves to the part's top-left inside the shared data.
    pixels += (intptr_t)s->YInData * pitch + (intptr_t)s->XInData * format.PixelByte;
    // The conversion is used when RenderKind is 2 or the colour depths differ, and it dithers with
    // the current colour-reduce mode.
    if (movie->RenderKind == 2 || frame->Format.ColorBitDepth != format.ColorBitDepth) {
        BltConvertPixelFormat(pixels, pitch, &format, frame->Pixels, frame->Pitch, &frame->Format, nullptr, 0, nullptr,
                              0, 0, &whole, 0, 0, 0, GetColorReduceDitherMode(), 0, 0, 0, 0);
    } else {
        // The row copy covers only the overlap of frame and graph. Bytes per pixel come from the
        // graph colour depth: at 32 bits, 320 columns copy 1280 bytes per row.
        int rows = movie->Height < graph->Height ? movie->Height : graph->Height;
        int columns = movie->Width < graph->Width ? movie->Width : graph->Width;
        size_t rowBytes = (size_t)columns * (size_t)(GetGraphColorDepth() / 8);
        for (int y = 0; y < rows; y++)
            memcpy(pixels + (intptr_t)y * pitch, (const uint8_t *)frame->Pixels + (intptr_t)y * frame->Pitch,
                   rowBytes);
    }
    // Only the surface path locked anything, so only that path unlocks.
    if (locked) DDCalls->Unlock(d->Surface, nullptr);
    EndSurface2DAccess();
    return 0;
}
