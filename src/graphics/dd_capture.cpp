// The back end's capture of the draw screen into a graph and its graph fill.
// Both address the graph's own part, so that a derived graph gets only its
// rectangle of the shared pixels.
#include "graphics/dd_draw.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_state.h"
#include "graphics/graphics_start.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/convert_blt.h"
#include "memimg/memimg_copy.h"
#include <string.h>

// The view covers the part's rectangle inside the data's shared image, so writes through it land
// only in the part.
static MEMIMG *PartView(const Surface2DRecord *part, SurfaceData *data, MEMIMG *view)
{
    return SetupMEMIMGView(view, &data->Image, part->XInData, part->YInData, part->Width, part->Height);
}

// The rectangle is in the data's coordinates: a part at XInData 32, YInData 0 with size 64×16
// gives {32, 0, 96, 16}.
static IntRect PartRect(const Surface2DRecord *part)
{
    return {part->XInData, part->YInData, part->XInData + part->Width, part->YInData + part->Height};
}

// Only the pixels of rect are converted between the two layouts; every other option of the
// conversion is left at zero or null.
static void ConvertRect(uint8_t *to, int toPitch, const PixelFormat *toFormat, const uint8_t *from, int fromPitch,
                        const PixelFormat *fromFormat, const IntRect *rect)
{
    BltConvertPixelFormat(to, toPitch, toFormat, from, fromPitch, fromFormat, nullptr, 0, nullptr, 0, 0, rect, 0, 0,
                          0, 0, 0, 0, 0, 0);
}

// The screen layout's unused bits set in the captured pixels, as a capture
// leaves them.
static void SetUnusedBits(uint8_t *pixels, int pitch, const PixelFormat *format, int w, int h)
{
    // Nothing is done when the format's NM is zero. Otherwise 255 is ORed into the alpha bits over
    // the w×h area that starts at the pointer.
    if (!format->NM) return;
    IntRect all = {0, 0, w, h};
    OrAlphaBitsInRect(&all, pixels, pitch, format, 255);
}

int G_DD_GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphRecord *graph)
{
    if (!IsGraphicsReady()) return -1;
    EndDirect3DWork();
    int w = x2 - x1, h = y2 - y1;
    Surface2DRecord *part;
    SurfaceData *data;
    // The rectangle must be exactly the graph's size and lie inside the draw screen. For example,
    // x1 10 and x2 74 pass only for a graph 64 wide on a draw screen at least 74 wide.
    if (w <= 0 || h <= 0 || w != graph->Width || h != graph->Height || x1 < 0 || y1 < 0 ||
        x2 > Draw.DrawScreenWidth || y2 > Draw.DrawScreenHeight || !GraphPart(graph, &part, &data))
        return -1;
    IntRect rect = {x1, y1, x2, y2};
    MEMIMG view;
    if (Screen.MemImgScreens) {
        // The front image is refreshed first, so the copy sees what is on screen.
        if (Draw.DrawScreen == DrawScreenFront) RefreshSoftFrontImage();
        if (Screen.TargetImage) CopyMEMIMGRect(PartView(part, data, &view), Screen.TargetImage, &rect, 0, 0);
        return 0;
    }
    // Target coordinates add the target's offset and, for the front screen, the client area's
    // top-left.
    int dx = Screen.TargetOffsetX, dy = Screen.TargetOffsetY;
    if (Draw.DrawScreen == DrawScreenFront) {
        RECT client;
        GetScreenClientRect(&client);
        dx += client.left;
        dy += client.top;
    }
    RECT inTarget = {x1 + dx, y1 + dy, x2 + dx, y2 + dy};
    IntRect inPart = PartRect(part);
    bool graphIsSurface = !data->MemImgFlag && data->Surface;
    int pitch;
    // Surface to surface: one blit into the part's rectangle, then a locked write of the unused
    // bits when NM is set.
    if (Screen.TargetSurface && graphIsSurface) {
        RECT to = {inPart.left, inPart.top, inPart.right, inPart.bottom};
        DDCalls->Blt(data->Surface, &to, Screen.TargetSurface, &inTarget, DDBLT_WAIT, nullptr);
        if (Screen.ScreenFormat.NM) {
            uint8_t *p = LockSurfaceRect(data->Surface, &inPart, DDLOCK_WRITEONLY, &pitch);
            if (!p) return -1;
            SetUnusedBits(p, pitch, &Screen.ScreenFormat, w, h);
            UnlockSurfaceRect(data->Surface, &inPart);
        }
    } else if (Screen.TargetImage && HasMEMIMGPixels(Screen.TargetImage) && !graphIsSurface) {
        CopyMEMIMGRect(PartView(part, data, &view), Screen.TargetImage, &rect, 0, 0);
    } else if (Screen.TargetSurface && !graphIsSurface) {
        // Surface to image: the rectangle is copied to WorkSurface1's top-left, locked there, and
        // converted from the screen layout into the part image's layout.
        if (CopySurfaceRect(Screen.WorkSurface1, Screen.TargetSurface, 0, 0, &inTarget, -1) != 0) return -1;
        IntRect work = {0, 0, w, h};
        uint8_t *p = LockSurfaceRect(Screen.WorkSurface1, &work, 0, &pitch);
        if (!p) return -1;
        MEMIMG *to = PartView(part, data, &view);
        ConvertRect(to->Pixels, to->Pitch, to->Format, p, pitch, &Screen.ScreenFormat, &work);
        SetUnusedBits(to->Pixels, to->Pitch, to->Format, w, h);
        UnlockSurfaceRect(Screen.WorkSurface1, &work);
    } else if (Screen.TargetImage && HasMEMIMGPixels(Screen.TargetImage) && graphIsSurface) {
        // Image to surface: the part's rectangle is locked and the image's pixels are converted
        // into the screen layout.
        uint8_t *p = LockSurfaceRect(data->Surface, &inPart, 0, &pitch);
        if (!p) return -1;
        const MEMIMG *from = Screen.TargetImage;
        ConvertRect(p, pitch, &Screen.ScreenFormat, from->Pixels, from->Pitch, from->Format, &rect);
        SetUnusedBits(p, pitch, &Screen.ScreenFormat, w, h);
        UnlockSurfaceRect(data->Surface, &inPart);
    } else {
        // Any other pairing, such as no target at all, fails.
        return -1;
    }
    return 0;
}

int G_DD_FillGraphColor(GraphRecord *graph, int red, int green, int blue, int alpha)
{
    if (!IsGraphicsReady()) return -1;
    EndDirect3DWork();
    // Each part is filled in its own rectangle. A missing part or missing data stops the loop with
    // -1, and parts filled before it stay filled.
    for (int i = 0; i < graph->PartCount; i++) {
        Surface2DRecord *part = GetSurface2D(graph->Parts[i]);
        SurfaceData *data = part ? GetSurfaceData(part->Data) : nullptr;
        if (!data) return -1;
        if (data->MemImgFlag) {
            MEMIMG view, *img = PartView(part, data, &view);
            // For MEMIMG data the colour is encoded in the image's own layout; for surfaces it is
            // encoded in the screen layout.
            FillMEMIMGRaw(img, nullptr, EncodePixel(img->Format, red, green, blue, alpha));
            continue;
        }
        DDBLTFX fx;
        memset(&fx, 0, sizeof fx);
        // DirectDraw requires dwSize to be set in the effects record before the colour-fill blit.
        fx.dwSize = sizeof fx;
        fx.dwFillColor = EncodePixel(&Screen.ScreenFormat, red, green, blue, alpha);
        RECT r = {part->XInData, part->YInData, part->XInData + part->Width, part->YInData + part->Height};
        DDCalls->Blt(data->Surface, &r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    return 0;
}
