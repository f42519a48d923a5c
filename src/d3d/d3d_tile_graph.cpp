// Texture graphs: their pieces made, derived, deleted, filled from images and
// restored, each piece's texture written under a lock or, when the texture
// cannot be locked, through a system-memory work texture and the device's Load.
#include "d3d/d3d_tile_graph.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "d3d/d3d.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_texture_edges.h"
#include "d3d/d3d_tiles.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_setters.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/convert_blt.h"
#include "image/graph_image.h"
#include <string.h>

// Looks up the piece and passes its SurfaceData handle to LockSurfaceData; -1 when the handle
// names no live piece.
int LockSurface3DData(int handle, int *pitch, void **pixels, int writeOnly, const IntRect *rect,
                      const PixelFormat **format)
{
    Surface3DData *p = GetSurface3DData(handle);
    return p ? LockSurfaceData(p->Data, pitch, pixels, writeOnly, rect, format) : -1;
}

int UnlockSurface3DData(int handle, const IntRect *rect)
{
    Surface3DData *p = GetSurface3DData(handle);
    return p ? UnlockSurfaceData(p->Data, rect) : -1;
}

// The rectangle goes through a work texture of the texture's size and format;
// the area around it (its unused part) follows with its repeated edges.
static int WriteThroughWorkTexture(SurfaceData *d, const IntRect &r, int x, int y, const IntRect &area,
                                   const GraphImage *src, const GraphImage *alpha, int keyToAlpha, int alphaFromRed)
{
    // The work texture is described from a zeroed descriptor with the piece texture's own size and
    // pixel format, so its pixels match the destination's layout.
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = d->Width;
    desc.dwHeight = d->Height;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    memcpy(&desc.ddpfPixelFormat, G_D3D_GetTextureDDPixelFormat(d->FormatIndex), sizeof desc.ddpfPixelFormat);
    IDirectDrawSurface7 *work = nullptr;
    if (FAILED(DDCalls->CreateSurface(Screen.DirectDraw, &desc, &work)) || !work)
        return ExitWithError("テンポラリテクスチャサーフェスの作成に失敗しました");
    DDSURFACEDESC2 locked;
    memset(&locked, 0, sizeof locked);
    locked.dwSize = sizeof locked;
    // When the work texture cannot be locked it is released and a log line is written; the call
    // ends with the log function's result.
    if (FAILED(DDCalls->Lock(work, nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY))) {
        DDCalls->Release(work);
        return WriteLogText("グラフィックのロックに失敗しました");
    }
    // Converts the source rectangle r into the work texture at (x, y), in the texture's format,
    // with the piece's TransColor passed as the key.
    BltConvertPixelFormat(locked.lpSurface, locked.lPitch, G_D3D_GetTexturePixelFormat(d->FormatIndex), src->Pixels,
                          src->Pitch, &src->Format, alpha ? alpha->Pixels : nullptr, alpha ? alpha->Pitch : 0,
                          alpha ? &alpha->Format : nullptr, x, y, &r, 0, keyToAlpha, d->TransColor,
                          GetColorReduceDitherMode(), 0, alphaFromRed, 0, 0);
    int bytes = G_D3D_GetTexturePixelFormat(d->FormatIndex)->PixelByte;
    // The written rectangle is r's size placed at (x, y): r = (10, 0, 74, 32) at (0, 0) gives (0,
    // 0, 64, 32).
    IntRect written = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    // The pointer is moved to (x, y) using the lock's pitch and the format's bytes per pixel.
    RepeatWrittenEdges((uint8_t *)locked.lpSurface + (intptr_t)y * locked.lPitch + (intptr_t)x * bytes,
                       (int)locked.lPitch, bytes, area, written);
    DDCalls->Unlock(work, nullptr);
    // The destination is restored before Load copies into it. Load gets the same (x, y) on both
    // textures and the area's right and bottom, so the repeated edges go too.
    DDCalls->Restore(d->Surface);
    if (D3DCalls->Load(G_D3D_GetCurrentDeviceInterface(), d->Surface, x, y, work, x, y, area.right, area.bottom,
                       0) < 0) {
        // After it was made, the work texture is released on each path, whether the call fails or
        // not.
        DDCalls->Release(work);
        return ExitWithError("作業用テクスチャサーフェスから描画用テクスチャサーフェスへの画像転送に失敗しました");
    }
    DDCalls->Release(work);
    return 0;
}

int RepeatPieceTextureEdges(const Surface3DData *piece, const IntRect &written)
{
    // A null piece, missing surface data or a texture without a surface gives -1 before any lock
    // is taken.
    SurfaceData *d = piece ? GetSurfaceData(piece->Data) : nullptr;
    if (!d || !d->Surface) return -1;
    IntRect area = PieceEdgeRepeatArea(piece, written, d->Width, d->Height);
    // When the area ends where the written rectangle ends, nothing lies beyond it and no lock is
    // taken.
    if (area.right == written.right && area.bottom == written.bottom) return 0;
    int pitch = 0;
    void *pixels = nullptr;
    const PixelFormat *format = nullptr;
    // Locked with writeOnly 0, because the repeat reads the last written column and row back.
    if (LockSurfaceData(piece->Data, &pitch, &pixels, 0, &area, &format) != 0) return -1;
    // The lock may give no format; the piece's table format then supplies the pixel size.
    const PixelFormat *to = format ? format : G_D3D_GetTexturePixelFormat(d->FormatIndex);
    RepeatWrittenEdges(pixels, pitch, to->PixelByte, area, written);
    UnlockSurfaceData(piece->Data, &area);
    return 0;
}

int TransferImageToSurface3DData(const PixelFormat *format, void *bitmap, void *alphaBitmap, const IntRect *source,
                                 int textureX, int textureY, int handle, int bitmapFlag, const GraphImage *image,
                                 const GraphImage *alphaImage, int alphaFromRed, int keyToAlpha)
{
    // Nothing is written before Direct3D is started.
    if (!D3D.Direct3D) return -1;
    G_D3D_FlushBatch();
    Surface3DData *p = GetSurface3DData(handle);
    SurfaceData *d = p ? GetSurfaceData(p->Data) : nullptr;
    if (!d || !d->Surface) return -1;
    const PixelFormat *textureFormat = G_D3D_GetTexturePixelFormat(d->FormatIndex);
    GraphImage bitmapImage, bitmapAlpha;
    const GraphImage *src = image, *alpha = alphaImage;
    int keyed;
    // With bitmapFlag 1 the HBITMAPs are described as GraphImages in the given format and replace
    // image and alphaImage; the alpha bitmap counts only when it is non-null.
    if (bitmapFlag == 1) {
        DescribeBitmap(&bitmapImage, (HBITMAP)bitmap, format);
        DescribeBitmap(&bitmapAlpha, (HBITMAP)alphaBitmap, format);
        src = &bitmapImage;
        alpha = alphaBitmap ? &bitmapAlpha : nullptr;
        // The colour key becomes alpha only where no other alpha source exists. A bitmap needs a
        // format with alpha bits and no alpha bitmap; an image needs a texture with alpha, no
        // alpha image and no alpha of its own.
        keyed = keyToAlpha && format && format->AW && !alphaBitmap;
    } else {
        keyed = keyToAlpha && textureFormat->AW && !alphaImage && image && !image->Format.AW;
    }
    if (!src || !src->Pixels) return -1;
    // Only what lies inside the image and the texture is written.
    IntRect r = *source;
    int x = textureX, y = textureY;
    // A clip that leaves nothing returns 0, not -1. The alpha image, when present, clips the
    // already clipped rectangle again.
    if (!FitWrite(&r, &x, &y, src->Width, src->Height, d->Width, d->Height)) return 0;
    if (alpha && !FitWrite(&r, &x, &y, alpha->Width, alpha->Height, d->Width, d->Height)) return 0;
    IntRect dest = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    // A write that reaches the graph's right or bottom edge also fills the
    // texture's unused part beyond it; the lock then reads what it wrote.
    IntRect area = PieceEdgeRepeatArea(p, dest, d->Width, d->Height);
    // Write-only when the area adds nothing past dest, since only the edge repeat reads back.
    int writeOnly = area.right == dest.right && area.bottom == dest.bottom;
    int pitch = 0;
    void *pixels = nullptr;
    const PixelFormat *lockedFormat = nullptr;
    // A texture that cannot be locked takes the work-texture path instead; only that path's
    // failure gives -1.
    if (LockSurfaceData(p->Data, &pitch, &pixels, writeOnly, &area, &lockedFormat) == 0) {
        const PixelFormat *to = lockedFormat ? lockedFormat : textureFormat;
        BltConvertPixelFormat(pixels, pitch, to, src->Pixels, src->Pitch, &src->Format,
                              alpha ? alpha->Pixels : nullptr, alpha ? alpha->Pitch : 0,
                              alpha ? &alpha->Format : nullptr, 0, 0, &r, 0, keyed, d->TransColor,
                              GetColorReduceDitherMode(), 0, alphaFromRed, 0, 0);
        RepeatWrittenEdges(pixels, pitch, to->PixelByte, area, dest);
        UnlockSurfaceData(p->Data, &area);
    } else if (WriteThroughWorkTexture(d, r, x, y, area, src, alpha, keyed, alphaFromRed) != 0) {
        return -1;
    }
    // The colour key is applied again after either path.
    ApplySurfaceColorKey(p->Data);
    return 0;
}

int G_D3D_CreateGraphSurface(GraphRecord *g)
{
    if (!D3D.Direct3D) return -1;
    PiecePlace places[PieceListLimit];
    // Render targets and blend graphs stay in one texture where the size allows.
    int single = g->Format.DrawValid || g->BlendGraphFlag ? 1 : 0;
    int n = PlanGraphPieces(g->Width, g->Height, single, places);
    // -2 means the plan needs more than PieceListLimit pieces; it is logged, and then every
    // negative result fails.
    if (n == -2) WriteLogFormat("エラー：画像の分割数が最大数の %d を超えました", PieceListLimit);
    if (n < 0) return -1;
    g->PartCount = 0;
    for (int i = 0; i < n; i++) {
        const PiecePlace &q = places[i];
        // A piece's size is its texture size cut at the graph's edge. With pieces of 1024 and 512
        // across a 1500-wide graph, the second starts at 1024 and is 476 wide.
        int w = g->Width - q.X < q.TextureWidth ? g->Width - q.X : q.TextureWidth;
        int h = g->Height - q.Y < q.TextureHeight ? g->Height - q.Y : q.TextureHeight;
        // A new piece has the same place and source position; with no parent it gets its own
        // texture of the planned size in the graph's format.
        int piece = AddSurface3DData(q.TextureWidth, q.TextureHeight, q.X, q.Y, w, h, q.X, q.Y, g->Handle, nullptr,
                                     0, 0, &g->Format);
        if (piece == -1) return -1;
        // Counted at once, so that the graph's destruction deletes what was made.
        g->Parts[g->PartCount++] = piece;
        SetPieceDiagonalFlags(GetSurface3DData(piece), g->Width, g->Height);
        EndSurface3DDataAccess();
    }
    return 0;
}

// Where a parent piece at `at` of `size` meets the span (start, length): the
// derived piece's place, its offset inside the parent piece and its size.
static bool Overlap(int at, int size, int start, int length, int *place, int *offset, int *extent)
{
    // The piece starts inside the span. Example: at 10, size 20, span (0, 25) gives place 10,
    // offset 0, extent 15, cut at the span's end.
    if (start <= at && at < start + length) {
        *place = at - start;
        *offset = 0;
        *extent = at + size > start + length ? start + length - at : size;
        return true;
    }
    // The span starts inside the piece. Example: at 0, size 20, span (5, 10) gives place 0, offset
    // 5, extent 10.
    if (at < start && start < at + size) {
        *place = 0;
        *offset = start - at;
        *extent = at + size - start > length ? length : at + size - start;
        return true;
    }
    // Ends that only touch give no overlap, since both tests are strict at the far end.
    return false;
}

int G_D3D_DeriveGraphSurface(GraphRecord *g, int x, int y, int width, int height, const GraphRecord *parent)
{
    if (!D3D.Direct3D) return -1;
    g->PartCount = 0;
    // With a one-piece parent, the derived graph is one piece sharing its texture, with (x, y) as
    // the offset both in the texture and in the source.
    if (parent->PartCount == 1) {
        Surface3DData *p = GetSurface3DData(parent->Parts[0]);
        if (!p) return -1;
        int piece = AddSurface3DData(0, 0, 0, 0, width, height, x, y, g->Handle, p, x, y, nullptr);
        if (piece == -1) return -1;
        g->Parts[g->PartCount++] = piece;
        SetPieceDiagonalFlags(GetSurface3DData(piece), g->Width, g->Height);
        return 0;
    }
    // Each parent piece that meets the rectangle on both axes gives one derived piece. The others
    // are skipped, so the derived list may be shorter than the parent's.
    for (int i = 0; i < parent->PartCount; i++) {
        Surface3DData *p = GetSurface3DData(parent->Parts[i]);
        int px, py, ox, oy, w, h;
        int piece = -1;
        if (p) {
            if (!Overlap(p->X, p->Width, x, width, &px, &ox, &w) || !Overlap(p->Y, p->Height, y, height, &py, &oy, &h))
                continue;
            // The source position is the offset inside the parent piece, which
            // the parent's own source position then places in the parent's frame.
            piece = AddSurface3DData(0, 0, px, py, w, h, ox, oy, g->Handle, p, ox, oy, nullptr);
        }
        // A missing parent piece or a failed add deletes the pieces made so far and leaves the
        // part list empty.
        if (piece == -1) {
            G_D3D_DeleteGraphSurface(g);
            g->PartCount = 0;
            return -1;
        }
        g->Parts[g->PartCount++] = piece;
        SetPieceDiagonalFlags(GetSurface3DData(piece), g->Width, g->Height);
    }
    return 0;
}

int G_D3D_DeleteGraphSurface(GraphRecord *g)
{
    // Only the pieces are deleted; PartCount keeps its value, so callers reset it.
    for (int i = 0; i < g->PartCount; i++) DeleteSurface3DData(g->Parts[i]);
    return 0;
}

int G_D3D_TransferImageToGraph(const PixelFormat *format, void *bitmap, void *alphaBitmap, int sourceX, int sourceY,
                               GraphRecord *g, int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage)
{
    if (!D3D.Direct3D) return -1;
    // Colour-key-to-alpha follows the new-graph setting TransToAlphaOff.
    int keyToAlpha = Draw.NewGraph.TransToAlphaOff ? 0 : 1;
    for (int i = 0; i < g->PartCount; i++) {
        Surface3DData *p = GetSurface3DData(g->Parts[i]);
        if (!p) return -1;
        // Each piece reads the image at its own place in the graph, offset by (sourceX, sourceY):
        // a 256 × 128 piece at (256, 0) with source (0, 0) reads (256, 0, 512, 128).
        IntRect r = {sourceX + p->X, sourceY + p->Y, sourceX + p->X + p->Width, sourceY + p->Y + p->Height};
        // Blend graphs take their alpha from red. The first failing piece ends the loop, and the
        // pieces before it stay written.
        if (TransferImageToSurface3DData(format, bitmap, alphaBitmap, &r, p->TextureX, p->TextureY, g->Parts[i],
                                         bitmapFlag, image, alphaImage, g->BlendGraphFlag, keyToAlpha) != 0)
            return -1;
    }
    return 0;
}

int G_D3D_TransferImageRectToGraph(const PixelFormat *format, void *bitmap, void *alphaBitmap, const IntRect *source,
                                   int destX, int destY, GraphRecord *g, int bitmapFlag, const GraphImage *image,
                                   const GraphImage *alphaImage)
{
    if (!D3D.Direct3D) return -1;
    int keyToAlpha = Draw.NewGraph.TransToAlphaOff ? 0 : 1;
    // sw and sh are the source rectangle's size, placed at (destX, destY) in the graph.
    int sw = source->right - source->left, sh = source->bottom - source->top;
    for (int i = 0; i < g->PartCount; i++) {
        Surface3DData *p = GetSurface3DData(g->Parts[i]);
        if (!p) return -1;
        int px, py, ox, oy, w, h;
        // px, py: where the piece starts inside the destination rectangle.
        if (!Overlap(destX, sw, p->X, p->Width, &ox, &px, &w) || !Overlap(destY, sh, p->Y, p->Height, &oy, &py, &h))
            continue;
        // The piece's share of the source rectangle. Example: destX 100, sw 300 and a piece at X
        // 256 of width 256 give px 156, ox 0, w 144.
        IntRect part = {source->left + px, source->top + py, source->left + px + w, source->top + py + h};
        // A derived piece sits inside its parent's texture: its texture position counts.
        if (TransferImageToSurface3DData(format, bitmap, alphaBitmap, &part, p->TextureX + ox, p->TextureY + oy,
                                         g->Parts[i], bitmapFlag, image, alphaImage, 0, keyToAlpha) != 0)
            return -1;
    }
    return 0;
}

int G_D3D_RestoreGraphSurface(GraphRecord *g)
{
    if (!D3D.Direct3D) return -1;
    // Each piece's loss check is ORed in, so the result is nonzero when any piece is missing or
    // any check reports nonzero; every piece is checked either way.
    int result = 0;
    for (int i = 0; i < g->PartCount; i++) {
        Surface3DData *p = GetSurface3DData(g->Parts[i]);
        result |= p ? CheckSurfaceDataLost(p->Data) : -1;
    }
    return result;
}

int G_D3D_FillGraphColor(GraphRecord *g, int red, int green, int blue, int alpha)
{
    if (!D3D.Direct3D) return -1;
    // A device that cannot render leaves the graph unfilled and still reports 0.
    if (D3D.NotRenderable) return 0;
    for (int i = 0; i < g->PartCount; i++) {
        Surface3DData *p = GetSurface3DData(g->Parts[i]);
        if (!p) return -1;
        FillSurfaceData(p->Data, red, green, blue, alpha);
    }
    return 0;
}
