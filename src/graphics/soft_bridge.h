// The software-draw bridge. With DirectDraw screens every draw that DirectDraw
// cannot do by itself is drawn by the software renderer on MEMIMG views over
// locked surfaces: BeginSoftwareDraw locks the target and the source (through
// a system-memory work copy where the surface lies in video memory or its
// pixels must be converted to the renderer's layout) and EndSoftwareDraw
// converts back, unlocks and copies the work copy back. A draw that needs no
// software at all becomes a plain BltFast. In software rendering the screens
// already are MEMIMGs and the bridge does nothing; two further steps keep the
// software front screen and the window in step.
#pragma once
#include "core/rect.h"
#include "memimg/memimg.h"
#include <stdint.h>

struct IDirectDrawSurface7;
struct Surface2DRecord;

// One software draw on DirectDraw surfaces.
struct SoftDrawLock {
    MEMIMG *SourceImage;                  // what the renderer reads; null without a source
    MEMIMG SourceView;
    int32_t SourceLocked;
    int32_t SourceViaWork;                // the source was copied into WorkSurface2
    IDirectDrawSurface7 *SourceSurface;   // locked for the source, or the blit's source
    IntRect SourceRect;
    MEMIMG *DestImage;                    // what the renderer draws into
    MEMIMG DestView;
    int32_t DestLocked;
    int32_t DestViaWork;                  // the target area is in WorkSurface1 and goes back at the end
    int32_t ConvertFormat;                // the screen layout is not the renderer's
    IDirectDrawSurface7 *DestSurface;     // locked for the destination, or the blit's destination
    IntRect DestRect;                     // with a blit, left and top are the blit position
    IntRect ClippedRect;                  // the draw clipped, draw-screen coordinates
    IDirectDrawSurface7 *DestTargetSurface;  // the mask work surface while the mask is on, else the target
    IntRect DestTargetRect;               // ClippedRect in DestTargetSurface
    int32_t DirectBlit;                   // the draw is a plain BltFast
};

// source: the 2D surface drawn, or null; direct 1 allows the plain blit;
// sourceRect in the 2D surface's coordinates (null without a source);
// destRect in draw-screen coordinates; rawWrite 1 for draws that only store
// screen-format values and read no target pixel; colour1 and colour2 (null or
// screen-format values) are converted with the target's pixels. 0 ready (see
// DirectBlit); -1 when the clipped rectangle is empty, the screen has 8 bits or
// a lock or copy failed (nothing then stays locked); 0 at once in software
// rendering.
int BeginSoftwareDraw(const Surface2DRecord *source, int direct, const IntRect *sourceRect, const IntRect *destRect,
                      int rawWrite, uint32_t *colour1, uint32_t *colour2);
int EndSoftwareDraw();
// The plain blit that BeginSoftwareDraw set up; 0, or -1 when DirectDraw
// refused it.
int DrawDirectBlit(int transparent);

// The current blend graph's MEMIMG, or null (none, a texture graph, no pixels).
const MEMIMG *GetBlendGraphImage();

// Shows the rectangle (screen coordinates) of the software front screen in the
// window at once. 0; -1 when a lock fails.
int PresentSoftFrontRect(const IntRect *rect);
// Reloads the software front screen from the window after a present made it
// stale. 0; -1 when a lock fails.
int RefreshSoftFrontImage();

// DirectDraw steps shared by the draws.
// Locks the rectangle (null: the whole surface), waiting; the address of its
// top-left pixel and the pitch, or null when the lock failed.
uint8_t *LockSurfaceRect(IDirectDrawSurface7 *surface, const IntRect *rect, uint32_t flags, int *pitch);
void UnlockSurfaceRect(IDirectDrawSurface7 *surface, const IntRect *rect);
// BltFast of the source rectangle to (x, y), keyed by the source's colour key
// when transparent; where DirectDraw refuses BltFast (a clipped target, as the
// window-mode primary is) the same copy by Blt. 0, or -1 when both refused.
int BlitSurfaceRect(IDirectDrawSurface7 *dest, int x, int y, IDirectDrawSurface7 *source, const IntRect *rect,
                    int transparent);
// The renderer's layout of the screens (RGB565 at depth 16, else XRGB8888).
const PixelFormat *ScreenStandardFormat();
