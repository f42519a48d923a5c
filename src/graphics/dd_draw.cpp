/*
 * These are the helpers shared by the draw twins, plus the twins that draw a 2D surface at a point
 * or stretched and the mask screen's begin and end steps. Each draw first checks DDDrawReady. With
 * MEMIMG screens it renders straight into SoftwareDrawTarget and returns. Otherwise it ends the
 * Direct3D work, clips the destination by Draw.DrawClipRect, derives the matching source
 * rectangle, opens the software-draw bridge with BeginSoftwareDraw, renders from the bridge's
 * SourceImage onto its DestImage, and closes with EndSoftwareDraw. The stretched draw falls back
 * to the unscaled path when nothing is scaled or mirrored.
 */
#include "graphics/dd_draw.h"
#include "graphics/renderer.h"
#include "graphics/draw_geometry.h"
#include "graphics/graphics_start.h"
#include "graphics/mask_screen.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/graph_image.h"
#include "memimg/blit.h"
#include "memimg/stretch.h"
#include <string.h>

bool DDDrawReady() { return !Screen.DrawingRefused && IsGraphicsReady(); }

// While the mask is on, drawing goes to the mask's work image instead of the target.
MEMIMG *SoftwareDrawTarget() { return Draw.MaskActive ? &Mask.MaskWorkImage : Screen.TargetImage; }

void EndDirect3DWork()
{
    // The scene is ended only when Direct3D is active, but the batch is flushed in either case.
    if (Screen.Direct3DActive) Direct3DRenderer.EndScene();
    Direct3DRenderer.FlushBatch();
}

const MEMIMG *PartImage(const Surface2DRecord *part, SurfaceData *data, MEMIMG *view)
{
    // A part that covers all of its data uses the data's image as it is; only a smaller part needs
    // the caller's view.
    if (part->XInData == 0 && part->YInData == 0 && part->Width == data->Width && part->Height == data->Height)
        return &data->Image;
    return SetupMEMIMGView(view, &data->Image, part->XInData, part->YInData, part->Width, part->Height);
}

bool GraphPart(const GraphRecord *graph, Surface2DRecord **part, SurfaceData **data)
{
    *part = graph->PartCount > 0 ? GetSurface2D(graph->Parts[0]) : nullptr;
    *data = *part ? GetSurfaceData((*part)->Data) : nullptr;
    return *data != nullptr;
}

// The int's bits are reinterpreted as a float, which is then truncated toward zero: the bits of
// 2.75f give 2 and those of -1.5f give -1. memcpy is used instead of a pointer cast.
static int FloatBitsToInt(int bits)
{
    float f;
    memcpy(&f, &bits, sizeof f);
    return (int)f;
}

int G_DD_DrawSurface2D(int x, int y, int surface, int transparent)
{
    if (!DDDrawReady()) return -1;
    Surface2DRecord *part = GetSurface2D(surface);
    SurfaceData *data = part ? GetSurfaceData(part->Data) : nullptr;
    if (!data) return -1;
    const MEMIMG *blend = GetBlendGraphImage();
    if (Screen.MemImgScreens) {
        MEMIMG view, *target = SoftwareDrawTarget();
        if (target) RenderMEMIMGAt(target, PartImage(part, data, &view), x, y, transparent, blend);
        return 0;
    }
    EndDirect3DWork();
    IntRect dest = {x, y, x + part->Width, y + part->Height};
    ClipRectByRect(&dest, &Draw.DrawClipRect);
    if (dest.left >= dest.right || dest.top >= dest.bottom) return 0;
    // The source is the clipped destination moved back by the draw point. Drawn at x -10 with the
    // clip starting at 0, dest.left becomes 0 and source.left 10, which skips the ten hidden
    // columns.
    IntRect source = {dest.left - x, dest.top - y, dest.right - x, dest.bottom - y};
    if (BeginSoftwareDraw(part, 1, &source, &dest, 0, nullptr, nullptr) < 0) return -1;
    // With a direct blit, DrawDirectBlit does the draw, and this path returns without calling
    // EndSoftwareDraw.
    if (Screen.SoftDraw.DirectBlit) {
        DrawDirectBlit(transparent);
        return 0;
    }
    RenderMEMIMGAt(Screen.SoftDraw.DestImage, Screen.SoftDraw.SourceImage, x, y, transparent, blend);
    EndSoftwareDraw();
    return 0;
}

int G_DD_DrawGraphAtPoint(int x, int y, GraphRecord *graph, int transparent, int coordKind)
{
    // The batch is flushed here before the coordinate conversion, ahead of the readiness check in
    // G_DD_DrawSurface2D.
    Direct3DRenderer.FlushBatch();
    if (coordKind != 1) {
        x = FloatBitsToInt(x);
        y = FloatBitsToInt(y);
    }
    return G_DD_DrawSurface2D(x, y, graph->Parts[0], transparent);
}

int G_DD_DrawGraphStretched(int x1, int y1, int x2, int y2, GraphRecord *graph, int transparent, int coordKind,
                            int surface)
{
    if (!DDDrawReady()) return -1;
    if (coordKind != 1) {
        x1 = FloatBitsToInt(x1);
        y1 = FloatBitsToInt(y1);
        x2 = FloatBitsToInt(x2);
        y2 = FloatBitsToInt(y2);
    }
    IntRect given = {x1, y1, x2, y2}, ordered = given;
    OrderRectCorners(&ordered);
    // A reversed pair of corners sets the mirror flag for that axis; OrderRectCorners has already
    // produced the upright rectangle.
    int mirrorX = x2 < x1, mirrorY = y1 > y2;
    Surface2DRecord *part = GetSurface2D(surface == -1 ? graph->Parts[0] : surface);
    SurfaceData *data = part ? GetSurfaceData(part->Data) : nullptr;
    if (!data) return -1;
    int width = surface == -1 ? graph->Width : part->Width, height = surface == -1 ? graph->Height : part->Height;
    const MEMIMG *blend = GetBlendGraphImage();
    if (Screen.MemImgScreens) {
        MEMIMG view, *target = SoftwareDrawTarget();
        if (target) RenderMEMIMGStretched(target, PartImage(part, data, &view), &given, transparent, blend);
        return 0;
    }
    EndDirect3DWork();
    // The size is computed in 64 bits so that corners far apart cannot overflow the subtraction.
    int64_t drawnW = (int64_t)ordered.right - ordered.left, drawnH = (int64_t)ordered.bottom - ordered.top;
    if (drawnW == 0 || drawnH == 0) return -1;
    // When the size is unchanged and there is no mirroring, the graph is drawn unscaled through
    // the single-surface path.
    if (drawnW == width && drawnH == height && !mirrorX && !mirrorY)
        return G_DD_DrawSurface2D(ordered.left, ordered.top, surface == -1 ? graph->Parts[0] : surface,
                                  transparent);
    IntRect clipped = ordered;
    ClipRectByRect(&clipped, &Draw.DrawClipRect);
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return -1;
    // Only the source pixels that map into the clipped area are used, taking the mirroring into
    // account.
    IntRect source = StretchSourceRect(&ordered, &clipped, width, height, mirrorX, mirrorY);
    if (BeginSoftwareDraw(part, 0, &source, &clipped, 0, nullptr, nullptr) < 0) return -1;
    RenderMEMIMGStretched(Screen.SoftDraw.DestImage, Screen.SoftDraw.SourceImage, &given, transparent, blend);
    EndSoftwareDraw();
    return 0;
}

// The current target described as an image, for the mask screen's copies.
static bool DescribeTargetImage(GraphImage *out)
{
    MEMIMG *img = Screen.TargetImage;
    if (!img || !HasMEMIMGPixels(img)) return false;
    memset(out, 0, sizeof *out);
    out->Width = img->Width;
    out->Height = img->Height;
    out->Pitch = img->Pitch;
    out->Pixels = img->Pixels;
    out->Format = *img->Format;
    return true;
}

// The mask screen's step on the current target: its image when it has one,
// else its surface.
static int MaskedDrawStep(int (*step)(int, int, int, int, IDirectDrawSurface7 *, const GraphImage *), int x1, int y1,
                          int x2, int y2)
{
    GraphImage image;
    if (DescribeTargetImage(&image))
        step(x1, y1, x2, y2, nullptr, &image);
    else
        step(x1, y1, x2, y2, Screen.TargetSurface, nullptr);
    // The step's own result is dropped, so both mask calls always return 0.
    return 0;
}

int G_DD_BeginMaskedDraw(int x1, int y1, int x2, int y2)
{
    return MaskedDrawStep(CaptureMaskedRect, x1, y1, x2, y2);
}

int G_DD_EndMaskedDraw(int x1, int y1, int x2, int y2)
{
    return MaskedDrawStep(WriteBackMaskedRect, x1, y1, x2, y2);
}
