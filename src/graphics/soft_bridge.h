// The software-draw bridge: what the software renderer needs to draw on
// DirectDraw surfaces, and the two steps that keep the software front screen
// and the window in step.
#pragma once
#include "graphics/rect.h"
#include "memimg/memimg.h"

struct IDirectDrawSurface7;

// One software draw on DirectDraw surfaces: the views over the locked surfaces,
// what was locked, and how the result goes back.
struct SoftDrawLock {
    MEMIMG SourceView, DestView;
    MEMIMG *SourceImage, *DestImage;
    IDirectDrawSurface7 *SourceSurface, *DestSurface, *DestTargetSurface;
    IntRect SourceRect, DestRect, DestTargetRect, ClippedRect;
    int SourceLocked, DestLocked;
    int DestViaWork, SourceViaWork;
    int ConvertFormat;
    int PlainBlit;
};

// Shows the rectangle (screen coordinates) of the software front screen in the
// window at once. 0; -1 when a lock fails.
int PresentSoftFrontRect(const IntRect *rect);
// Reloads the software front screen from the window after a present made it
// stale. 0; -1 when a lock fails.
int RefreshSoftFrontImage();
