/*
 * Carries out the software-draw bridge, with all per-draw state held in Screen.SoftDraw. A draw
 * runs BeginSoftwareDraw, then either DrawDirectBlit when DirectBlit is set or the renderer on
 * DestImage and SourceImage, then EndSoftwareDraw. EndSoftwareDraw converts, unlocks and copies
 * back only what Begin recorded as locked or copied. WorkSurface1 always holds the destination
 * copy and WorkSurface2 the source copy, so only one draw can be open at a time. Two GDI helpers
 * keep the software front MEMIMG and the window in step.
 */
#include "graphics/soft_bridge.h"
#include "core/window_view.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/mask_screen.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"
#include "image/convert_blt.h"
#include <string.h>

// This is a reference, so every function here reads and writes the record inside Screen directly.
static SoftDrawLock &Lock = Screen.SoftDraw;

const PixelFormat *ScreenStandardFormat()
{
    // This follows the display depth, unlike EncodeScreenColor's software branch, which follows
    // the graph depth.
    return GetStandardPixelFormat(Screen.ColorDepth == 16 ? MemImgColor16 : MemImgColor32, 0, 0);
}

// A null surface, a failed lock or a null address each give null and leave *pitch unchanged.
// DDLOCK_WAIT is always added to the caller's flags.
uint8_t *LockSurfaceRect(IDirectDrawSurface7 *surface, const IntRect *rect, uint32_t flags, int *pitch)
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    RECT r;
    if (rect) r = {rect->left, rect->top, rect->right, rect->bottom};
    if (!surface || FAILED(DDCalls->Lock(surface, rect ? &r : nullptr, &desc, DDLOCK_WAIT | flags)) || !desc.lpSurface)
        return nullptr;
    *pitch = desc.lPitch;
    return (uint8_t *)desc.lpSurface;
}

// Callers pass the same rectangle they locked with.
void UnlockSurfaceRect(IDirectDrawSurface7 *surface, const IntRect *rect)
{
    RECT r;
    if (rect) r = {rect->left, rect->top, rect->right, rect->bottom};
    DDCalls->Unlock(surface, rect ? &r : nullptr);
}

// The fallback Blt uses a destination of the same size as the source, so nothing is stretched. For
// example, rect (10,20)-(42,52) drawn at (100,0) gives to = (100,0)-(132,32).
int BlitSurfaceRect(IDirectDrawSurface7 *dest, int x, int y, IDirectDrawSurface7 *source, const IntRect *rect,
                    int transparent)
{
    RECT from = {rect->left, rect->top, rect->right, rect->bottom};
    if (SUCCEEDED(DDCalls->BltFast(dest, x, y, source, &from,
                            transparent ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY)))
        return 0;
    RECT to = {x, y, x + (rect->right - rect->left), y + (rect->bottom - rect->top)};
    return SUCCEEDED(DDCalls->Blt(dest, &to, source, &from, DDBLT_WAIT | (transparent ? DDBLT_KEYSRC : 0), nullptr)) ? 0
                                                                                                              : -1;
}

static bool InSystemMemory(IDirectDrawSurface7 *s)
{
    // The caps query result is not checked. A failed query leaves caps zero, which reads as not in
    // system memory.
    DDSCAPS2 caps = {};
    DDCalls->GetSurfaceCaps(s, &caps);
    return (caps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0;
}

static IntRect Moved(IntRect r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A view of the draw screen's size over locked pixels, addressed in the
// coordinates that `at` has in the locked rectangle's top-left.
static void SetUpLockedView(MEMIMG *view, int width, int height, uint8_t *pixels, int pitch, int atX, int atY)
{
    // The view spans the whole draw screen, so the renderer keeps its usual coordinates. Only
    // coordinates inside the locked rectangle address real pixels.
    const PixelFormat *f = ScreenStandardFormat();
    memset(view, 0, sizeof *view);
    view->Magic = MemImgMagic;
    view->Width = width;
    view->Height = height;
    view->Pitch = pitch;
    view->Format = f;
    view->Kind = f->PixelByte == 2 ? MemImgColor16 : MemImgColor32;
    view->Palette = view->PaletteStore;
    view->PixelsBorrowed = 1;
    // For example, with 4-byte pixels, pitch 2560 and at = (10,4), the base is pixels - 40 -
    // 10240. View pixel (10,4) is then the first locked pixel.
    view->Pixels = pixels - (intptr_t)atX * f->PixelByte - (intptr_t)atY * pitch;
}

// The locked pixels of the rectangle in place from one layout to another.
static void ConvertInPlace(uint8_t *pixels, int pitch, const PixelFormat *to, const PixelFormat *from, int width,
                           int height)
{
    // Source and destination are the same buffer and pitch. The rectangle starts at (0,0) because
    // the pixels point at the locked top-left.
    IntRect r = {0, 0, width, height};
    BltConvertPixelFormat(pixels, pitch, to, pixels, pitch, from, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 0,
                          0, 0);
}

// Copies the rectangle of the surface into the work surface at (0, 0) and
// locks it there. Null when the copy or the lock failed.
static uint8_t *LockWorkCopy(IDirectDrawSurface7 *work, IDirectDrawSurface7 *from, const IntRect *rect,
                             IntRect *locked, int *pitch)
{
    RECT r = {rect->left, rect->top, rect->right, rect->bottom};
    // The copy always lands at (0,0), so the locked rectangle is the source rectangle moved to the
    // origin. For example, (50,60)-(150,100) becomes (0,0)-(100,40).
    if (CopySurfaceRect(work, from, 0, 0, &r, -1) != 0) return nullptr;
    *locked = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
    return LockSurfaceRect(work, locked, 0, pitch);
}

static void ReleaseFailedDraw()
{
    // Begin sets SourceLocked only after a successful lock, so on failure only the destination can
    // still be locked.
    if (Lock.DestLocked) UnlockSurfaceRect(Lock.DestSurface, &Lock.DestRect);
    Lock.DestLocked = 0;
    Lock.SourceLocked = 0;
}

int BeginSoftwareDraw(const Surface2DRecord *source, int direct, const IntRect *sourceRect, const IntRect *destRect,
                      int rawWrite, uint32_t *colour1, uint32_t *colour2)
{
    // In software rendering the screens already are MEMIMGs, and the Lock record is left
    // untouched.
    if (Screen.SoftwareRendering) return 0;
    // A 32-bit view over one-byte palette pixels would write past them.
    if (Screen.ColorDepth == 8 || Screen.ScreenFormat.PixelByte == 1) return -1;

    // While the mask is on, every draw goes to the mask work surface instead of the screen target.
    IDirectDrawSurface7 *target = Draw.MaskActive ? Mask.MaskWorkSurface : Screen.TargetSurface;
    SurfaceData *data = source ? GetSurfaceData(source->Data) : nullptr;
    if (source && !data) return -1;
    bool sourceIsSurface = data && !data->MemImgFlag && data->Surface;
    bool sourceInSystem = sourceIsSurface && InSystemMemory(data->Surface);

    bool brightOn = (Draw.Bright & 0xFFFFFF) != BrightWhite;
    bool plainMode = Draw.BlendMode == BlendNone || (Draw.BlendMode == BlendAlpha && DrawBlendParam() == 255);
    // Blending is on when the mode is not plain, the source data has an alpha channel, or a blend
    // graph is set. For example, BlendAlpha with parameter 255, no alpha channel and BlendGraph -1
    // gives false.
    bool blending = !(plainMode && !(data && data->Format.AlphaChFlag) && Draw.BlendGraph == -1);
    bool inVideo = Draw.MaskActive ? Mask.MaskWorkSurface && Draw.MaskSurfaceInVideo : Draw.TargetInVideoMemory;

    // This path needs: a plain blit allowed, a surface source, no blending or brightness, a
    // target, and both surfaces in video memory or both in system memory. Nothing is clipped or
    // locked. Only DestRect's left and top are used, as the blit position.
    if (direct == 1 && sourceIsSurface && !blending && !brightOn && target && inVideo != sourceInSystem) {
        Lock.DirectBlit = 1;
        Lock.SourceSurface = data->Surface;
        Lock.SourceRect = Moved(*sourceRect, source->XInData, source->YInData);
        Lock.DestSurface = target;
        Lock.DestRect = Moved(*destRect, Draw.DrawOffsetRect.left + Screen.TargetOffsetX,
                              Draw.DrawOffsetRect.top + Screen.TargetOffsetY);
        return 0;
    }
    Lock.DirectBlit = 0;
    // These two screen format classes mark a layout other than the renderer's.
    Lock.ConvertFormat = Screen.ScreenFormatClass == 1 || Screen.ScreenFormatClass == 3;
    Lock.DestLocked = Lock.SourceLocked = 0;
    Lock.DestViaWork = Lock.SourceViaWork = 0;

    IntRect clipped = *destRect;
    ClipRectByRect(&clipped, &Draw.DrawClipRect);
    // An empty clip returns -1 before anything is locked.
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return -1;
    Lock.ClippedRect = clipped;
    int width = clipped.right - clipped.left, height = clipped.bottom - clipped.top;

    const PixelFormat *standard = ScreenStandardFormat();
    MEMIMG *targetImage = Screen.TargetImage;
    // A target MEMIMG with pixels is drawn into directly unless the mask is on. With a target
    // offset, a view of draw-screen size starting at that offset is used instead.
    if (!Draw.MaskActive && targetImage && HasMEMIMGPixels(targetImage)) {
        if (Screen.TargetOffsetX == 0 && Screen.TargetOffsetY == 0) {
            Lock.DestImage = targetImage;
        } else {
            Lock.DestImage = SetupMEMIMGView(&Lock.DestView, targetImage, Screen.TargetOffsetX,
                                             Screen.TargetOffsetY, Draw.DrawScreenWidth, Draw.DrawScreenHeight);
            Lock.DestView.TransColor = 0;
        }
    } else {
        if (!target) return -1;
        Lock.DestImage = &Lock.DestView;
        // Bright writes no target pixel, but converting to the renderer's
        // layout and back is only right for what the renderer then redraws.
        Lock.DestViaWork = (inVideo && blending) || (Lock.ConvertFormat && (blending || brightOn || !rawWrite));
        Lock.DestTargetRect = Moved(clipped, Draw.DrawOffsetRect.left + Screen.TargetOffsetX,
                                    Draw.DrawOffsetRect.top + Screen.TargetOffsetY);
        Lock.DestTargetSurface = target;
        uint8_t *pixels;
        int pitch = 0;
        if (Lock.DestViaWork) {
            Lock.DestSurface = Screen.WorkSurface1;
            // After the copy, DestRect is the work rectangle at the origin, and DestTargetRect
            // remembers where it goes back to.
            pixels = LockWorkCopy(Screen.WorkSurface1, target, &Lock.DestTargetRect, &Lock.DestRect, &pitch);
            if (!pixels) return -1;
            if (Lock.ConvertFormat) {
                // The pixels and both colours are converted together, so the colours compare and
                // blend in the same layout as the pixels. Without conversion the colours stay in
                // screen format.
                ConvertInPlace(pixels, pitch, standard, &Screen.ScreenFormat, width, height);
                if (colour1) *colour1 = ConvertPixelValue(standard, &Screen.ScreenFormat, *colour1);
                if (colour2) *colour2 = ConvertPixelValue(standard, &Screen.ScreenFormat, *colour2);
            }
        } else {
            Lock.DestSurface = target;
            Lock.DestRect = Lock.DestTargetRect;
            pixels = LockSurfaceRect(target, &Lock.DestRect, 0, &pitch);
            if (!pixels) return -1;
        }
        Lock.DestLocked = 1;
        // The locked rectangle includes the target offsets, but the view is addressed in
        // draw-screen coordinates, so clipped's top-left maps to the first locked pixel.
        SetUpLockedView(&Lock.DestView, Draw.DrawScreenWidth, Draw.DrawScreenHeight, pixels, pitch, clipped.left,
                        clipped.top);
    }

    // Draws without a source stop here with only the destination prepared.
    if (!data) {
        Lock.SourceImage = nullptr;
        return 0;
    }
    // When the 2D surface covers its whole data, the data image is used as it is. Otherwise a view
    // at the surface's offset inside the shared data is set up.
    bool wholeData = source->XInData == 0 && source->YInData == 0 && source->Width == data->Width &&
                     source->Height == data->Height;
    if (!sourceIsSurface) {
        Lock.SourceImage = wholeData ? &data->Image
                                     : SetupMEMIMGView(&Lock.SourceView, &data->Image, source->XInData,
                                                       source->YInData, source->Width, source->Height);
        return 0;
    }
    IntRect inData = Moved(*sourceRect, source->XInData, source->YInData);
    // A copy is needed when the source lies in video memory or its pixels need converting. Only a
    // system-memory source already in the renderer's layout is locked in place.
    Lock.SourceViaWork = !sourceInSystem || Lock.ConvertFormat;
    uint8_t *pixels;
    int pitch = 0;
    if (Lock.SourceViaWork) {
        Lock.SourceSurface = Screen.WorkSurface2;
        pixels = LockWorkCopy(Screen.WorkSurface2, data->Surface, &inData, &Lock.SourceRect, &pitch);
        if (pixels && Lock.ConvertFormat)
            ConvertInPlace(pixels, pitch, standard, &Screen.ScreenFormat, inData.right - inData.left,
                           inData.bottom - inData.top);
    } else {
        Lock.SourceSurface = data->Surface;
        Lock.SourceRect = inData;
        pixels = LockSurfaceRect(data->Surface, &inData, 0, &pitch);
    }
    if (!pixels) {
        // The destination lock is undone, but the work copies stay as they are.
        ReleaseFailedDraw();
        return -1;
    }
    Lock.SourceLocked = 1;
    Lock.SourceImage = &Lock.SourceView;
    // The view has the 2D surface's size, addressed so that sourceRect's top-left is the first
    // locked pixel.
    SetUpLockedView(&Lock.SourceView, source->Width, source->Height, pixels, pitch, sourceRect->left,
                    sourceRect->top);
    uint32_t key = data->TransColor;
    // TransColor is packed as 0xRRGGBB; for example, 0xFF00FF encodes (255,0,255) in the
    // renderer's standard layout.
    Lock.SourceView.TransColor = EncodePixel(standard, key >> 16 & 0xFF, key >> 8 & 0xFF, key & 0xFF, 255);
    return 0;
}

int EndSoftwareDraw()
{
    if (Screen.SoftwareRendering) return 0;
    // The conversion back must happen while the pixels are still locked. The view is addressed in
    // draw-screen coordinates, so ClippedRect selects exactly the locked pixels.
    if (Lock.DestViaWork && Lock.ConvertFormat && Lock.DestLocked) {
        const IntRect &c = Lock.ClippedRect;
        MEMIMG &v = Lock.DestView;
        BltConvertPixelFormat(v.Pixels, v.Pitch, &Screen.ScreenFormat, v.Pixels, v.Pitch, v.Format, nullptr, 0,
                              nullptr, c.left, c.top, &c, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // Both surfaces are unlocked before the copy below, since a locked surface cannot be the
    // source of a DirectDraw copy.
    if (Lock.DestLocked) UnlockSurfaceRect(Lock.DestSurface, &Lock.DestRect);
    if (Lock.SourceLocked) UnlockSurfaceRect(Lock.SourceSurface, &Lock.SourceRect);
    if (Lock.DestViaWork && Lock.DestLocked) {
        RECT work = {0, 0, Lock.DestTargetRect.right - Lock.DestTargetRect.left,
                     Lock.DestTargetRect.bottom - Lock.DestTargetRect.top};
        // The work area at the origin is copied back to DestTargetRect's top-left in the target or
        // the mask work surface. The result is not checked.
        CopySurfaceRect(Lock.DestTargetSurface, Screen.WorkSurface1, Lock.DestTargetRect.left,
                        Lock.DestTargetRect.top, &work, -1);
    }
    // SourceViaWork and DirectBlit keep their values until the next BeginSoftwareDraw.
    Lock.DestLocked = 0;
    Lock.SourceLocked = 0;
    Lock.DestViaWork = 0;
    return 0;
}

int DrawDirectBlit(int transparent)
{
    // This is only meaningful after BeginSoftwareDraw set DirectBlit. DestRect's top-left is the
    // position, and SourceRect is already moved into the data.
    return BlitSurfaceRect(Lock.DestSurface, Lock.DestRect.left, Lock.DestRect.top, Lock.SourceSurface,
                           &Lock.SourceRect, transparent);
}

const MEMIMG *GetBlendGraphImage()
{
    if (Draw.BlendGraph == -1) return nullptr;
    // Only the graph's first part is used, and only when its data is a MEMIMG with pixels.
    GraphRecord *g = GetGraphRecord(Draw.BlendGraph);
    if (!g || g->Format.Texture) return nullptr;
    Surface2DRecord *part = GetSurface2D(g->Parts[0]);
    SurfaceData *d = part ? GetSurfaceData(part->Data) : nullptr;
    if (!d || !d->MemImgFlag || !HasMEMIMGPixels(&d->Image)) return nullptr;
    return &d->Image;
}

int PresentSoftFrontRect(const IntRect *rect)
{
    IntRect r = *rect, screen = {0, 0, Screen.Width, Screen.Height};
    // The rectangle is clipped to the screen, and an empty result does nothing.
    ClipRectByRect(&r, &screen);
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    // Software screens are always shown through GDI.
    if (!Screen.GdiOutput || !HasMEMIMGPixels(&Screen.FrontImage)) return 0;
    ScreenBitmapInfo info;
    DescribeScreenImage(&info, &Screen.FrontImage);
    HWND window = WindowView.GetMainWindow();
    HDC dc = DDCalls->GetWindowDC(window);
    if (!dc) return 0;
    int w = r.right - r.left, h = r.bottom - r.top;
    // The source y is counted from the image's bottom, so with 480 rows, a rectangle with top 10
    // and bottom 50 reads from y = 430. Equal source and destination sizes copy without
    // stretching.
    DDCalls->StretchDIBits(dc, r.left, r.top, w, h, r.left, Screen.Height - r.bottom, w, h, Screen.FrontImage.Pixels,
                    (const BITMAPINFO *)&info);
    DDCalls->ReleaseWindowDC(window, dc);
    return 0;
}

int RefreshSoftFrontImage()
{
    // This does nothing unless the front image is marked stale and GDI output or software
    // rendering is in use.
    if (!(Screen.GdiOutput || Screen.SoftwareRendering) || !Screen.FrontImageStale) return 0;
    if (!HasMEMIMGPixels(&Screen.FrontImage) || !HasMEMIMGPixels(&Screen.BackImage)) return 0;
    ScreenBitmapInfo info;
    DescribeScreenImage(&info, &Screen.BackImage);
    HWND window = WindowView.GetMainWindow();
    HDC dc = DDCalls->GetWindowDC(window);
    if (!dc) return -1;
    HDC memory = DDCalls->CreateCompatibleDC(dc);
    // The window contents are copied into a compatible bitmap. The bitmap is then deselected
    // before GetDIBits reads it into FrontImage's pixels in BackImage's DIB description.
    HBITMAP bitmap = DDCalls->CreateCompatibleBitmap(dc, info.Header.biWidth, Screen.Height);
    HGDIOBJ old = DDCalls->SelectObject(memory, bitmap);
    DDCalls->BitBlt(memory, 0, 0, Screen.Width, Screen.Height, dc, 0, 0);
    DDCalls->SelectObject(memory, old);
    DDCalls->GetDIBits(memory, bitmap, 0, Screen.Height, Screen.FrontImage.Pixels, (BITMAPINFO *)&info);
    DDCalls->DeleteObject(bitmap);
    DDCalls->DeleteDC(memory);
    DDCalls->ReleaseWindowDC(window, dc);
    // The stale mark is cleared only when the window DC was obtained and the copy was attempted.
    Screen.FrontImageStale = 0;
    return 0;
}
